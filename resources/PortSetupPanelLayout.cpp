#include "resources/PortSetupPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace portsetuppanel;

// The panel fills the three lists when it is set up.
// The frame starts below the setup screen's row of panel buttons, so that its caption
// shows; "Max =" and its count moved up under the baud list, beside "initialize", and the
// rows below sit closer together in the room that leaves (the frame once began at 15, the
// lists at 25, "initialize" at 40, the labels at 56 with "Max =" at 64 and its count at 91,
// the raw edit at 65). The panel keeps the port's device under the port list (46).
// clang-format off
constexpr ControlLayout kControls[] = {
    // id             kind          text          x   y    w   h  style
    {NoId,             GroupBox,     "Coms Setup",  6, 27, 127, 80, StyleNone},
    {PortList,         DropDownList, "",            8, 35,  35, 54, Sorted},
    {ReceiverList,     DropDownList, "",           47, 35,  44, 54, StyleNone},
    {BaudList,         DropDownList, "",           96, 35,  35, 54, StyleNone},
    {InitializeButton, PushButton,   "initialize", 47, 47,  44, 14, StyleNone},
    {NoId,             Label,        "Raw ",        8, 60,  18,  8, StyleNone},
    {NoId,             Label,        "Max =",      93, 49,  22,  8, StyleNone},
    {EchoMaxLabel,     Label,        "0",         115, 49,  16,  8, StyleNone},
    {RawEdit,          Edit,         "",            8, 69, 123, 13, HorizontalScroll},
    {NoId,             Label,        "NMEA",        8, 83,  21,  8, StyleNone},
    {SentenceEdit,     Edit,         "",            8, 92, 123, 13, HorizontalScroll},
};
// clang-format on

}  // namespace

constexpr ScreenLayout PortSetupPanelLayout{
    portsetuppanel::ResourceId, "", 139, 109, System10, kControls};

}  // namespace marvenna::resources
