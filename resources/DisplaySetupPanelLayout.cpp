/*
 * Describes the display setup panel as constant data: a frame, captions, one number field and
 * three unit check boxes. Entries with NoId are plain decoration, while the others carry the ids
 * by which the panel's code reaches them.
 */
#include "resources/DisplaySetupPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace displaysetuppanel;

// The unit boxes toggle themselves; the panel reads all three on every click.
constexpr ControlLayout kControls[] = {
    // id                  kind          text                  x   y    w   h  style
    {NoId,                  GroupBox,     "Display Setup",       6, 15, 127, 92, StyleNone},
    {NoId,                  Label,        "Geoidal Separation", 14, 29,  68,  8, StyleNone},
    {GeoidSeparationEdit,   Edit,         "",                   85, 27,  23, 12,
     DigitsOnly | Centred},
    {NoId,                  Label,        "Alt",                14, 44,  22,  9, StyleNone},
    {FeetCheckBox,          AutoCheckBox, "FT",                 36, 44,  23,  9, StyleNone},
    {NoId,                  Label,        "Speed",              14, 58,  22,  9, StyleNone},
    {KnotsCheckBox,         AutoCheckBox, "KTS",                36, 58,  27,  9, StyleNone},
    {NoId,                  Label,        "Dist",               14, 72,  22,  9, StyleNone},
    {NauticalMilesCheckBox, AutoCheckBox, "NM",                 36, 72,  24,  9, StyleNone},
};

}  // namespace

// The header's extern declaration gives this constant external linkage; without that include it
// would be private to this file. The frame ends at 6 + 127 = 133 across and 15 + 92 = 107 down,
// inside 139 by 109.
constexpr ScreenLayout DisplaySetupPanelLayout{displaysetuppanel::ResourceId, "", 139, 109,
                                               System10, kControls};

}  // namespace marvenna::resources
