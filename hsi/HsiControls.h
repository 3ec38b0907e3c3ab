#pragma once
// The HSI's named operations, as the navigation panels and the display setup call them
// (HsiScreen implements them). Handed over at start-up. User-interface thread only.

#include <cstdint>

#include "platform/drawing/Colour.h"

namespace marvenna {

class HsiControls {
  public:
    // The navigation display (go-to, track following): bearing and home distance readouts
    // and the bearing pointer.
    virtual void setBearingActive(bool on) = 0;
    // The OBS display: the OBS readout; the course pointer and deviation arrow follow
    // `course` [deg]. Off keeps the last course.
    virtual void setObs(bool on, int32_t course) = 0;
    // The glide slope scale, `angle` in whole degrees.
    virtual void setGlideSlope(bool on, int32_t angle) = 0;
    // Fill of the bearing pointer (green while track following is on, blue otherwise).
    virtual void setPointerBrush(const platform::Brush& brush) = 0;
    // Display units (display setup); relabels.
    virtual void setUnits(bool feet, bool knots, bool nauticalMiles) = 0;

  protected:
    ~HsiControls() = default;
};

}  // namespace marvenna
