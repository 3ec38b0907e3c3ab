// The coordinate formats a user may choose: hand-computed display texts, GeographicLib's own
// GeoConvert as the oracle of the grid formats (zone edges, the Norway and Svalbard zones, the
// poles' UPS, the southern hemisphere), round trips, and what typed texts are taken.

#include "core/CoordinateFormats.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Coordinates.h"
#include "tests/core/GeoConvertOracle.h"

namespace marvenna {
namespace {

// The functions under test take the colatitude, 0 at the north pole and 180 at the south pole:
// 48.1173 N becomes 41.8827.
constexpr double Colat(double lat) {
    return 90.0 - lat;
}
// They also count longitude positive to the west, so 11.5 E is passed as -11.5. The tables here
// keep the usual north and east positive signs and convert at the call.
constexpr double West(double lon) {
    return -lon;
}

// The degree sign of the display texts is byte 0xB0.
std::string Deg(std::string text) {
    // The search starts anew after each replacement and ends because the byte put in is no '~'.
    for (size_t p = text.find('~'); p != std::string::npos; p = text.find('~')) text[p] = '\xB0';
    return text;
}

// One position and the two texts it must show. For the grid formats northSouth holds the northing,
// and eastWest the zone, band and easting.
struct ShownCase {
    const char* legend;
    double lat, lon;
    CoordinateFormat format;
    const char* northSouth;  // '~' stands for the degree sign
    const char* eastWest;
};

// The grid rows can be checked against each other: the MGRS digits are the UTM metres within a 100
// km square, so easting 687302 and northing 5332401 become 87302 and 32401. At 159 W, the middle
// of zone 4, the easting is 500000 and its MGRS digits are 00000; they must keep their zeros, as
// must the zone, 04.
TEST(CoordinateFormats, ShowEachFormatAsAPersonReadsIt) {
    // Expected texts worked out by hand: 48.1173 N = 48 deg 7.038 min = 48 deg 7 min 2.28 s;
    // 11.516666... E = 11 deg 31.000 min. Grid values from GeoConvert -u / -m -p 0.
    const ShownCase cases[] = {
        {"DMS is the display form", 48.1173, 11.5166666667, CoordinateFormat::Dms, "48~ 7' 2\" N",
         "11~ 31' 0\" E"},
        {"DM, thousandths of a minute", 48.1173, 11.5166666667, CoordinateFormat::DecimalMinutes,
         "48~ 7.038' N", "11~ 31.000' E"},
        {"D, five decimals", 48.1173, 11.5166666667, CoordinateFormat::DecimalDegrees,
         "48.11730~ N", "11.51666~ E"},
        {"DM south and west", -33.5, -70.25, CoordinateFormat::DecimalMinutes, "33~ 30.000' S",
         "70~ 15.000' W"},
        {"D truncates, never rounds", 0.999999, 0.0, CoordinateFormat::DecimalDegrees, "0.99999~ N",
         "0.00000~ W"},
        {"UTM, zone and band with the easting", 48.1173, 11.5167, CoordinateFormat::Utm,
         "5332401mN", "32U 687302mE"},
        {"UTM of the southern hemisphere", -33.9, 18.4, CoordinateFormat::Utm, "6245888mN",
         "34H 259583mE"},
        {"UPS north of 84 N", 89.9, 10.0, CoordinateFormat::Utm, "1989066mN", "Z 2001928mE"},
        {"MGRS, square and digits", 48.1173, 11.5167, CoordinateFormat::Mgrs, "32401",
         "32U PU 87302"},
        {"MGRS with a zone below 10", 20.0, -159.0, CoordinateFormat::Mgrs, "11481",
         "04Q EH 00000"},
        {"MGRS south of 80 S", -85.0, 10.0, CoordinateFormat::Mgrs, "47018", "B AT 96454"},
    };
    // EXPECT, not ASSERT, so one wrong format does not hide the others; the legend tells which row
    // failed.
    for (const ShownCase& c : cases) {
        const PositionTexts t = FormatPosition(Colat(c.lat), West(c.lon), c.format);
        EXPECT_EQ(t.northSouth, Deg(c.northSouth)) << c.legend;
        EXPECT_EQ(t.eastWest, Deg(c.eastWest)) << c.legend;
    }
    // The one-line form changes its order with the format: grid references put the zone and
    // easting first, degrees put the latitude first.
    EXPECT_EQ(FormatPositionLine(Colat(48.1173), West(11.5167), CoordinateFormat::Utm),
              "32U 687302mE 5332401mN");
    EXPECT_EQ(FormatPositionLine(Colat(48.1173), West(11.5167), CoordinateFormat::Mgrs),
              "32U PU 87302 32401");
    EXPECT_EQ(
        FormatPositionLine(Colat(48.1173), West(11.5166666667), CoordinateFormat::DecimalMinutes),
        Deg("48~ 7.038' N 11~ 31.000' E"));
}

// Holds the Dms format to the text of FormatDmsLat and FormatDmsLon, character by character, over
// the whole globe. A change to either side alone fails here.
TEST(CoordinateFormats, DmsIsExactlyTheDisplayForm) {
    // The fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> colat(0.0, 180.0), west(-180.0, 180.0);
    for (int i = 0; i < 2000; ++i) {
        const double c = colat(random), w = west(random);
        char lat[DmsTextRoom], lon[DmsTextRoom];
        const PositionTexts t = FormatPosition(c, w, CoordinateFormat::Dms);
        ASSERT_EQ(t.northSouth, FormatDmsLat(c, lat, sizeof lat)) << c;
        ASSERT_EQ(t.eastWest, FormatDmsLon(w, lon, sizeof lon)) << w;
    }
}

// A position that is not finite must give dashes instead of a number or a crash. Each line looks
// at the text of the axis that was spoilt, and the one-line form must show a single "---", not one
// for each axis.
TEST(CoordinateFormats, PositionsNoGridCanHoldShowDashes) {
    for (CoordinateFormat f :
         {CoordinateFormat::Utm, CoordinateFormat::Mgrs, CoordinateFormat::DecimalDegrees,
          CoordinateFormat::DecimalMinutes}) {
        EXPECT_EQ(FormatPosition(NAN, 0.0, f).northSouth, "---");
        EXPECT_EQ(FormatPosition(0.0, INFINITY, f).eastWest, "---");
        EXPECT_EQ(FormatPositionLine(NAN, 0.0, f), "---");
    }
    // A finite value can be impossible too: colatitude -5 would be latitude 95.
    EXPECT_EQ(FormatPosition(-5.0, 0.0, CoordinateFormat::Utm).northSouth, "---");  // 95 N
}

TEST(CoordinateFormats, SettingNames) {
    EXPECT_EQ(CoordinateFormatFromSetting("DMS"), CoordinateFormat::Dms);
    // Case and surrounding blanks do not matter in a setting.
    EXPECT_EQ(CoordinateFormatFromSetting(" dm "), CoordinateFormat::DecimalMinutes);
    EXPECT_EQ(CoordinateFormatFromSetting("D"), CoordinateFormat::DecimalDegrees);
    EXPECT_EQ(CoordinateFormatFromSetting("utm"), CoordinateFormat::Utm);
    EXPECT_EQ(CoordinateFormatFromSetting("MGRS"), CoordinateFormat::Mgrs);
    // Neither a part of a name nor a name with more behind it is taken.
    for (const char* bad : {"", "DD", "UTMS", "MGR", "1"})
        EXPECT_FALSE(CoordinateFormatFromSetting(bad).has_value()) << bad;
    // What is written as a setting must read back as the same format, so a name changed on one
    // side only fails here.
    for (CoordinateFormat f :
         {CoordinateFormat::Dms, CoordinateFormat::DecimalMinutes, CoordinateFormat::DecimalDegrees,
          CoordinateFormat::Utm, CoordinateFormat::Mgrs})
        EXPECT_EQ(CoordinateFormatFromSetting(CoordinateFormatSetting(f)), f);
}

// ---- GeoConvert as the oracle ----

// The points: zone edges, the Norway (32V) and Svalbard (31X..37X) exceptions, the band edges
// at the equator, 72 N, 84 N and 80 S, the poles (UPS), the antimeridian, both hemispheres.
using Point = test::OraclePoint;
// Many points come in pairs on either side of an edge: 5.9999999 and 6.0 E fall in zones 31 and
// 32, 83.999 N is still UTM while 84.0 N is UPS, and at 56.5 N the longitude 3.5 E belongs to zone
// 32 although 2.9999 E is in zone 31. The tests pair a point with the output line of the same
// index, so a new point needs no other change.
const Point OraclePoints[] = {
    {48.1173, 11.5167},
    {-33.9, 18.4},
    {0.0, 0.0},
    {-0.000001, 0.0},
    {0.5, 5.9999999},
    {0.5, 6.0},
    {47.0, -0.0000001},
    {56.5, 3.5},
    {56.5, 2.9999},
    {63.9, 3.1},
    {72.0, 8.9},
    {78.0, 15.0},
    {78.0, 9.0},
    {80.0, 32.9},
    {83.999, 21.0},
    {84.0, 21.0},
    {84.5, 0.0},
    {89.9, 10.0},
    {90.0, 0.0},
    {-79.999, -60.0},
    {-80.0, -60.0},
    {-80.5, 179.0},
    {-89.9, -60.0},
    {-90.0, 0.0},
    {12.3456789, 179.9999},
    {-12.3, -179.9999},
    {-45.87654, 170.5},
    {64.1, -21.9},
    {-54.8, -68.3},
    {35.6895, 139.6917},
};

// Runs the tool over all the points; the callers expect one line for each, in the same order.
std::vector<std::string> GeoConvert(const char* args) {
    return test::GeoConvert(args, OraclePoints);
}

using test::HaveGeoConvert;

// Takes both texts apart and compares zone, hemisphere and whole metres as values, because the two
// write them differently: GeoConvert gives n or s for the hemisphere where the display gives the
// band letter.
TEST(CoordinateFormatsOracle, UtmAndUpsAgreeWithGeoConvert) {
    if (!HaveGeoConvert())
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    const std::vector<std::string> lines = GeoConvert("-u");
    // Must stop the test when it fails, since the loop below uses the line's index for
    // OraclePoints.
    ASSERT_EQ(lines.size(), std::size(OraclePoints));
    for (size_t i = 0; i < lines.size(); ++i) {
        const Point& p = OraclePoints[i];
        // GeoConvert: "32n 687302 5332401" or, for UPS, "n 2001928 1989066".
        std::istringstream oracle(lines[i]);
        std::string zone;
        long long easting = 0, northing = 0;
        oracle >> zone >> easting >> northing;
        const bool north = zone.back() == 'n';
        // Leaves the zone number, or nothing for UPS, which has no zones.
        zone.pop_back();
        const PositionTexts t = FormatPosition(Colat(p.lat), West(p.lon), CoordinateFormat::Utm);
        // Easting first, so the text reads like the oracle's: "32U 687302mE 5332401mN".
        std::istringstream ours(t.eastWest + " " + t.northSouth);
        std::string zoneBand;
        long long ourEasting = 0, ourNorthing = 0;
        ours >> zoneBand >> ourEasting;
        // Reading the easting stops at its unit. ignore(2) drops "mE", and the next read skips the
        // blank before the northing.
        ours.ignore(2) >> ourNorthing;
        const char band = zoneBand.back();
        zoneBand.pop_back();
        SCOPED_TRACE(lines[i] + " vs " + t.eastWest + " " + t.northSouth);
        // No zone counts as 0 on both sides. Comparing numbers also makes a leading zero of no
        // account.
        EXPECT_EQ(zoneBand.empty() ? 0 : std::stoi(zoneBand), zone.empty() ? 0 : std::stoi(zone));
        // UTM bands run from C to X with N the first one north of the equator. Without a zone the
        // letter is a UPS one: Y and Z are the north, A and B the south.
        EXPECT_EQ(zoneBand.empty() ? (band == 'Y' || band == 'Z') : band >= 'N', north);
        EXPECT_EQ(ourEasting, easting);
        EXPECT_EQ(ourNorthing, northing);
    }
}

TEST(CoordinateFormatsOracle, MgrsAgreesWithGeoConvert) {
    if (!HaveGeoConvert())
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    // Precision 0 asks for whole metres, five digits an axis, as the display has them.
    const std::vector<std::string> lines = GeoConvert("-m -p 0");
    ASSERT_EQ(lines.size(), std::size(OraclePoints));
    for (size_t i = 0; i < lines.size(); ++i) {
        const Point& p = OraclePoints[i];
        std::string ours = FormatPositionLine(Colat(p.lat), West(p.lon), CoordinateFormat::Mgrs);
        // GeoConvert writes the reference in one piece, so "32U PU 87302 32401" is compared as
        // 32UPU8730232401.
        std::erase(ours, ' ');
        EXPECT_EQ(ours, lines[i]) << p.lat << ' ' << p.lon;
    }
}

// Checks the reading direction: the oracle's own references go back through GeoConvert and through
// ParsePositionTexts, and both must name the same point.
TEST(CoordinateFormatsOracle, TypedGridReferencesAgreeWithGeoConvert) {
    if (!HaveGeoConvert())
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    // GeoConvert reads MGRS back to the centre of its square: so do we.
    const std::vector<std::string> mgrs = GeoConvert("-m -p 0");
    ASSERT_EQ(mgrs.size(), std::size(OraclePoints));
    for (const std::string& reference : mgrs) {
        // Starts one GeoConvert for each reference. -g asks for latitude and longitude, and -p 6
        // for digits finer than the 2e-6 degrees allowed below.
        const std::string command = "echo " + reference + " | GeoConvert -g -p 6";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        double lat = 0, lon = 0;
        ASSERT_EQ(std::fscanf(out, "%lf %lf", &lat, &lon), 2) << reference;
        pclose(out);
        // The whole reference stands in the second field and the first is empty, as when a user
        // types it in one piece.
        const std::optional<TypedPosition> typed =
            ParsePositionTexts("", reference, CoordinateFormat::Mgrs);
        ASSERT_TRUE(typed.has_value()) << reference;
        // 2e-6 degrees of latitude is about 0.2 m. The corner of a 1 m square lies half a metre
        // from its centre on each axis, so reading the corner instead would fail.
        EXPECT_NEAR(90.0 - typed->colat, lat, 2e-6) << reference;
        // Longitudes on either side of the antimeridian differ by nearly 360 degrees though the
        // points are close: a difference of 359.999999 counts as 0.000001.
        double ourLon = -typed->west, d = std::fabs(ourLon - lon);
        EXPECT_LT(std::min(d, 360.0 - d), 2e-6) << reference;
    }
}

// ---- Round trips and typed texts ----

double MetresBetween(double colatA, double westA, double colatB, double westB) {
    // A haversine of our own, not the program's great-circle routine, for the tolerance.
    const double r = 6371000.0, k = M_PI / 180.0;
    const double la = (90.0 - colatA) * k, lb = (90.0 - colatB) * k;
    // Needs no wrapping at the antimeridian: a whole turn more adds half a turn inside the sine,
    // and its square stays the same.
    const double dl = (westB - westA) * k;
    const double h = std::pow(std::sin((lb - la) / 2), 2) +
                     std::cos(la) * std::cos(lb) * std::pow(std::sin(dl / 2), 2);
    // Rounding can lift the root just above 1 for opposite points, where asin would give NaN; min
    // keeps it in range.
    return 2 * r * std::asin(std::min(1.0, std::sqrt(h)));
}

// Shows a random position, reads the shown texts back and measures how far the point moved. It
// fails when a text cannot be read by its own format or loses more than its last digit.
TEST(CoordinateFormats, WhatIsShownReadsBackWithinTheTextsResolution) {
    struct Resolution {
        CoordinateFormat format;
        double metres;  // the worst a truncated or rounded last digit can move a point
    };
    // A degree is about 111195 m on the sphere used, so 1e-5 degrees is 1.11 m, and 1.57 m across
    // both axes at the equator, where the steps of longitude are longest. In the same way 0.001'
    // gives 2.62 m and one second 43.7 m. Half a metre on both axes is 0.71 m. The limits lie just
    // above these values.
    const Resolution formats[] = {
        {CoordinateFormat::DecimalMinutes, 2.7},  // 0.001' in both axes
        {CoordinateFormat::DecimalDegrees, 1.6},  // 1e-5 deg in both axes
        {CoordinateFormat::Dms, 43.8},            // a whole second in both axes
        {CoordinateFormat::Utm, 0.8},             // half a metre in both axes
        {CoordinateFormat::Mgrs, 0.8},            // the centre of a 1 m square
    };
    std::mt19937 random(11);
    // Stays a little off the poles and the antimeridian but still covers UPS, which begins at
    // colatitudes below 6 and above 170.
    std::uniform_real_distribution<double> colat(0.5, 179.5), west(-179.9, 179.9);
    for (const Resolution& r : formats) {
        for (int i = 0; i < 3000; ++i) {
            const double c = colat(random), w = west(random);
            const PositionTexts t = FormatPosition(c, w, r.format);
            const std::optional<TypedPosition> back =
                ParsePositionTexts(t.northSouth, t.eastWest, r.format);
            // Stops at the first failure and prints the texts, which are enough to repeat the case
            // by hand.
            ASSERT_TRUE(back.has_value())
                << CoordinateFormatSetting(r.format) << ": " << t.northSouth << " | " << t.eastWest;
            ASSERT_LT(MetresBetween(c, w, back->colat, back->west), r.metres)
                << CoordinateFormatSetting(r.format) << ": " << t.northSouth << " | " << t.eastWest;
        }
    }
}

// One pair of typed fields and what should come of it. The lat and lon of a refused row are not
// looked at.
struct TypedCase {
    const char* legend;
    CoordinateFormat format;
    const char* northSouth;
    const char* eastWest;
    bool taken;
    double lat, lon;  // when taken
};

TEST(CoordinateFormats, TypedTexts) {
    using F = CoordinateFormat;
    // The rows taken come to the degrees beside them: 48 7 2.28 is 48 + 7/60 + 2.28/3600 =
    // 48.1173. An odd count of MGRS digits, such as 87302 with 3240, is refused because it cannot
    // be split evenly between easting and northing.
    const TypedCase cases[] = {
        {"DM as shown", F::DecimalMinutes, "48~ 7.038' N", "11~ 31.000' E", true, 48.1173,
         11.5166667},
        {"DM with blanks only", F::DecimalMinutes, "48 7.038 N", "11 31 E", true, 48.1173,
         11.5166667},
        {"letter first, lower case", F::DecimalMinutes, "s 33 30", "w 70 15.5", true, -33.5,
         -70.2583333},
        {"a sign instead of the letter", F::DecimalDegrees, "-33.5", "+70.25", true, -33.5, 70.25},
        {"decimal degrees in the DM format", F::DecimalMinutes, "48.1173", "11.5", true, 48.1173,
         11.5},
        {"degrees, minutes, seconds", F::Dms, "48 7 2.28 N", "11 31 0 E", true, 48.1173,
         11.5166667},
        {"minutes of 60 are no minutes", F::DecimalMinutes, "48 60 N", "11 0 E", false, 0, 0},
        {"decimals only in the last part", F::DecimalMinutes, "48.5 7 N", "11 0 E", false, 0, 0},
        {"the other axis' letter", F::DecimalDegrees, "48 E", "11 E", false, 0, 0},
        {"beyond the pole", F::DecimalDegrees, "90.5 N", "11 E", false, 0, 0},
        {"beyond the antimeridian", F::DecimalDegrees, "48 N", "180.5 W", false, 0, 0},
        {"a comma is no decimal point", F::DecimalDegrees, "48,5 N", "11 E", false, 0, 0},
        {"the field's own caption", F::DecimalDegrees, "Latitude", "Longitude", false, 0, 0},
        {"empty", F::DecimalDegrees, "", "", false, 0, 0},
        {"UTM as shown", F::Utm, "5332401mN", "32U 687302mE", true, 48.1173, 11.5167},
        {"UTM typed in one field", F::Utm, "", "32u 687302 5332401", true, 48.1173, 11.5167},
        {"UTM zone and band apart", F::Utm, "5332401", "32 U 687302", true, 48.1173, 11.5167},
        {"UTM south by its band", F::Utm, "6245888mN", "34H 259583mE", true, -33.9, 18.4},
        {"UPS by its band", F::Utm, "1989066", "Z 2001928", true, 89.9, 10.0},
        {"UTM zone 61", F::Utm, "5332401", "61U 687302", false, 0, 0},
        {"UTM band I", F::Utm, "5332401", "32I 687302", false, 0, 0},
        {"UTM without a band", F::Utm, "5332401", "32 687302", false, 0, 0},
        {"UTM easting off the zone", F::Utm, "5332401", "32U 9687302", false, 0, 0},
        {"MGRS as shown", F::Mgrs, "32401", "32U PU 87302", true, 48.1173, 11.5167},
        {"MGRS in one piece", F::Mgrs, "", "32upu8730232401", true, 48.1173, 11.5167},
        {"MGRS of odd digits", F::Mgrs, "3240", "32U PU 87302", false, 0, 0},
        {"MGRS square of another zone", F::Mgrs, "32401", "32U ZZ 87302", false, 0, 0},
        {"MGRS grid zone alone", F::Mgrs, "", "32U", false, 0, 0},
    };
    for (const TypedCase& c : cases) {
        const std::optional<TypedPosition> p =
            ParsePositionTexts(Deg(c.northSouth), Deg(c.eastWest), c.format);
        // Checks both ways, so a text wrongly taken fails as well as one wrongly refused.
        ASSERT_EQ(p.has_value(), c.taken) << c.legend;
        // A refused text has no position to measure.
        if (!p)
            continue;
        // UTM and MGRS texts hold whole metres; the degrees above are the points they name.
        EXPECT_LT(MetresBetween(p->colat, p->west, Colat(c.lat), West(c.lon)), 2.0) << c.legend;
    }
}

}  // namespace
}  // namespace marvenna
