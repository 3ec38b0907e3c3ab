/*
 * Describes the serial port panel: three drop-down lists and a button above two text fields for
 * received data. The lists' height of 54 is that of the opened list, so they reach down to y 79
 * over the fields only while open. PortList is sorted, so an item's index there need not match the
 * order in which it was added.
 */
#include "resources/PortSetupPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace portsetuppanel;

// The panel fills the three lists when it is set up.
constexpr ControlLayout kControls[] = {
    // id             kind          text          x   y    w   h  style
    {NoId,             GroupBox,     "Coms Setup",  6, 15, 127, 92, StyleNone},
    {PortList,         DropDownList, "",            8, 25,  35, 54, Sorted},
    {ReceiverList,     DropDownList, "",           47, 25,  44, 54, StyleNone},
    {BaudList,         DropDownList, "",           96, 25,  35, 54, StyleNone},
    {InitializeButton, PushButton,   "initialize", 47, 40,  44, 14, StyleNone},
    {NoId,             Label,        "Raw ",        8, 56,  18,  8, StyleNone},
    {NoId,             Label,        "Max =",      64, 56,  22,  8, StyleNone},
    {EchoMaxLabel,     Label,        "0",          91, 56,  17,  8, StyleNone},
    {RawEdit,          Edit,         "",            8, 65, 123, 13, HorizontalScroll},
    {NoId,             Label,        "NMEA",        8, 83,  21,  8, StyleNone},
    {SentenceEdit,     Edit,         "",            8, 92, 123, 13, HorizontalScroll},
};

}  // namespace

// These are units of System10, so 139 here cannot be compared directly with the width of a screen
// that uses another font.
constexpr ScreenLayout PortSetupPanelLayout{portsetuppanel::ResourceId, "", 139, 109, System10,
                                            kControls};

}  // namespace marvenna::resources
