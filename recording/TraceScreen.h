#pragma once
// Position capture, positions files and the trace, track and log recordings.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/TraceLayout.h"

namespace marvenna {

class TraceScreen : public platform::Dialog {
  public:
    TraceScreen() : Dialog(resources::TraceLayout) {}
};

}  // namespace marvenna
