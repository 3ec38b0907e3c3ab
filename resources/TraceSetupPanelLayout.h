#pragma once
// Trace setup panel (dialog 141), a child of the setup screen: which sentence types go into
// a trace file. Each check box shows the latest sentence of its type as its caption.

#include "resources/Layout.h"

namespace marvenna::resources::tracesetuppanel {

inline constexpr int ResourceId = 141;

inline constexpr int GgaCheckBox = 1091;
inline constexpr int RmcCheckBox = 1094;
inline constexpr int GsaCheckBox = 1095;
inline constexpr int GsvCheckBox = 1093;
inline constexpr int VtgCheckBox = 1092;

}  // namespace marvenna::resources::tracesetuppanel

namespace marvenna::resources {
extern const ScreenLayout TraceSetupPanelLayout;
}  // namespace marvenna::resources
