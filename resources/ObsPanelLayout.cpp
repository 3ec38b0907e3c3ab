/*
 * Describes the OBS panel as one constant table: a course text and three buttons, with a captioned
 * frame around them that has no id of its own.
 */
#include "resources/ObsPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace obspanel;

// clang-format off
constexpr ControlLayout kControls[] = {
    // id         kind        text                  x   y   w   h  style
    {SwitchButton, PushButton, "switch ON",          8, 40, 32, 20, MultiLine},
    {CourseLabel,  Label,      "180",                8, 16, 32, 20, Centred},
    {PlusButton,   PushButton, "+",                 52, 16, 28, 20, StyleNone},
    {MinusButton,  PushButton, "-",                 52, 40, 28, 20, StyleNone},
    {NoId,         GroupBox,   "OBS  [True Course]", 4,  8, 80, 56, StyleNone},
};
// clang-format on

}  // namespace

// The frame spans x 4 to 84 and y 8 to 64, the controls x 8 to 80 and y 16 to 60, so a larger
// control may need a larger frame.
constexpr ScreenLayout ObsPanelLayout{obspanel::ResourceId, "", 89, 68, ComicSans14, kControls};

}  // namespace marvenna::resources
