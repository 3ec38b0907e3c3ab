#pragma once
// Simulate panel (dialog 137), a child of the setup screen: replay of a trace file.

#include "resources/Layout.h"

namespace marvenna::resources::simulatepanel {

inline constexpr int ResourceId = 137;

inline constexpr int LoadButton = 1038;     // choose the trace file
inline constexpr int FileNameLabel = 1040;  // title of the file, or the refusal
inline constexpr int StartButton = 1042;    // start/stop the replay
inline constexpr int PauseButton = 1044;    // pause/resume the replay
inline constexpr int LineEdit = 1070;       // the line being replayed
inline constexpr int SpeedLabel = 1041;     // caption of the speed list
inline constexpr int SpeedList = 1087;      // replay speeds

}  // namespace marvenna::resources::simulatepanel

namespace marvenna::resources {
extern const ScreenLayout SimulatePanelLayout;
}  // namespace marvenna::resources
