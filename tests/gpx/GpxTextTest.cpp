// Decimals, times and the exact colatitude <-> latitude conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "gpx/GpxText.h"

namespace marvenna::gpx {
namespace {

TEST(GpxText, DecimalsAreXsdDecimals) {
    for (const char* good : {"0", "-1", "+2.5", ".5", "5.", "-0.000"})
        EXPECT_TRUE(IsDecimal(good)) << good;
    for (const char* bad : {"", "-", ".", "1e5", "1.2.3", " 1", "0x10", "nan", "inf"})
        EXPECT_FALSE(IsDecimal(bad)) << bad;
}

TEST(GpxText, SubtractionIsExactDecimal) {
    struct Case {
        const char *a, *b, *difference;
    } cases[] = {
        {"90", "41.75", "48.25"},  // plain
        {"90", "90", "0"},         // zero, no sign
        {"90", "131.5", "-41.5"},  // southern hemisphere
        {"90", "-0.5", "90.5"},    // a colatitude below zero (damaged) stays exact
        {"0", "-12.000", "12"},    // needless zeros go
        {"90", "0.0000000000000000000001", "89.9999999999999999999999"},  // beyond a double
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubtractDecimals(c.a, c.b), c.difference) << c.a << " - " << c.b;
    EXPECT_EQ(SubtractDecimals("90", "1e3"), "");
}

TEST(GpxText, ColatitudeAndWestRoundTripEveryDouble) {
    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> colats(0.0, 180.0);
    std::uniform_real_distribution<double> wests(-180.0, 180.0);
    for (int i = 0; i < 20000; ++i) {
        // Small colatitudes have the finest steps, where 90 - colat rounds in doubles.
        const double colat = i % 3 == 0 ? colats(random) / 1e6 : colats(random);
        const double west = wests(random);
        const std::string lat = LatitudeText(colat);
        const std::string lon = LongitudeText(west);
        ASSERT_EQ(ColatOfLatitude(lat).value(), colat) << lat;
        ASSERT_EQ(WestOfLongitude(lon).value(), west) << lon;
    }
    // 0 E is the -0 the sentence reader makes of "E"; it keeps its sign.
    EXPECT_EQ(LongitudeText(-0.0), "0");
    EXPECT_TRUE(std::signbit(WestOfLongitude("0").value()));
    EXPECT_FALSE(std::signbit(WestOfLongitude("-0").value()));
    EXPECT_EQ(LatitudeText(41.75), "48.25");
    EXPECT_EQ(LatitudeText(std::nan("")), "");
}

TEST(GpxText, DateTimes) {
    EXPECT_EQ(ReadDateTime("1970-01-01T00:00:00Z").value(), 0.0);
    EXPECT_EQ(ReadDateTime("2024-06-14T10:14:00Z").value(), 1718360040.0);
    EXPECT_EQ(ReadDateTime("2024-06-14T12:14:00.5+02:00").value(), 1718360040.5);
    EXPECT_EQ(ReadDateTime("2024-06-14T10:14:00").value(), 1718360040.0);  // no zone: UTC
    for (const char* bad : {"", "2024-02-30T00:00:00Z", "2024-06-14 10:14:00Z",
                            "2024-06-14T10:14:00+2", "2024-06-14T10:14:00.Z"})
        EXPECT_FALSE(ReadDateTime(bad)) << bad;
    EXPECT_EQ(DateTimeText(2024, 6, 14, 36840.0, 2), "2024-06-14T10:14:00.00Z");
    EXPECT_EQ(DateTimeText(2024, 6, 14, 86399.999, 0), "2024-06-14T23:59:59Z");
}

}  // namespace
}  // namespace marvenna::gpx
