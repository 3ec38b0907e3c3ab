#include "resources/SimulatePanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace simulatepanel;

// The panel fills the speed list and hides START and PAUSE when it is set up.
constexpr ControlLayout kControls[] = {
    // id         kind          text         x   y    w   h  style
    {NoId,         GroupBox,     "Simulate",   6, 15, 127, 92, StyleNone},
    {LoadButton,   PushButton,   "Load File",  8, 27,  52, 16, StyleNone},
    {FileNameLabel, Label,       "FileName",   8, 48,  52,  8, Centred},
    {StartButton,  PushButton,   "START",      8, 60,  52, 14, StyleNone},
    {PauseButton,  PushButton,   "PAUSE",      8, 77,  52, 14, StyleNone},
    {LineEdit,     Edit,         "",           8, 93, 123, 13, HorizontalScroll},
    {SpeedLabel,   Label,        "Sim Speed", 79, 27,  52,  8, Centred},
    {SpeedList,    DropDownList, "",          77, 39,  54, 52, StyleNone},
};

}  // namespace

constexpr ScreenLayout SimulatePanelLayout{simulatepanel::ResourceId, "", 139, 109, System10,
                                           kControls};

}  // namespace marvenna::resources
