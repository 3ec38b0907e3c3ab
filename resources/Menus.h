#pragma once
// Menu bar resources, looked up with MenuBarOf (Layout.h). Their commands: Commands.h.

namespace marvenna::resources::menus {

inline constexpr int MapMenuBar = 145;          // "Map", "Trk", "Wpt"
inline constexpr int RouteEditorMenuBar = 154;  // the route editor's one menu button

}  // namespace marvenna::resources::menus
