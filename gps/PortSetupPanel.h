#pragma once
// Serial port, baud rate and receiver type, with the raw echo of the receiver.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/PortSetupPanelLayout.h"
#include "shell/SetupScreen.h"

namespace marvenna {

class PortSetupPanel : public platform::Dialog {
public:
    explicit PortSetupPanel(SetupScreen& host) : Dialog(resources::PortSetupPanelLayout, &host) {}
};

}  // namespace marvenna
