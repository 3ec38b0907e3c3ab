// The scale bar's distance and length: the round distance chosen for views at the equator,
// at 48 and 60 degrees north, close in and across a continent, in each display unit, and
// its length checked against the projection with the program's own great-circle distance.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "map/ScaleBar.h"

namespace marvenna::map {
namespace {

// Oracle for the expected lengths: a degree of longitude at colatitude C spans
// 6 370 972 m x pi / 180 x sin(C), 111 195 m at the equator (the radius of the program's
// great-circle distance).
constexpr double DegreeAtEquator = 111195.0;  // [m]

// A view of `degPerPx` degrees a pixel in both axes whose area row 120 lies at `latitude`.
MapView ViewAt(double latitude, double degPerPx) {
    MapView v;
    v.degPerScreenX = v.degPerScreenY = degPerPx;
    v.viewTop = 90.0 - latitude - 120 * degPerPx;
    v.viewBottom = v.viewTop + 240 * degPerPx;
    v.viewLeft = -10.0 + 120 * degPerPx;
    v.viewRight = v.viewLeft - 240 * degPerPx;
    return v;
}

struct Row {
    const char* legend;
    double latitude;
    double degPerPx;
    ScaleUnits units;
    const char16_t* label;
    int lengthPx;  // expected, from the oracle above
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.legend;
}

class ScaleBarTable : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override { InitDegToRad(); }
};

constexpr ScaleUnits Metric{};
constexpr ScaleUnits Nautical{true, false};
constexpr ScaleUnits Feet{false, true};
constexpr ScaleUnits NauticalFeet{true, true};

const Row kRows[] = {
    // 463.3 m a pixel: 100 px are 46.3 km, so 20 km in 43 px
    {"equator, 1/240 deg, km", 0.0, 1.0 / 240, Metric, u"20 km", 43},
    // 46.3 km are 25 NM: 20 NM (37 040 m) in 80 px
    {"equator, 1/240 deg, NM", 0.0, 1.0 / 240, Nautical, u"20 NM", 80},
    // half the metres a pixel at 60 degrees: 20 km in 86 px
    {"60 N, 1/240 deg, km", 60.0, 1.0 / 240, Metric, u"20 km", 86},
    // 3.08 m a pixel at 48.3 N: 200 m in 65 px
    {"48.3 N close in, m", 48.3, 1.0 / 24000, Metric, u"200 m", 65},
    // the same in feet: 1000 ft (304.8 m) in 99 px, also when the long unit is NM
    {"48.3 N close in, ft", 48.3, 1.0 / 24000, Feet, u"1000 ft", 99},
    {"48.3 N close in, ft and NM", 48.3, 1.0 / 24000, NauticalFeet, u"1000 ft", 99},
    // 111 km a pixel: 10 000 km in about 90 px, 5000 NM (9260 km) in about 83 (the sphere
    // makes them a little longer than the pixel scale says)
    {"equator, a degree a pixel, km", 0.0, 1.0, Metric, u"10000 km", 90},
    {"equator, a degree a pixel, NM", 0.0, 1.0, Nautical, u"5000 NM", 83},
};

TEST_P(ScaleBarTable, ARoundDistanceWhoseLengthAgreesWithTheProjection) {
    const Row& row = GetParam();
    const MapView view = ViewAt(row.latitude, row.degPerPx);
    constexpr int Left = 6, BarRow = 120;
    const std::optional<ScaleBar> bar = ChooseScaleBar(view, BarRow, Left, row.units);
    ASSERT_TRUE(bar.has_value());
    EXPECT_EQ(bar->label, row.label);
    EXPECT_NEAR(bar->lengthPx, row.lengthPx, 1);
    EXPECT_GE(bar->lengthPx, ScaleBarMinPx);
    EXPECT_LE(bar->lengthPx, ScaleBarMaxPx + 1);
    // The two ends as the projection places them, measured as navigation measures.
    const GeoPoint from = AreaToGeo(view, Left, BarRow);
    const GeoPoint to = AreaToGeo(view, Left + bar->lengthPx, BarRow);
    const double measured = GreatCircleFrom(from.colat, from.west).distanceTo(to.colat, to.west);
    EXPECT_NEAR(measured / bar->metres, 1.0, 0.05) << measured << " m";
    EXPECT_NEAR(measured / bar->metres, 1.0, 0.01) << "within a pixel's worth or so";
}

INSTANTIATE_TEST_SUITE_P(Views, ScaleBarTable, ::testing::ValuesIn(kRows));

TEST(ScaleBar, ViewsWithoutAUsableScaleGetNone) {
    InitDegToRad();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MapView zero;
    MapView notANumber = ViewAt(48, 1.0 / 240);
    notANumber.degPerScreenX = nan;
    MapView mirrored = ViewAt(48, 1.0 / 240);
    mirrored.degPerScreenX = -mirrored.degPerScreenX;
    MapView pole = ViewAt(48, 1.0 / 240);
    pole.viewTop = 0.0;  // row 0 is the north pole
    const struct {
        const char* legend;
        MapView view;
        int row;
    } cases[] = {
        {"zero view", zero, 120},
        {"not a number", notANumber, 120},
        {"mirrored", mirrored, 120},
        {"the pole's row", pole, 0},
        {"more than half the globe", ViewAt(0, 10.0), 120},
        {"a metre takes thousands of pixels", ViewAt(48, 1e-9), 120},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ChooseScaleBar(c.view, c.row, 6, Metric).has_value()) << c.legend;
    }
}

TEST(ScaleBar, TheSphereDistanceMatchesNavigationsOwn) {
    InitDegToRad();
    // A degree along the equator, and Munich to Hamburg (about 612 km).
    EXPECT_NEAR(SphereDistance({90, 0}, {90, 1}), DegreeAtEquator, 1.0);
    const GeoPoint munich{90 - 48.1372, -11.5756}, hamburg{90 - 53.5511, -9.9937};
    EXPECT_NEAR(SphereDistance(munich, hamburg),
                GreatCircleFrom(munich.colat, munich.west).distanceTo(hamburg.colat, hamburg.west),
                1.0);
}

}  // namespace
}  // namespace marvenna::map
