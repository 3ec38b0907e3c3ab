#pragma once
// Command ids sent by menus, tool bars and the OK key. A screen's message map binds these.

namespace marvenna::resources::commands {

inline constexpr int Ok = 1;  // the OK key (Return/Enter, the device's action key)

// Main menu tool bar 144.
inline constexpr int Version = 32776;

// Map menu bar 145: "Map" menu.
inline constexpr int MapLoad = 32781;
inline constexpr int MapClose = 32782;
inline constexpr int MapViewAll = 32783;
inline constexpr int MapCalibrate = 32789;  // toggles; the item carries a check mark while on
inline constexpr int MapAddPoint = 32855;   // while calibrating: a point of three or more
inline constexpr int MapFitPoints = 32856;  // their fit, saved as an OziExplorer .map
// Locks the display against taps (keys still work); the window handles it, not the screen.
inline constexpr int TouchLock = 32857;
// "Trk" menu.
inline constexpr int TrackLoad = 32787;
inline constexpr int TrackClose = 32788;
inline constexpr int TrackViewAll = 32821;
inline constexpr int TrackImportGpx = 32850;  // a GPX track into a track file, then loaded
inline constexpr int TrackExportGpx = 32851;  // the loaded track's file as GPX
inline constexpr int TrackProfile = 32854;    // what a track file tells, with its profile
// "Wpt" menu.
inline constexpr int NextWaypoint = 32842;
inline constexpr int PreviousWaypoint = 32843;
inline constexpr int WaypointViewAll = 32841;
inline constexpr int WaypointTeam = 32844;  // a team member as the go-to target

// Map tool bar 146.
inline constexpr int ZoomMode = 32803;
inline constexpr int DragMode = 32804;
inline constexpr int DistMode = 32805;
inline constexpr int ViewAll = 32812;  // Map > View all, then redraw
inline constexpr int Return = 32792;   // back to the previous screen

// Route editor menu.
inline constexpr int RouteLoad = 32827;
inline constexpr int RouteSave = 32828;
inline constexpr int RouteNew = 32829;
inline constexpr int RouteImportGpx = 32852;  // a GPX route into a route file, then loaded
inline constexpr int RouteExportGpx = 32853;  // the editor's route as GPX

// Route editor tool bar 155.
inline constexpr int AddWaypoint = 32839;
inline constexpr int DeleteWaypoint = 32833;
inline constexpr int MoveWaypointUp = 32834;
inline constexpr int MoveWaypointDown = 32835;
inline constexpr int CloseRouteEditor = 32836;

}  // namespace marvenna::resources::commands
