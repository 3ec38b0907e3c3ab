#pragma once
// Route following: steers waypoint by waypoint along a route.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/RoutePanelLayout.h"
#include "navigation/NavigateScreen.h"

namespace marvenna {

class RoutePanel : public platform::Dialog {
public:
    explicit RoutePanel(NavigateScreen& host) : Dialog(resources::RoutePanelLayout, &host) {}
};

}  // namespace marvenna
