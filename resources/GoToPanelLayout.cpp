/*
 * Lays out the panel as constant data: two buttons stacked at the left, four centred labels at the
 * right in rows 12 units apart, and a group box around them all.
 */
#include "resources/GoToPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace gotopanel;

// clang-format off
constexpr ControlLayout kControls[] = {
    // id           kind        text          x   y   w   h  style
    {LoadButton,     PushButton, "Load GoTo",  8, 16, 32, 20, MultiLine},
    {SwitchButton,   PushButton, "switch ON",  8, 40, 32, 20, MultiLine},
    {FileNameLabel,  Label,      "FileName",  44, 16, 36,  8, Centred},
    {LongitudeLabel, Label,      "Lon (E/W)", 44, 28, 36,  8, Centred},
    {LatitudeLabel,  Label,      "Lat (N/S)", 44, 40, 36,  8, Centred},
    {AltitudeLabel,  Label,      "High",      44, 52, 36,  8, Centred},
    {NoId,           GroupBox,   "Nav",        4,  8, 80, 56, StyleNone},
};
// clang-format on

}  // namespace

// The extern declaration in the included header gives this constant external linkage; constexpr
// alone would keep it private to this file.
constexpr ScreenLayout GoToPanelLayout{gotopanel::ResourceId, "", 89, 68, ComicSans14, kControls};

}  // namespace marvenna::resources
