#pragma once
// Trace screen (dialog 140): position capture and positions files in the upper half, the
// trace, track and log recordings in the lower half.

#include "resources/Layout.h"

namespace marvenna::resources::tracescreen {

inline constexpr int ResourceId = 140;

inline constexpr int CatchButton = 1058;  // capture the current fix as the target
inline constexpr int SaveButton = 1059;   // write a positions file
inline constexpr int LoadButton = 1060;   // read a positions file
inline constexpr int LongitudeEdit = 1073;
inline constexpr int LatitudeEdit = 1072;
inline constexpr int AltitudeEdit = 1074;
inline constexpr int ObsEdit = 1076;              // OBS course
inline constexpr int SaveWithObsCheckBox = 1136;  // write the OBS course into the file
inline constexpr int TrackButton = 1004;          // track recording on/off
inline constexpr int LogButton = 1005;            // log recording on/off
inline constexpr int TraceButton = 1003;          // trace recording on/off
inline constexpr int BackButton = 1075;           // back to the screen that opened this one

}  // namespace marvenna::resources::tracescreen

namespace marvenna::resources {
extern const ScreenLayout TraceLayout;
}  // namespace marvenna::resources
