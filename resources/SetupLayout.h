#pragma once
// Setup screen (dialog 136): four buttons, each showing or hiding one setup panel.

#include "resources/Layout.h"

namespace marvenna::resources::setupscreen {

inline constexpr int ResourceId = 136;

inline constexpr int SimulateButton = 1034;      // simulate panel
inline constexpr int TraceSetupButton = 1097;    // trace setup panel
inline constexpr int PortSetupButton = 1035;     // port setup panel
inline constexpr int DisplaySetupButton = 1037;  // display setup panel
inline constexpr int BackButton = 1036;          // back to the screen that opened this one

}  // namespace marvenna::resources::setupscreen

namespace marvenna::resources {
extern const ScreenLayout SetupLayout;
}  // namespace marvenna::resources
