#pragma once
// Go-to panel (dialog 133), a child of the Navigate screen: the go-to target and its switch.

#include "resources/Layout.h"

namespace marvenna::resources::gotopanel {

inline constexpr int ResourceId = 133;

inline constexpr int LoadButton = 1016;      // choose a positions file
inline constexpr int SwitchButton = 1012;    // go-to navigation on/off
inline constexpr int FileNameLabel = 1017;   // title of the file the target came from
inline constexpr int LongitudeLabel = 1018;  // target longitude
inline constexpr int LatitudeLabel = 1020;   // target latitude
inline constexpr int AltitudeLabel = 1019;   // target altitude

}  // namespace marvenna::resources::gotopanel

namespace marvenna::resources {
extern const ScreenLayout GoToPanelLayout;
}  // namespace marvenna::resources
