#pragma once
// Track following: steers point by point along the loaded track.
// Built from its layout; its behaviour joins with its own work. Whether following is on
// lives in the host's `trackOn` (NavigateScreen), which this panel will write and which
// locks the host's "ROUTE" button while it is set.

#include "platform/Dialog.h"
#include "resources/TrackPanelLayout.h"
#include "navigation/NavigateScreen.h"

namespace marvenna {

class TrackPanel : public platform::Dialog {
public:
    explicit TrackPanel(NavigateScreen& host) : Dialog(resources::TrackPanelLayout, &host) {}
};

}  // namespace marvenna
