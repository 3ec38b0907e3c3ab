#include "resources/GlideSlopePanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace glideslopepanel;

// The angle label's template text is replaced by the angle when the panel is set up.
// clang-format off
constexpr ControlLayout kControls[] = {
    // id         kind        text               x   y   w   h  style
    {SwitchButton, PushButton, "switch ON",       8, 40, 32, 20, MultiLine},
    {AngleLabel,   Label,      "180",             8, 16, 32, 20, Centred},
    {PlusButton,   PushButton, "+",              52, 16, 28, 20, StyleNone},
    {MinusButton,  PushButton, "-",              52, 40, 28, 20, StyleNone},
    {NoId,         GroupBox,   "Glide Slope [°]", 4,  8, 80, 56, StyleNone},
};
// clang-format on

}  // namespace

constexpr ScreenLayout GlideSlopePanelLayout{
    glideslopepanel::ResourceId, "", 89, 68, ComicSans14, kControls};

}  // namespace marvenna::resources
