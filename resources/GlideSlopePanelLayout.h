#pragma once
// Glide slope panel (dialog 135), a child of the Navigate screen: the glide slope angle.

#include "resources/Layout.h"

namespace marvenna::resources::glideslopepanel {

inline constexpr int ResourceId = 135;

inline constexpr int SwitchButton = 1028;  // glide slope display on/off
inline constexpr int AngleLabel = 1033;    // the selected angle
inline constexpr int PlusButton = 1025;    // angle up by one
inline constexpr int MinusButton = 1026;   // angle down by one

}  // namespace marvenna::resources::glideslopepanel

namespace marvenna::resources {
extern const ScreenLayout GlideSlopePanelLayout;
}  // namespace marvenna::resources
