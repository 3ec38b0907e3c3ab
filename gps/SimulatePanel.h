#pragma once
// Trace replay as a simulated receiver.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/SimulatePanelLayout.h"

namespace marvenna {

class SimulatePanel : public platform::Dialog {
public:
    explicit SimulatePanel(platform::Dialog& host)
        : Dialog(resources::SimulatePanelLayout, &host) {}
};

}  // namespace marvenna
