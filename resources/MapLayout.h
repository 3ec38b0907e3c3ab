#pragma once
// Map screen (dialog 143): the row of controls above the 240 × 240 pixel map area. Its
// command bar holds menu bar 145 and tool bar 146.

#include "resources/Layout.h"

namespace marvenna::resources::mapscreen {

inline constexpr int ResourceId = 143;

inline constexpr int LongitudeEdit = 1119;      // typed or read-out longitude
inline constexpr int LatitudeEdit = 1120;       // typed or read-out latitude
inline constexpr int TopLeftButton = 1128;      // takes the top-left reference point
inline constexpr int BottomRightButton = 1129;  // takes the bottom-right reference point
inline constexpr int CalibrateButton = 1130;    // computes and stores the calibration
inline constexpr int MapNameLabel = 1122;       // name of the loaded map
inline constexpr int OnlineButton = 1125;       // follows the receiver or not
inline constexpr int SatellitesLabel = 1131;    // satellites in use
inline constexpr int ModeButton = 1124;         // pointer mode, or the measured distance

}  // namespace marvenna::resources::mapscreen

namespace marvenna::resources {
extern const ScreenLayout MapLayout;
}  // namespace marvenna::resources
