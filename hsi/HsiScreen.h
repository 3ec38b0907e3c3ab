#pragma once
// The HSI: the full-screen instrument page. A 240 x 240 instrument image (or the satellite
// view) between a top row of five readouts and a bottom row of three; refreshed on every GGA
// while shown. The navigation panels say which parts of the instrument are active, the
// display setup panel which units the readouts use.

#include <cstdint>

#include "core/SentenceParser.h"
#include "platform/Colour.h"
#include "platform/Dialog.h"
#include "resources/HsiLayout.h"

namespace marvenna {

class HsiScreen : public platform::Dialog {
public:
    HsiScreen();

    // The navigation display (go-to, track following): bearing and home distance readouts
    // and the bearing pointer.
    void setBearingActive(bool on);
    // The OBS display: the OBS readout; the course pointer and deviation arrow follow
    // `course` [deg]. Off keeps the last course.
    void setObs(bool on, int32_t course);
    // The glide slope scale, `angle` in whole degrees.
    void setGlideSlope(bool on, int32_t angle);
    // Fill of the bearing pointer (green while track following is on, blue otherwise).
    void setPointerBrush(const platform::Brush& brush);
    // Display units (display setup); relabels.
    void setUnits(bool feet, bool knots, bool nauticalMiles);
    // The update hook of the fan-out and of trace replay.
    void update(SentenceCode code);

    // State, with its value at initialisation.
    bool instrumentView = true;
    bool northUp = false;
    bool dayScheme = true;
    bool bearingActive = false;
    bool obsActive = false;
    int32_t obsCourse = 0;         // [deg]
    bool glideSlopeActive = false;
    int32_t glideSlopeTenths = 30;  // [0.1 deg]
    bool feet = false;
    bool knots = false;
    bool nauticalMiles = false;
    platform::Brush pointerBrush;
};

}  // namespace marvenna
