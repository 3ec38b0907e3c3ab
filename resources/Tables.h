#pragma once
// Inside the resources library: the tables that Resources.cpp looks ids up in.

#include <span>

#include "resources/Layout.h"

namespace marvenna::resources {

std::span<const MenuBar> MenuBarTable();     // Menus.cpp
std::span<const ToolBar> ToolBarTable();     // ToolBars.cpp
std::span<const StringEntry> StringTable();  // Strings.cpp

}  // namespace marvenna::resources
