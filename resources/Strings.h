#pragma once
// The string table: texts addressed by id. Screens read them with StringOf (Layout.h).

namespace marvenna::resources::strings {

inline constexpr int MapMenu = 32780;       // caption of the map's first menu button
inline constexpr int TrackMenu = 32786;     // caption of the map's track menu button
inline constexpr int WaypointMenu = 32845;  // caption of the map's waypoint menu button
inline constexpr int Return = 32792;        // the map tool bar's way back

// The texts themselves, for the menu and tool bar tables that show them; written once in
// Strings.cpp.
extern const char MapMenuText[];
extern const char TrackMenuText[];
extern const char WaypointMenuText[];
extern const char ReturnText[];

}  // namespace marvenna::resources::strings
