#pragma once
// The HSI instrument with its readouts and the satellite view.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/HsiLayout.h"

namespace marvenna {

class HsiScreen : public platform::Dialog {
public:
    HsiScreen() : Dialog(resources::HsiLayout) {}
};

}  // namespace marvenna
