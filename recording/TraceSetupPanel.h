#pragma once
// Which sentences the trace recording keeps.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/TraceSetupPanelLayout.h"
#include "shell/SetupScreen.h"

namespace marvenna {

class TraceSetupPanel : public platform::Dialog {
  public:
    explicit TraceSetupPanel(SetupScreen& host) : Dialog(resources::TraceSetupPanelLayout, &host) {}
};

}  // namespace marvenna
