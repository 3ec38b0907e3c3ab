/*
 * Places the Navigate screen's eight buttons in one constant table. OBS and GS start hidden, so
 * the screen first shows Track and ROUTE, and code that swaps the pairs must hide one before
 * showing the other.
 */
#include "resources/NavigateLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace navigatescreen;

// clang-format off
constexpr ControlLayout kControls[] = {
    // id             kind        text       x   y   w   h  style
    {ObsButton,        PushButton, "OBS",      0,  0, 24, 16, HiddenAtStart},
    {GlideSlopeButton, PushButton, "GS",      32,  0, 24, 16, HiddenAtStart},
    {GoToButton,       PushButton, "Nav  To", 64,  0, 24, 16, MultiLine},
    {TrackButton,      PushButton, "Track",    0,  0, 24, 16, MultiLine},
    {RouteButton,      PushButton, "ROUTE",   31,  0, 26, 16, StyleNone},
    {MapButton,        PushButton, "MAP",      0, 35, 34, 17, StyleNone},
    {HsiButton,        PushButton, "HSI",     54, 35, 34, 17, StyleNone},
    {BackButton,       PushButton, "Main",     4, 75, 80, 16, StyleNone},
};
// clang-format on

}  // namespace

// With both shown, GS (x 32 to 56) would lie wholly within ROUTE (31 to 57). The lowest button
// ends at 75 + 16 = 91, one unit inside the height.
constexpr ScreenLayout NavigateLayout{
    navigatescreen::ResourceId, "Navigate", 89, 92, Arial14, kControls};

}  // namespace marvenna::resources
