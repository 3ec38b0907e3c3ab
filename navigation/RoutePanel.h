#pragma once
// Route following: steers waypoint by waypoint along a route.
// Built from its layout; its behaviour joins with its own work. Whether following is on
// lives in the host's `routeOn` (NavigateScreen), which this panel will write and which
// locks the host's "Track" button while it is set.

#include "platform/Dialog.h"
#include "resources/RoutePanelLayout.h"
#include "navigation/NavigateScreen.h"

namespace marvenna {

class RoutePanel : public platform::Dialog {
public:
    explicit RoutePanel(NavigateScreen& host) : Dialog(resources::RoutePanelLayout, &host) {}
};

}  // namespace marvenna
