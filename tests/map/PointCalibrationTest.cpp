// The calibration by three or more points: the projection chosen for the points, the fit
// and its residuals, dropping a point, the refusals, and the .map it saves, read back by the
// .map reader beside the image.

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "map/ChartFiles.h"
#include "map/PointCalibration.h"
#include "tests/support/TempDir.h"

namespace marvenna::map {
namespace {

// A 2000 x 1500 UTM 32N sheet of 5 m a pixel, turned by 2 degrees.
Georeference Sheet() {
    const double turn = 2.0 * M_PI / 180, m = 5.0;
    AffineTransform f;
    // Each row gives the start, the step for x and the step for y, first for east and then for
    // north. With 5 m and 2 degrees, pixel (100, 0) lies 499.7 m east and 17.4 m north of the
    // corner. North falls as y grows, since image rows go down.
    f.a = {600000.0, m * std::cos(turn), m * std::sin(turn)};
    f.b = {5360000.0, m * std::sin(turn), -m * std::cos(turn)};
    std::string error;
    return *Georeference::Affine(f, *Projection::Utm(32, false), 2000, 1500, error);
}

// The positions come from the sheet itself, so a fit in the sheet's own projection should leave no
// residual. The size given to reset is the sheet's.
PointCalibration Taken(const Georeference& sheet, std::initializer_list<ImagePoint> pixels) {
    PointCalibration c;
    c.reset(2000, 1500);
    for (const ImagePoint& p : pixels) {
        GeoPoint g;
        sheet.toGeo(p, g);
        EXPECT_TRUE(c.add(p, g));
    }
    return c;
}

TEST(PointCalibration, EachProjectionChoiceFitsWithItsResiduals) {
    const Georeference sheet = Sheet();
    PointCalibration c = Taken(sheet, {{10, 20}, {1980, 40}, {1900, 1450}, {60, 1400}});
    struct Case {
        FitProjection choice;
        const char* projection;
        double maxResidual;  // [m]
    } cases[] = {
        {FitProjection::Utm, "UTM zone 32N", 0.001},
        // A cone through the sheet is nearly the same conformal plane.
        {FitProjection::Lambert, "Lambert Conformal Conic (parallels 48.", 0.5},
        {FitProjection::LatLon, "Latitude/Longitude", 10.0},
    };
    // The points stay in c while the projection changes, so the three fits differ in nothing else.
    // The sheet is affine in UTM zone 32 and fits within a millimetre; in latitude and longitude
    // it is slightly curved, hence the 10 m.
    for (const Case& k : cases) {
        c.setProjection(k.choice);
        const AffineFit fit = c.fit();
        ASSERT_TRUE(fit.georeference) << k.projection << ": " << fit.error;
        // rfind from position 0 can match only at the start, so this asks whether the description
        // begins with the text. The Lambert text stops after "48." to leave the decimals of the
        // parallels open.
        EXPECT_EQ(fit.georeference->projection().describe().rfind(k.projection, 0), 0u)
            << fit.georeference->projection().describe();
        ASSERT_EQ(fit.residuals.size(), 4u);
        for (double r : fit.residuals) EXPECT_LT(r, k.maxResidual) << k.projection;
    }
}

TEST(PointCalibration, AMisplacedPointIsSeenAndDropped) {
    const Georeference sheet = Sheet();
    PointCalibration c = Taken(sheet, {{10, 20}, {1980, 40}, {1900, 1450}, {60, 1400}});
    GeoPoint g;
    sheet.toGeo({1000, 750}, g);
    ASSERT_TRUE(c.add({1030, 750}, g));  // tapped 30 px (150 m) beside its place
    AffineFit fit = c.fit();
    ASSERT_TRUE(fit.georeference);
    const auto worst = std::max_element(fit.residuals.begin(), fit.residuals.end());
    // Index 4 is the fifth point, the one added last: residuals are in the order in which the
    // points were added.
    EXPECT_EQ(worst - fit.residuals.begin(), 4);
    // The wrong point draws the fit towards itself, so its residual is less than the full 150 m.
    // Near the middle of five points a least-squares fit would leave about four fifths, 120 m.
    EXPECT_GT(*worst, 90.0);
    ASSERT_TRUE(c.drop(4));
    // After the first drop only the indexes 0 to 3 exist, so the same index is now refused.
    EXPECT_FALSE(c.drop(4));
    fit = c.fit();
    for (double r : fit.residuals) EXPECT_LT(r, 0.001);
}

TEST(PointCalibration, TooFewOrCollinearOrPolarPointsAreRefused) {
    const Georeference sheet = Sheet();
    PointCalibration two = Taken(sheet, {{10, 20}, {1980, 40}});
    EXPECT_EQ(two.fit().error, "three or more points are needed");
    PointCalibration line = Taken(sheet, {{0, 0}, {100, 100}, {200, 200}});
    EXPECT_EQ(line.fit().error, "the points lie on one line in the image");
    PointCalibration polar;
    polar.reset(100, 100);
    // These points lie at 86 and 87 degrees north, beyond the 84 degrees at which UTM ends. The
    // same three points then fit with Lambert, so only the projection was at fault.
    polar.add({0, 0}, {3, 10});  // 87 N
    polar.add({100, 0}, {3, 9});
    polar.add({0, 100}, {4, 10});
    EXPECT_EQ(polar.fit().error, "no UTM zone this close to the pole");
    polar.setProjection(FitProjection::Lambert);
    EXPECT_TRUE(polar.fit().georeference);
    PointCalibration full;
    full.reset(10, 10);
    for (size_t i = 0; i < MaxCalibrationPoints; ++i)
        EXPECT_TRUE(full.add({double(i), double(i % 3)}, {40, -10}));
    EXPECT_FALSE(full.add({1, 1}, {40, -10}));
    EXPECT_FALSE(full.add({NAN, 1}, {40, -10}));
}

TEST(PointCalibration, SavesAMapThatTheReaderTakesBack) {
    test::TempDir dir;
    const Georeference sheet = Sheet();
    PointCalibration c = Taken(sheet, {{10, 20}, {1980, 40}, {1900, 1450}, {60, 1400}, {999, 3}});
    // The image: a PNG header of its size is all the reader looks at.
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length of 8 is given because the text starts with zero bytes, at which a plain literal
    // would end. It is the chunk's length, 13, and its name.
    png += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {2000u, 1500u}) {
        // PNG stores numbers with the highest byte first: 2000 becomes 00 00 07 D0 and 1500
        // becomes 00 00 05 DC.
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
    }
    test::WriteWholeFile(dir.file("sheet.png"), png);
    test::WriteWholeFile(dir.file("sheet.map"), "the former file");
    std::string error;
    // The image's path is passed, and the .map is written beside it under the same name, in place
    // of the former text.
    ASSERT_EQ(c.save(dir.file("sheet.png"), error), 0) << error;
    const ChartFile read = FindChart(dir.file("sheet.png"));
    ASSERT_TRUE(read.georeference) << read.message;
    EXPECT_EQ(read.format, "OziExplorer map");
    EXPECT_EQ(read.georeference->projection().describe(), "UTM zone 32N");
    // None of these three was a calibration point, and two are the image's opposite corners, where
    // an error in the fit would be largest.
    for (const ImagePoint p : {ImagePoint{0, 0}, ImagePoint{1234, 567}, ImagePoint{2000, 1500}}) {
        LatLon want, got;
        sheet.toLatLon(p, want);
        read.georeference->toLatLon(p, got);
        // Minutes to six decimals: about 2 mm.
        EXPECT_LT(GeodesicDistance(want, got), 0.01);
    }
    // A folder that takes no file: the failure is reported, the former .map stays.
    std::filesystem::create_directory(dir.file("locked"));
    // Written before the folder loses its write permission, since no file could be made in it
    // afterwards.
    test::WriteWholeFile(dir.file("locked/sheet.map"), "kept");
    ::chmod(dir.file("locked").c_str(), 0500);
    // Root may write into the folder in spite of its mode, so the failure cannot be provoked when
    // the tests run as root.
    if (::geteuid() != 0) {
        EXPECT_NE(c.save(dir.file("locked/sheet.png"), error), 0);
        EXPECT_EQ(test::ReadWholeFile(dir.file("locked/sheet.map")), "kept");
    }
    PointCalibration none;
    none.reset(10, 10);
    // Without a fit there is nothing to write: save gives -1 with the text of the fit's error, and
    // no file appears.
    EXPECT_EQ(none.save(dir.file("x.png"), error), -1);
    EXPECT_EQ(error, "three or more points are needed");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.map")));
    // Only a dot in the last part of the path begins an extension; the one in the folder's name
    // must not be cut at.
    EXPECT_EQ(PointCalibration::MapFileName("/m.d/scan"), "/m.d/scan.map");
    EXPECT_EQ(PointCalibration::MapFileName("/m/scan.jpeg"), "/m/scan.map");
}

}  // namespace
}  // namespace marvenna::map
