// Damaged but readable receiver fields reach the HSI as any 32-bit value: a course of
// 2147483647, an altitude of -99999999999 (read like atoi: wrapped modulo 2^32), an azimuth of
// -2147483648. The drawing and the readouts take them without overflow (the sanitizer build
// aborts on one) and draw what the value means modulo 360.

#include <climits>
#include <cstdint>
#include <string>

#include "core/SentenceParser.h"
#include "hsi/HsiRenderer.h"
#include "tests/hsi/HsiFixture.h"

namespace marvenna::testing {
namespace {

using platform::Surface;

int DifferingPixels(const Surface& a, const Surface& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

class HsiDamagedInputTest : public HsiTest {
  protected:
    // Every part of the instrument on: bearing pointer, OBS arrow, glide slope.
    void everythingOn() {
        showHsi();
        hsi->setBearingActive(true);
        hsi->setObs(true, 5);
        hsi->setGlideSlope(true, 3);
    }
    void parse(const char* sentence) {
        std::string line = sentence;
        ParseSentence(line.data());
    }
};

TEST_F(HsiDamagedInputTest, ACourseOfIntMaxDrawsTheCourseItMeansModulo360) {
    everythingOn();
    navState.satsInUse = 7;
    parse("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,2147483647,230394,003.1,W*6A\r\n");
    ASSERT_EQ(navState.courseOverGround, INT32_MAX);
    navState.targetCourse = 40;
    navState.targetDistance = 5000;
    gga();
    EXPECT_EQ(text(hsiids::TrueCourseValue), u"2147483647") << "the readout shows the field";
    const Surface damaged(image().image());  // a copy

    navState.courseOverGround = INT32_MAX % 360;  // 127
    gga();
    EXPECT_EQ(DifferingPixels(damaged, image()), 0);
}

TEST_F(HsiDamagedInputTest, AnAltitudeBeyond32BitsDrawsTheGlideSlopeAndTheFeetSaturate) {
    everythingOn();
    navState.satsInUse = 7;
    navState.speedKmh = 50;
    parse("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-99999999999,M,0,M,,*47\r\n");
    // atoi's wrap: -99999999999 + 24 * 2^32.
    ASSERT_EQ(navState.altitude, -1215752191);
    navState.targetAltitude = INT32_MAX;  // from a damaged positions file
    navState.targetDistance = 1000;
    gga();
    EXPECT_EQ(text(hsiids::AltitudeValue), u"-1215752191");
    // Far below the slope: the marker stops at full scale, 40 px up, in red.
    EXPECT_GT(CountOf(image(), Red, {184, 76, 193, 84}), 40);

    hsi->setUnits(true, false, false);
    navState.altitude = INT32_MIN;
    gga();
    EXPECT_EQ(text(hsiids::AltitudeValue), u"-2147483648") << "feet beyond 32 bits saturate";
}

TEST_F(HsiDamagedInputTest, AnAzimuthOfIntMinIsTheDirectionItMeans) {
    showHsi();
    Tap(*hsi, 200, 100);  // the satellite view
    Settle();
    ASSERT_FALSE(hsi->instrumentView);
    navState.satsInUse = 3;
    navState.speedKmh = 50;
    navState.courseOverGround = INT32_MAX;  // track-up: azimuth - course
    parse("$GPGSV,1,1,03,07,45,-2147483648,40,08,45,-128,40,09,-2147483648,90,40*75\r\n");
    ASSERT_EQ(navState.satellites[0].azimuth, INT32_MIN);
    ASSERT_EQ(navState.satellites[2].elevation, INT32_MIN);
    gga();
    // -2147483648 is -128 modulo 360, like the second satellite's azimuth.
    EXPECT_EQ(navState.satellites[0].skyX, navState.satellites[1].skyX);
    EXPECT_EQ(navState.satellites[0].skyY, navState.satellites[1].skyY);
    // An elevation of -2147483648 lies millions of pixels out: off the image, but defined.
    EXPECT_LT(navState.satellites[2].skyY, -1000000);
    EXPECT_GE(navState.satellites[2].skyY, -(1 << 24));
}

struct ExtremeCase {
    const char* legend;
    hsi::InstrumentInputs damaged;
    hsi::InstrumentInputs meant;  // the same modulo 360
    int tolerance;                // pixels that rounding may move
};

TEST(HsiExtremes, EveryAngleInputAtTheEndsOfItsRangeDrawsTheAngleItMeans) {
    InitDegToRad();
    const hsi::PointerOutline outline = hsi::BuildPointerOutline();
    hsi::InstrumentInputs base;
    base.look.background = {White};
    base.look.thinPen = {Black, 1};
    base.look.thickPen = {Black, 2};
    base.look.drawText = Black;
    base.look.drawBack = White;
    base.look.onCentre = {Green};
    base.look.offCentre = {Red};
    base.look.centreLine = {Green, 1};
    base.look.usedSatellite = {Red};
    base.look.font = {"Tahoma", 18, true};
    base.pointerBrush = {Blue};
    base.pointerOutline = &outline;
    base.bearingActive = true;
    base.obsActive = true;
    base.glideSlopeActive = true;
    base.targetDistance = 1000;
    auto with = [&](auto change) {
        hsi::InstrumentInputs in = base;
        change(in);
        return in;
    };
    const std::vector<ExtremeCase> cases = {
        {"course INT_MAX", with([](auto& in) { in.course = INT32_MAX; }),
         with([](auto& in) { in.course = INT32_MAX % 360; }), 0},
        {"course INT_MIN", with([](auto& in) { in.course = INT32_MIN; }),
         with([](auto& in) { in.course = INT32_MIN % 360 + 360; }), 30},
        {"bearing INT_MIN against course 1", with([](auto& in) {
             in.bearing = INT32_MIN;
             in.course = 1;
         }),
         with([](auto& in) {
             in.bearing = INT32_MIN % 360 + 360;
             in.course = 1;
         }),
         30},
        {"OBS course INT_MAX against bearing INT_MIN", with([](auto& in) {
             in.obsCourse = INT32_MAX;
             in.bearing = INT32_MIN;
         }),
         with([](auto& in) {
             in.obsCourse = INT32_MAX % 360;
             in.bearing = INT32_MIN % 360 + 360;
         }),
         30},
        {"altitude INT_MIN below a target at INT_MAX", with([](auto& in) {
             in.altitude = INT32_MIN;
             in.targetAltitude = INT32_MAX;
         }),
         with([](auto& in) {
             in.altitude = -1000000;
             in.targetAltitude = 0;
         }),
         0},
        {"altitude INT_MAX above a target at INT_MIN, glide slope INT_MIN", with([](auto& in) {
             in.altitude = INT32_MAX;
             in.targetAltitude = INT32_MIN;
             in.glideSlopeTenths = INT32_MIN;
         }),
         with([](auto& in) {
             in.altitude = 1000000;
             in.targetAltitude = 0;
         }),
         0},
    };
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.legend);
        Surface damaged(hsi::ImageSize, hsi::ImageSize);
        Surface meant(hsi::ImageSize, hsi::ImageSize);
        hsi::DrawInstrument(damaged, c.damaged);
        hsi::DrawInstrument(meant, c.meant);
        EXPECT_LE(DifferingPixels(damaged, meant), c.tolerance);
    }
    EXPECT_EQ(hsi::GlideSlopeDeviation(0, 0, 1000, INT32_MIN), INT32_MAX) << "saturates";
    // Straight down: -90 degrees (atan of the single-precision ratio falls a hair short).
    EXPECT_NEAR(hsi::GlideSlopeDeviation(INT32_MIN, INT32_MAX, 1, 30), -930, 1);
}

}  // namespace
}  // namespace marvenna::testing
