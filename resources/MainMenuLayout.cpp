/*
 * Builds the constant table of seven main menu buttons and wraps it, with title, size and font, in
 * the one layout that LayoutOf finds by id 102.
 */
#include "resources/MainMenuLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace mainmenu;

// clang-format off
constexpr ControlLayout kControls[] = {
    // id            kind        text          x   y   w   h  style
    {MapButton,       PushButton, "Map",        2,  3, 38, 19, StyleNone},
    {HsiButton,       PushButton, "HSI",       49,  3, 38, 19, StyleNone},
    {NavigateButton,  PushButton, "Navigate",  29, 28, 31, 18, StyleNone},
    {RouteEditButton, PushButton, "Route Edit", 2, 39, 22, 20, MultiLine},
    {TraceButton,     PushButton, "Trace",     65, 39, 22, 20, StyleNone},
    {SetupButton,     PushButton, "Setup",     29, 51, 31, 18, StyleNone},
    {QuitButton,      PushButton, "Ad Domum",   2, 74, 85, 16, StyleNone},
};
// clang-format on

}  // namespace

// The header's extern declaration gives this constexpr object external linkage, which
// Resources.cpp needs to take its address. The Quit button reaches furthest, to 2 + 85 = 87 and 74
// + 16 = 90, just inside 89 by 91.
constexpr ScreenLayout MainMenuLayout{mainmenu::ResourceId, "Marvenna", 89, 91,
                                      ComicSans14,          kControls};

}  // namespace marvenna::resources
