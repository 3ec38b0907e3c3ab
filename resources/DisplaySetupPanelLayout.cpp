#include "resources/DisplaySetupPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace displaysetuppanel;

// The unit boxes toggle themselves; the panel reads all three on every click. The frame
// starts below the setup screen's row of panel buttons, so that its caption shows, and the
// rows moved down with it, 13 units apart (the frame once began at 15, the rows at 27, 44,
// 58 and 72).
// clang-format off
constexpr ControlLayout kControls[] = {
    // id                  kind          text                  x   y    w   h  style
    {NoId,                  GroupBox,     "Display Setup",       6, 27, 127, 80, StyleNone},
    {NoId,                  Label,        "Geoidal Separation", 14, 39,  68,  8, StyleNone},
    {GeoidSeparationEdit,   Edit,         "",                   85, 37,  23, 12,
     DigitsOnly | Centred},
    {NoId,                  Label,        "Alt",                14, 53,  22,  9, StyleNone},
    {FeetCheckBox,          AutoCheckBox, "FT",                 36, 53,  23,  9, StyleNone},
    {NoId,                  Label,        "Speed",              14, 66,  22,  9, StyleNone},
    {KnotsCheckBox,         AutoCheckBox, "KTS",                36, 66,  27,  9, StyleNone},
    {NoId,                  Label,        "Dist",               14, 79,  22,  9, StyleNone},
    {NauticalMilesCheckBox, AutoCheckBox, "NM",                 36, 79,  24,  9, StyleNone},
    // Not on the handheld: the format of the positions every screen shows and reads.
    {NoId,                  Label,        "Pos",                66, 53,  16,  9, StyleNone},
    {CoordFormatList,       DropDownList, "",                   84, 51,  42, 54, StyleNone},
    // Not on the handheld: the night scheme of every screen (the HSI's scheme tap too).
    {NightCheckBox,         AutoCheckBox, "Night",              78, 64,  40,  9, StyleNone},
    // Not on the handheld: where the position is shared (NMEA output, the team's broker).
    {ShareButton,           PushButton,   "Share...",           78, 75,  48, 14, StyleNone},
};
// clang-format on

}  // namespace

constexpr ScreenLayout DisplaySetupPanelLayout{
    displaysetuppanel::ResourceId, "", 139, 109, System10, kControls};

}  // namespace marvenna::resources
