/*
 * Builds the menu bars bottom-up as constant tables: items are gathered into buttons and buttons
 * into bars keyed by resource id. MenuBarOf walks the result of MenuBarTable and hands out a
 * reference into it, so the tables stay in static storage.
 */
#include "resources/Menus.h"

#include "resources/Commands.h"
#include "resources/Layout.h"
#include "resources/Strings.h"
#include "resources/Tables.h"

namespace marvenna::resources {
namespace {

using enum MenuItemKind;
using namespace commands;

constexpr MenuItem kSeparator{Separator, 0, ""};

// Map menu bar: the captions of its three buttons come from the string table.
constexpr MenuItem kMapItems[] = {
    {Item, MapLoad, "Load"},
    {Item, MapClose, "Close"},
    kSeparator,
    {Item, MapViewAll, "View all"},
    kSeparator,
    {CheckItem, MapCalibrate, "Calibrate"},
    {Item, MapAddPoint, "Add point"},
    {Item, MapFitPoints, "Fit points\u2026"},
    kSeparator,
    {CheckItem, TouchLock, "Touch lock"},
};
constexpr MenuItem kTrackItems[] = {
    {Item, TrackLoad, "Load"},
    {Item, TrackClose, "Close"},
    kSeparator,
    {Item, TrackViewAll, "View all"},
    kSeparator,
    {Item, TrackImportGpx, "Import GPX\u2026"},
    {Item, TrackExportGpx, "Export GPX\u2026"},
    {Item, TrackProfile, "Profile\u2026"},
};
constexpr MenuItem kWaypointItems[] = {
    {Item, NextWaypoint, "next WPT"},
    {Item, PreviousWaypoint, "prev WPT"},
    kSeparator,
    {Item, WaypointViewAll, "View all"},
    kSeparator,
    {Item, WaypointTeam, "Team..."},
};
// Captions are extern arrays filled in Strings.cpp, so this constexpr table can hold their
// addresses but not read their characters.
constexpr MenuButton kMapButtons[] = {
    {strings::MapMenuText, kMapItems},
    {strings::TrackMenuText, kTrackItems},
    {strings::WaypointMenuText, kWaypointItems},
};

// Route editor: one narrow button that opens the route menu.
constexpr MenuItem kRouteItems[] = {
    {Item, RouteLoad, "Load"},
    {Item, RouteSave, "Save"},
    {Item, RouteNew, "New"},
    kSeparator,
    {Item, RouteImportGpx, "Import GPX\u2026"},
    {Item, RouteExportGpx, "Export GPX\u2026"},
};
// The map buttons leave out the third field, which then takes its default.
constexpr MenuButton kRouteEditorButtons[] = {
    {"r", kRouteItems, "Route"},
};

// MenuBarOf returns the first match, so ids must be unique; a bar left out here makes its look-up
// abort.
constexpr MenuBar kMenuBars[] = {
    {menus::MapMenuBar, kMapButtons},
    {menus::RouteEditorMenuBar, kRouteEditorButtons},
};

}  // namespace

std::span<const MenuBar> MenuBarTable() {
    return kMenuBars;
}

}  // namespace marvenna::resources
