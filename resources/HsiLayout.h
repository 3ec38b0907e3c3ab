#pragma once
// HSI screen (dialog 139): five readouts above the instrument image and three below it, each
// a label above its value. Every text reports taps (a tap on any of them leaves the screen).

#include "resources/Layout.h"

namespace marvenna::resources::hsiscreen {

inline constexpr int ResourceId = 139;

// Top row.
inline constexpr int SpeedLabel = 1063;
inline constexpr int SpeedValue = 1048;
inline constexpr int BearingLabel = 1064;
inline constexpr int BearingValue = 1049;  // bearing to the target [deg]
inline constexpr int TrueCourseLabel = 1065;
inline constexpr int TrueCourseValue = 1050;  // course over ground [deg]
inline constexpr int ObsLabel = 1066;
inline constexpr int ObsValue = 1051;  // selected OBS course [deg]
inline constexpr int AltitudeLabel = 1067;
inline constexpr int AltitudeValue = 1052;

// Bottom row of the instrument view.
inline constexpr int HomeDistanceLabel = 1068;
inline constexpr int HomeDistanceValue = 1053;  // distance to the target
inline constexpr int SatellitesLabel = 1056;
inline constexpr int SatellitesValue = 1055;  // satellites used in the fix
inline constexpr int UtcLabel = 1069;
inline constexpr int UtcValue = 1054;

// Bottom row of the satellite view, in the places of home distance and UTC.
inline constexpr int HdopLabel = 1070;
inline constexpr int HdopValue = 1057;
inline constexpr int VdopLabel = 1071;
inline constexpr int VdopValue = 1058;

}  // namespace marvenna::resources::hsiscreen

namespace marvenna::resources {
extern const ScreenLayout HsiLayout;
}  // namespace marvenna::resources
