#pragma once
// The Navigate screen: the five mode buttons and the panels they open.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/NavigateLayout.h"

namespace marvenna {

class NavigateScreen : public platform::Dialog {
public:
    NavigateScreen() : Dialog(resources::NavigateLayout) {}
};

}  // namespace marvenna
