#pragma once
// Tool bar resources, looked up with ToolBarOf (Layout.h). Their commands: Commands.h.

namespace marvenna::resources::toolbars {

inline constexpr int MainMenuToolBar = 144;     // the version button
inline constexpr int MapToolBar = 146;          // pointer modes, view all, return
inline constexpr int RouteEditorToolBar = 155;  // add, delete, up, down, close

}  // namespace marvenna::resources::toolbars
