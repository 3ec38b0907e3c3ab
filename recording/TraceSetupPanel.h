#pragma once
// Which sentences the trace recording keeps.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/TraceSetupPanelLayout.h"

namespace marvenna {

class TraceSetupPanel : public platform::Dialog {
public:
    explicit TraceSetupPanel(platform::Dialog& host)
        : Dialog(resources::TraceSetupPanelLayout, &host) {}
};

}  // namespace marvenna
