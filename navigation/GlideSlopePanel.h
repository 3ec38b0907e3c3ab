#pragma once
// Glide slope: the approach angle, 0 to 9 degrees.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/GlideSlopePanelLayout.h"
#include "navigation/NavigateScreen.h"

namespace marvenna {

class GlideSlopePanel : public platform::Dialog {
public:
    explicit GlideSlopePanel(NavigateScreen& host) : Dialog(resources::GlideSlopePanelLayout, &host) {}
};

}  // namespace marvenna
