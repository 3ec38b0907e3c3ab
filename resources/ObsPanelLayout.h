#pragma once
// OBS panel (dialog 134), a child of the Navigate screen: the selected OBS course.

#include "resources/Layout.h"

namespace marvenna::resources::obspanel {

inline constexpr int ResourceId = 134;

inline constexpr int SwitchButton = 1023;  // OBS display on/off
inline constexpr int CourseLabel = 1024;   // the selected course
inline constexpr int PlusButton = 1025;    // course up while held
inline constexpr int MinusButton = 1026;   // course down while held

}  // namespace marvenna::resources::obspanel

namespace marvenna::resources {
extern const ScreenLayout ObsPanelLayout;
}  // namespace marvenna::resources
