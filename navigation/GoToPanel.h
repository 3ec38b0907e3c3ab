#pragma once
// Go-to: loads a positions file as the navigation target and switches go-to on and off.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/GoToPanelLayout.h"
#include "navigation/NavigateScreen.h"

namespace marvenna {

class GoToPanel : public platform::Dialog {
public:
    explicit GoToPanel(NavigateScreen& host) : Dialog(resources::GoToPanelLayout, &host) {}
};

}  // namespace marvenna
