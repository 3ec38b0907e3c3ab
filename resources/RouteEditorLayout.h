#pragma once
// Route editor (dialog 153): the waypoint list with the details of the selected waypoint and
// the route's options. Its command bar holds menu bar 154 and tool bar 155.

#include "resources/Layout.h"

namespace marvenna::resources::routeeditor {

inline constexpr int ResourceId = 153;

inline constexpr int WaypointList = 1150;         // waypoint titles in route order
inline constexpr int LongitudeLabel = 1154;       // of the shown waypoint
inline constexpr int LatitudeLabel = 1153;        // of the shown waypoint
inline constexpr int AltitudeLabel = 1155;        // of the shown waypoint
inline constexpr int ApproachCourseLabel = 1156;  // of the shown waypoint
inline constexpr int ToNextCheckBox = 1157;       // advance within the radius
inline constexpr int RadiusEdit = 1158;           // radius text [m]
inline constexpr int LoopCheckBox = 1159;         // after the last waypoint the first

}  // namespace marvenna::resources::routeeditor

namespace marvenna::resources {
extern const ScreenLayout RouteEditorLayout;
}  // namespace marvenna::resources
