#pragma once
// Display setup panel (dialog 147), a child of the setup screen: geoidal separation and the
// units of the HSI readouts.

#include "resources/Layout.h"

namespace marvenna::resources::displaysetuppanel {

inline constexpr int ResourceId = 147;

inline constexpr int GeoidSeparationEdit = 1045;    // [m]
inline constexpr int FeetCheckBox = 1135;           // altitude in feet
inline constexpr int KnotsCheckBox = 1137;          // speed in knots
inline constexpr int NauticalMilesCheckBox = 1136;  // home distance in nautical miles
inline constexpr int ShareButton = 1139;            // sharing the position: NMEA output, team
inline constexpr int NightCheckBox = 1140;          // every screen in the night scheme
inline constexpr int CoordFormatList = 1144;        // the format of every position shown and typed

}  // namespace marvenna::resources::displaysetuppanel

namespace marvenna::resources {
extern const ScreenLayout DisplaySetupPanelLayout;
}  // namespace marvenna::resources
