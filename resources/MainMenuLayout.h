#pragma once
// Main menu (dialog 102): the application's main window, run modally for the whole run.

#include "resources/Layout.h"

namespace marvenna::resources::mainmenu {

inline constexpr int ResourceId = 102;

inline constexpr int MapButton = 1005;        // opens the map
inline constexpr int HsiButton = 1000;        // opens the HSI
inline constexpr int NavigateButton = 1004;   // opens the Navigate screen
inline constexpr int RouteEditButton = 1007;  // opens the route editor
inline constexpr int TraceButton = 1003;      // opens the Trace screen
inline constexpr int SetupButton = 1002;      // opens the setup screen
inline constexpr int QuitButton = 1001;       // ends the program

}  // namespace marvenna::resources::mainmenu

namespace marvenna::resources {
extern const ScreenLayout MainMenuLayout;
}  // namespace marvenna::resources
