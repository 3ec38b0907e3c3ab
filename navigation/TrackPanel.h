#pragma once
// Track following: steers point by point along the loaded track.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/TrackPanelLayout.h"
#include "navigation/NavigateScreen.h"

namespace marvenna {

class TrackPanel : public platform::Dialog {
public:
    explicit TrackPanel(NavigateScreen& host) : Dialog(resources::TrackPanelLayout, &host) {}
};

}  // namespace marvenna
