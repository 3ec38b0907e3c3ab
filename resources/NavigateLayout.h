#pragma once
// Navigate screen (dialog 132): the mode buttons, and the host of the five mode panels.
// The OBS and track buttons share the top-left place, the glide slope and route buttons
// nearly share the next one: the screen shows one pair or the other.

#include "resources/Layout.h"

namespace marvenna::resources::navigatescreen {

inline constexpr int ResourceId = 132;

inline constexpr int ObsButton = 1005;         // opens the OBS panel; hidden at start
inline constexpr int GlideSlopeButton = 1006;  // opens the glide slope panel; hidden at start
inline constexpr int GoToButton = 1007;        // opens the go-to panel
inline constexpr int TrackButton = 1060;       // opens the track panel
inline constexpr int RouteButton = 1008;       // opens the route panel
inline constexpr int MapButton = 1168;         // opens the map
inline constexpr int HsiButton = 1169;         // opens the HSI
inline constexpr int BackButton = 1001;        // back to the screen that opened this one

}  // namespace marvenna::resources::navigatescreen

namespace marvenna::resources {
extern const ScreenLayout NavigateLayout;
}  // namespace marvenna::resources
