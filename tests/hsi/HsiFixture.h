#pragma once
// The HSI under test: the palette, a created HsiScreen and a bare map screen, reached by
// the program's screen record as at run time; helpers to read the 240 x 240 image.

#include <QApplication>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "gps/UpdateFanOut.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "platform/widgets/Shell.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {

namespace hsiids = resources::hsiscreen;

// Colour references of the drawing (0x00BBGGRR).
inline constexpr platform::ColourRef Red = 0x0000FF;
inline constexpr platform::ColourRef Green = 0x00FF00;
inline constexpr platform::ColourRef Blue = 0xFF0000;
inline constexpr platform::ColourRef Black = 0x000000;
inline constexpr platform::ColourRef White = 0xFFFFFF;

// A region of the image, both ends included [px].
struct Region {
    int x0, y0, x1, y1;
};

inline int CountOf(const platform::Surface& s, platform::ColourRef colour, Region r) {
    int n = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            if (s.pixel(x, y) == colour) ++n;
    return n;
}

// A point at screen angle `degrees` (clockwise from up) and `radius` from the image centre,
// with the exact pi (the drawing's own factor differs in the seventh digit).
struct Spot {
    double x, y;
};
inline Spot At(double degrees, double radius) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {120.0 + radius * std::sin(a), 120.0 - radius * std::cos(a)};
}

// The square of side 2·half + 1 around a spot.
inline Region Around(Spot s, int half) {
    const int x = static_cast<int>(std::lround(s.x));
    const int y = static_cast<int>(std::lround(s.y));
    return {x - half, y - half, x + half, y + half};
}

// The mean position of the pixels of `colour` within `minRadius`..`maxRadius` of the centre.
struct Centroid {
    double x = 0, y = 0;
    int count = 0;
};
inline Centroid CentroidOf(const platform::Surface& s, platform::ColourRef colour,
                           double minRadius, double maxRadius) {
    Centroid c;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const double r = std::hypot(x + 0.5 - 120.0, y + 0.5 - 120.0);
            if (r < minRadius || r > maxRadius || s.pixel(x, y) != colour) continue;
            c.x += x;
            c.y += y;
            ++c.count;
        }
    if (c.count > 0) {
        c.x /= c.count;
        c.y /= c.count;
    }
    return c;
}

inline void Settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

class HsiTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitDegToRad();
        palette.create();
        hsi = std::make_unique<HsiScreen>();
        hsi->create();
        map = std::make_unique<MapScreen>();
        map->create();
        RegisterScreen(ScreenId::Hsi, screens.hsi, hsi.get());
        RegisterScreen(ScreenId::Map, screens.map, map.get());
    }
    void TearDown() override {
        ClearScreens();
        hsi.reset();
        map.reset();
        ScreenTest::TearDown();
    }

    // Shows the HSI as the main menu's "HSI" button does, and lets it paint.
    void showHsi() {
        hsi->show();
        Settle();
    }

    // A GGA with a fix: satellites in use and moving.
    void moving(int32_t speedKmh = 50, int32_t course = 0) {
        navState.satsInUse = 7;
        navState.speedKmh = speedKmh;
        navState.courseOverGround = course;
    }

    void gga() { hsi->update(SentenceCode::Gga); }

    std::u16string text(int id) const { return hsi->getText(id); }
    const platform::Surface& image() const { return hsi->image(); }

    std::unique_ptr<HsiScreen> hsi;
    std::unique_ptr<MapScreen> map;
};

}  // namespace marvenna::testing
