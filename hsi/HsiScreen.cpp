#include "hsi/HsiScreen.h"

#include "shell/Palette.h"

namespace marvenna {

HsiScreen::HsiScreen() : Dialog(resources::HsiLayout), pointerBrush(palette.BlueBrush.brush) {}

void HsiScreen::setBearingActive(bool on) { bearingActive = on; }

void HsiScreen::setObs(bool on, int32_t course) {
    obsActive = on;
    if (on) obsCourse = course;
}

void HsiScreen::setGlideSlope(bool on, int32_t angle) {
    glideSlopeActive = on;
    glideSlopeTenths = angle * 10;
}

void HsiScreen::setPointerBrush(const platform::Brush& brush) { pointerBrush = brush; }

void HsiScreen::setUnits(bool feetOn, bool knotsOn, bool nauticalMilesOn) {
    feet = feetOn;
    knots = knotsOn;
    nauticalMiles = nauticalMilesOn;
}

void HsiScreen::update(SentenceCode) {}

}  // namespace marvenna
