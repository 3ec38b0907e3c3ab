#pragma once
// Route panel (dialog 158), a child of the Navigate screen: following a route waypoint by
// waypoint.

#include "resources/Layout.h"

namespace marvenna::resources::routepanel {

inline constexpr int ResourceId = 158;

inline constexpr int LoadButton = 1160;           // load a route file
inline constexpr int SwitchButton = 1161;         // route following on/off
inline constexpr int RouteNameLabel = 1163;       // the route file's title
inline constexpr int WaypointTitleLabel = 1164;   // title of the current waypoint
inline constexpr int NextButton = 1165;           // next waypoint
inline constexpr int PreviousButton = 1166;       // previous waypoint
inline constexpr int LatitudeLabel = 1167;        // of the current waypoint
inline constexpr int LongitudeLabel = 1168;       // of the current waypoint
inline constexpr int AltitudeLabel = 1169;        // of the current waypoint
inline constexpr int ApproachCourseLabel = 1170;  // of the current waypoint

}  // namespace marvenna::resources::routepanel

namespace marvenna::resources {
extern const ScreenLayout RoutePanelLayout;
}  // namespace marvenna::resources
