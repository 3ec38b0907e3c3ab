#include "resources/SimulatePanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace simulatepanel;

// The panel fills the speed list and hides START and PAUSE when it is set up.
// The frame starts below the setup screen's row of panel buttons (to y 18 of the screen's
// larger units), so that its caption shows; the controls of its upper half sit closer
// together in the room that leaves (the frame once began at 15, "Load File" at 27 and 16
// high, the label at 48, START at 60, "Sim Speed" at 27 and its list at 39).
// clang-format off
constexpr ControlLayout kControls[] = {
    // id         kind          text         x   y    w   h  style
    {NoId,         GroupBox,     "Simulate",   6, 27, 127, 80, StyleNone},
    {LoadButton,   PushButton,   "Load File",  8, 35,  52, 14, StyleNone},
    {FileNameLabel, Label,       "FileName",   8, 51,  52,  8, Centred},
    {StartButton,  PushButton,   "START",      8, 61,  52, 14, StyleNone},
    {PauseButton,  PushButton,   "PAUSE",      8, 77,  52, 14, StyleNone},
    {LineEdit,     Edit,         "",           8, 93, 123, 13, HorizontalScroll},
    {SpeedLabel,   Label,        "Sim Speed", 79, 35,  52,  8, Centred},
    {SpeedList,    DropDownList, "",          77, 45,  54, 52, StyleNone},
};
// clang-format on

}  // namespace

constexpr ScreenLayout SimulatePanelLayout{
    simulatepanel::ResourceId, "", 139, 109, System10, kControls};

}  // namespace marvenna::resources
