#pragma once
// OBS: the selected course with its auto-repeating "+" and "-".
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/ObsPanelLayout.h"
#include "navigation/NavigateScreen.h"

namespace marvenna {

class ObsPanel : public platform::Dialog {
public:
    explicit ObsPanel(NavigateScreen& host) : Dialog(resources::ObsPanelLayout, &host) {}
};

}  // namespace marvenna
