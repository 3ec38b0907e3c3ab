#pragma once
// Track panel (dialog 142), a child of the Navigate screen: following a recorded track.

#include "resources/Layout.h"

namespace marvenna::resources::trackpanel {

inline constexpr int ResourceId = 142;

inline constexpr int LoadButton = 1098;          // load a track file
inline constexpr int SwitchButton = 1099;        // following on/off
inline constexpr int FileNameLabel = 1101;       // title of the loaded track file
inline constexpr int RadiusEdit = 1045;          // snap radius [m]
inline constexpr int PlusButton = 1106;          // next larger radius
inline constexpr int MinusButton = 1102;         // next smaller radius
inline constexpr int BackCheckBox = 1116;        // follow from the end towards the start
inline constexpr int NearestCheckBox = 1117;     // start at the nearest point
inline constexpr int EntryDistanceLabel = 1118;  // distance to the entry point

}  // namespace marvenna::resources::trackpanel

namespace marvenna::resources {
extern const ScreenLayout TrackPanelLayout;
}  // namespace marvenna::resources
