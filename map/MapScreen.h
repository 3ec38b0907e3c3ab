#pragma once
// The moving map on a calibrated raster image.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/MapLayout.h"

namespace marvenna {

class MapScreen : public platform::Dialog {
  public:
    MapScreen() : Dialog(resources::MapLayout) {}
};

}  // namespace marvenna
