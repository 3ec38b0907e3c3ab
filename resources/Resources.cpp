// How the resource tables are organised
//
// Every screen and panel has a header <Screen>Layout.h with its resource id and the named ids
// of its controls (namespace marvenna::resources::<screen>), and a <Screen>Layout.cpp with the
// one table of its controls: id, kind, caption, position and size in dialog units, styles.
// Captions are written only in those tables; screens address their controls by the named
// constants. Menus.cpp, ToolBars.cpp and Strings.cpp hold the command bar resources and the
// string table, with their ids in Menus.h, ToolBars.h, Strings.h and the command ids in
// Commands.h. Everything is constant data built at compile time; this file only looks ids up.
// A look-up of an id that no table holds is a fault of the program, so it aborts.

#include <cstdio>
#include <cstdlib>

#include "resources/DisplaySetupPanelLayout.h"
#include "resources/GlideSlopePanelLayout.h"
#include "resources/GoToPanelLayout.h"
#include "resources/HsiLayout.h"
#include "resources/Layout.h"
#include "resources/MainMenuLayout.h"
#include "resources/MapLayout.h"
#include "resources/NavigateLayout.h"
#include "resources/ObsPanelLayout.h"
#include "resources/PortSetupPanelLayout.h"
#include "resources/RouteEditorLayout.h"
#include "resources/RoutePanelLayout.h"
#include "resources/SetupLayout.h"
#include "resources/SimulatePanelLayout.h"
#include "resources/Tables.h"
#include "resources/TraceLayout.h"
#include "resources/TraceSetupPanelLayout.h"
#include "resources/TrackPanelLayout.h"

namespace marvenna::resources {
namespace {

// clang-format off
constexpr const ScreenLayout* kLayouts[] = {
    &MainMenuLayout,     &NavigateLayout,        &GoToPanelLayout,       &ObsPanelLayout,
    &GlideSlopePanelLayout, &TrackPanelLayout,   &RoutePanelLayout,      &MapLayout,
    &HsiLayout,          &TraceLayout,           &SetupLayout,           &SimulatePanelLayout,
    &TraceSetupPanelLayout, &PortSetupPanelLayout, &DisplaySetupPanelLayout, &RouteEditorLayout,
};
// clang-format on

[[noreturn]] void MissingResource(const char* what, int id) {
    std::fprintf(stderr, "marvenna: no %s with resource id %d\n", what, id);
    std::abort();
}

}  // namespace

const ScreenLayout& LayoutOf(int resourceId) {
    for (const ScreenLayout* layout : kLayouts) {
        if (layout->resourceId == resourceId)
            return *layout;
    }
    MissingResource("screen layout", resourceId);
}

const MenuBar& MenuBarOf(int resourceId) {
    for (const MenuBar& bar : MenuBarTable()) {
        if (bar.resourceId == resourceId)
            return bar;
    }
    MissingResource("menu bar", resourceId);
}

const ToolBar& ToolBarOf(int resourceId) {
    for (const ToolBar& bar : ToolBarTable()) {
        if (bar.resourceId == resourceId)
            return bar;
    }
    MissingResource("tool bar", resourceId);
}

const char* StringOf(int id) {
    for (const StringEntry& entry : StringTable()) {
        if (entry.id == id)
            return entry.text;
    }
    MissingResource("string", id);
}

std::span<const ScreenLayout* const> AllLayouts() {
    return kLayouts;
}

}  // namespace marvenna::resources
