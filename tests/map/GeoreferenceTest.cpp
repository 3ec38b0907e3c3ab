// The georeference: the linear kind against the calibration file's own arithmetic, the
// projections against numbers of GeographicLib's tools (GeoConvert, TransverseMercatorProj,
// ConicProj, run by hand; the oracle test runs them again where they are installed), the
// affine kinds both ways, the box, and the least-squares fit with its residuals and its
// refusals.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/LineFile.h"
#include "map/CalibrationFile.h"
#include "map/Georeference.h"

namespace marvenna::map {
namespace {

// Reads calibration text from memory into a slot of the given pixel size. The completeness check
// is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value; an
// incomplete file therefore marks the test as failed but still hands back the slot.
SlotGeometry CalibratedFrom(const std::string& text, int width, int height) {
    SlotGeometry s;
    s.width = width;
    s.height = height;
    LineFile file;
    file.openMemory(text.data(), text.size());
    EXPECT_TRUE(ReadCalibration(file, s).complete());
    return s;
}

// The demo chart's calibration file (data/demo/erlenried.cal), 1100 x 590 pixels.
const char* const DemoCal =
    "$GPMAP,erlenried.jpeg*\r\n$GPML,10.40500*\r\n$GPMR,10.54500*\r\n"
    "$GPMT,48.34000,erlenried-north.jpeg*\r\n$GPMB,48.29000*\r\n";

// The comparisons are exact, not near, so the linear kind has to evaluate the same expressions in
// the same order as written here. Multiplying by a reciprocal instead of dividing, for example,
// could change the last bit and fail.
TEST(LinearGeoreference, IsTheSlotArithmeticBitForBit) {
    const SlotGeometry s = CalibratedFrom(DemoCal, 1100, 590);
    const Georeference g = Georeference::Linear(s);
    ASSERT_EQ(g.kind(), GeoreferenceKind::Linear);
    // Two opposite corners, a fractional pixel inside, and (-40, 700), which lies left of and
    // below the 1100 x 590 image: the linear kind extrapolates there and does not refuse.
    for (const ImagePoint p : {ImagePoint{0, 0}, ImagePoint{1100, 590}, ImagePoint{123.5, 77.25},
                               ImagePoint{-40, 700}}) {
        GeoPoint geo;
        ASSERT_TRUE(g.toGeo(p, geo));
        EXPECT_EQ(geo.west, s.left - p.x * s.degPerPixelX) << p.x;
        EXPECT_EQ(geo.colat, s.top + p.y * s.degPerPixelY) << p.y;
    }
    // Angles are colatitude and degrees west, so 48.31 N 10.47 E becomes (41.69, -10.47). With
    // left -10.405 and 0.14 degrees over 1100 pixels, x is 0.065 / 0.14 * 1100, about 510.7; y is
    // 0.03 / 0.05 * 590, about 354.
    const GeoPoint fix{90.0 - 48.31, -10.47};
    ImagePoint pixel;
    ASSERT_TRUE(g.toPixel(fix, pixel));
    EXPECT_EQ(pixel.x, (s.left - fix.west) / s.degPerPixelX);
    EXPECT_EQ(pixel.y, (fix.colat - s.top) / s.degPerPixelY);
    // The box is the four edges as read.
    const LatLonBox b = g.box();
    EXPECT_EQ(b.north, 90.0 - s.top);
    EXPECT_EQ(b.south, 90.0 - s.bottom);
    EXPECT_EQ(b.west, -s.left);
    EXPECT_EQ(b.east, -s.right);
    SlotGeometry edges = s;
    // For a linear chart, writing the box back into a slot has to reproduce its edges and steps
    // exactly, without drift from the change of sign and of latitude to colatitude.
    g.boxEdges(edges);
    EXPECT_EQ(edges.top, s.top);
    EXPECT_EQ(edges.left, s.left);
    EXPECT_EQ(edges.degPerPixelX, s.degPerPixelX);
    EXPECT_EQ(edges.degPerPixelY, s.degPerPixelY);
}

TEST(LinearGeoreference, TheWorkedCalibrationExamplePutsItsPointsOnTheirPixels) {
    // The two-point calibration of CalibrationTest: (100, 50) at 50 N 10 E, (300, 250) at
    // 49 N 12 E, on 400 x 300.
    SlotGeometry s;
    s.width = 400;
    s.height = 300;
    // The last two numbers of each point are colatitude and degrees west. 200 pixels span 2
    // degrees across and 1 degree down, so the steps are 0.01 and 0.005 degrees, and the left edge
    // comes to 9 E and the top to 50.25 N.
    CalibrateFromPoints(s, {true, 100, 50, 40.0, -10.0}, {true, 300, 250, 41.0, -12.0});
    const Georeference g = Georeference::Linear(s);
    ImagePoint p;
    ASSERT_TRUE(g.toPixel(LatLon{50.0, 10.0}, p));
    EXPECT_NEAR(p.x, 100.0, 1e-9);
    EXPECT_NEAR(p.y, 50.0, 1e-9);
    LatLon ll;
    ASSERT_TRUE(g.toLatLon({300, 250}, ll));
    EXPECT_NEAR(ll.lat, 49.0, 1e-12);
    EXPECT_NEAR(ll.lon, 12.0, 1e-12);
}

struct ProjectionCase {
    const char* legend;
    ProjectionParams params;
    LatLon position;
    double easting, northing;  // [m], from the tool named in the legend
};

// The origin latitude comes last with the equator as its default, since the UTM cases need no
// other; only the case with an origin of its own passes one.
ProjectionParams Tm(double lon0, double k, double fe, double fn, double lat0 = 0.0) {
    ProjectionParams p;
    p.kind = ProjectionKind::TransverseMercator;
    p.centralMeridian = lon0;
    p.scale = k;
    p.falseEasting = fe;
    p.falseNorthing = fn;
    p.latitudeOfOrigin = lat0;
    return p;
}

// Sets twoParallels so that the cone is defined by its two standard parallels; the scale is left
// at the default of ProjectionParams.
ProjectionParams Lcc2(double sp1, double sp2, double lat0, double lon0, double fe, double fn) {
    ProjectionParams p;
    p.kind = ProjectionKind::LambertConic;
    p.twoParallels = true;
    p.standardParallel1 = sp1;
    p.standardParallel2 = sp2;
    p.latitudeOfOrigin = lat0;
    p.centralMeridian = lon0;
    p.falseEasting = fe;
    p.falseNorthing = fn;
    return p;
}

TEST(Projection, ForwardAndBackAgainstTheToolsNumbers) {
    ProjectionParams web;
    web.kind = ProjectionKind::WebMercator;
    // Where a tool knows no false origin, the expected values add it by hand. For the TM case with
    // origin 49 N, the easting is 109060.3971 + 100000 = 209060.3971 and the northing 5352830.2565
    // - 5429627.6323 + 200000 = 123202.6242.
    const ProjectionCase cases[] = {
        {"UTM 32N (GeoConvert -u)",
         Tm(9, 0.9996, 500000, 0),
         {48.3, 10.47},
         609016.773,
         5350689.124},
        {"UTM 34S (GeoConvert -u)",
         Tm(21, 0.9996, 500000, 10000000),
         {-33.9, 18.4},
         259583.222,
         6245888.045},
        // TransverseMercatorProj -l 9 -k 1: (48.3, 10.47) at (109060.3971, 5352830.2565) and
        // the origin 49 N at y 5429627.6323; false origin (100 km, 200 km).
        {"TM with an origin of its own (TransverseMercatorProj)",
         Tm(9, 1, 100000, 200000, 49),
         {48.3, 10.47},
         209060.3971,
         123202.6242},
        // TransverseMercatorProj -l 19 -k 0.9999.
        {"TM south of the equator (TransverseMercatorProj)",
         Tm(19, 0.9999, 0, 0),
         {-33.9, 18.4},
         -55490.5785,
         -3752356.0922},
        // ConicProj -c 44 49 -l 3: Paris at (-47530.977, 259877.421), 46.5 N at y -2157.839.
        {"LCC 2SP Lambert-93 (ConicProj)",
         Lcc2(44, 49, 46.5, 3, 700000, 6600000),
         {48.8566, 2.3522},
         652469.023,
         6862035.259},
        // Web Mercator by its formula: x = a lon, y = a ln tan(45 + lat/2).
        {"Web Mercator (formula)",
         web,
         {48.3, 10.47},
         6378137.0 * 10.47 * M_PI / 180,
         6378137.0 * std::log(std::tan(M_PI / 4 + 48.3 * M_PI / 360))},
    };
    for (const ProjectionCase& c : cases) {
        std::string error;
        const std::optional<Projection> p = Projection::Make(c.params, error);
        // Fatal, because the lines below dereference the optional; the refusal's own message is
        // printed with the legend.
        ASSERT_TRUE(p) << c.legend << ": " << error;
        double x, y;
        ASSERT_TRUE(p->forward(c.position.lat, c.position.lon, x, y)) << c.legend;
        EXPECT_NEAR(x, c.easting, 0.002) << c.legend;
        EXPECT_NEAR(y, c.northing, 0.002) << c.legend;
        double lat, lon;
        // The reverse starts from the tool's numbers, not from the x and y just computed, so an
        // error that cancels out between forward and reverse still shows. The tolerance of 1e-7
        // degrees is about 1 cm of latitude, against 2 mm for the forward direction.
        ASSERT_TRUE(p->reverse(c.easting, c.northing, lat, lon)) << c.legend;
        EXPECT_NEAR(lat, c.position.lat, 1e-7) << c.legend;
        EXPECT_NEAR(lon, c.position.lon, 1e-7) << c.legend;
    }
}

// Each set breaks the mathematics in its own way. NaN compares false with everything, so a plain
// range check can let it through; a zero scale flattens the plane to a point; parallels at -30 and
// 30 give a cone constant of zero, which is a cylinder and no cone.
TEST(Projection, ImpossibleParametersAreRefused) {
    struct Case {
        const char* legend;
        ProjectionParams params;
    } cases[] = {
        {"no number", Tm(NAN, 1, 0, 0)},
        {"zero scale", Tm(9, 0, 0, 0)},
        {"origin at a pole", Tm(9, 1, 0, 0, 90)},
        {"parallels symmetric about the equator", Lcc2(-30, 30, 0, 0, 0, 0)},
        {"parallel at a pole", Lcc2(90, 60, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Projection::Make(c.params, error)) << c.legend;
        EXPECT_FALSE(error.empty()) << c.legend;
    }
    // UTM zones run from 1 to 60, so 0 and 61 are the nearest values outside. The second argument
    // selects the southern hemisphere.
    EXPECT_FALSE(Projection::Utm(0, false));
    EXPECT_FALSE(Projection::Utm(61, false));
    EXPECT_EQ(Projection::Utm(33, true)->describe(), "UTM zone 33S");
}

// A 2000 x 1500 sheet in UTM 32N, 5 m a pixel, turned by 2 degrees.
Georeference TurnedUtmSheet() {
    const double turn = 2.0 * M_PI / 180, m = 5.0;
    // Each row holds the value at pixel (0, 0), the change per pixel to the right and the change
    // per pixel down: a for easting, b for northing. One pixel right moves about 4.997 m east and
    // 0.174 m north; one pixel down moves 0.174 m east and 4.997 m south, as image rows grow
    // downwards.
    AffineTransform f;
    f.a = {600000.0, m * std::cos(turn), m * std::sin(turn)};
    f.b = {5360000.0, m * std::sin(turn), -m * std::cos(turn)};
    std::string error;
    // Both optionals are dereferenced unchecked. That holds because zone 32 exists and the
    // determinant is -25 (minus the pixel size squared) at whatever turn, so the transform can be
    // inverted.
    return *Georeference::Affine(f, *Projection::Utm(32, false), 2000, 1500, error);
}

TEST(AffineGeoreference, ProjectedRoundTripAndCorners) {
    const Georeference g = TurnedUtmSheet();
    EXPECT_EQ(g.kind(), GeoreferenceKind::AffineProjected);
    for (const ImagePoint p : {ImagePoint{0, 0}, ImagePoint{2000, 1500}, ImagePoint{777.7, 3.25}}) {
        LatLon ll;
        ASSERT_TRUE(g.toLatLon(p, ll));
        ImagePoint back;
        ASSERT_TRUE(g.toPixel(ll, back));
        EXPECT_NEAR(back.x, p.x, 1e-6);
        EXPECT_NEAR(back.y, p.y, 1e-6);
    }
    // The top-left corner is (600000, 5360000) in zone 32N: GeoConvert -g -p 6 on
    // "32n 600000 5360000" gives 48.385233 10.350664.
    const std::array<LatLon, 4> c = g.corners();
    EXPECT_NEAR(c[0].lat, 48.385233, 2e-6);
    EXPECT_NEAR(c[0].lon, 10.350664, 2e-6);
    // The box holds every corner and is no larger than they are.
    const LatLonBox b = g.box();
    // Each extreme starts at the opposite end of its range, so the first corner replaces all four.
    double n = -90, s = 90, e = -180, w = 180;
    for (const LatLon& ll : c) {
        n = std::max(n, ll.lat);
        s = std::min(s, ll.lat);
        e = std::max(e, ll.lon);
        w = std::min(w, ll.lon);
    }
    // 1e-4 degrees is about 11 m of latitude, or some two pixels of this sheet: the box may differ
    // from the corners' extremes by no more than that.
    EXPECT_NEAR(b.north, n, 1e-4);
    EXPECT_NEAR(b.south, s, 1e-4);
    EXPECT_NEAR(b.east, e, 1e-4);
    EXPECT_NEAR(b.west, w, 1e-4);
}

// The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0: each pixel lands
// where northing is twice easting, and no inverse exists.
TEST(AffineGeoreference, ALineIsNoTransform) {
    AffineTransform f;
    f.a = {0, 1, 2};
    f.b = {0, 2, 4};
    std::string error;
    EXPECT_FALSE(Georeference::Affine(f, Projection(), 10, 10, error));
    EXPECT_EQ(error, "a transform that maps the image onto a line");
}

// Builds tie points whose positions come from the georeference itself, so a fit in the same
// projection should leave only rounding. Order is kept: residual i belongs to the i-th pixel
// given.
std::vector<TiePoint> PointsOf(const Georeference& g, std::initializer_list<ImagePoint> pixels) {
    std::vector<TiePoint> out;
    for (const ImagePoint& p : pixels) {
        TiePoint t;
        t.pixel = p;
        g.toLatLon(p, t.position);
        out.push_back(t);
    }
    return out;
}

// Four points give eight equations for six coefficients, so the residuals are a real check; three
// points would be met exactly whatever their errors.
TEST(AffineFit, FourPointsOfAKnownSheetGiveItBackWithNoResidual) {
    const Georeference sheet = TurnedUtmSheet();
    const std::vector<TiePoint> points =
        PointsOf(sheet, {{10, 20}, {1980, 40}, {1900, 1450}, {60, 1400}});
    const AffineFit fit = FitAffine(points, *Projection::Utm(32, false), 2000, 1500);
    ASSERT_TRUE(fit.georeference) << fit.error;
    ASSERT_EQ(fit.residuals.size(), 4u);
    for (double r : fit.residuals) EXPECT_LT(r, 0.001);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(fit.georeference->transform().a[i], sheet.transform().a[i], 1e-6);
        EXPECT_NEAR(fit.georeference->transform().b[i], sheet.transform().b[i], 1e-6);
    }
}

TEST(AffineFit, AMisplacedPointShowsInTheResiduals) {
    const Georeference sheet = TurnedUtmSheet();
    std::vector<TiePoint> points =
        PointsOf(sheet, {{10, 20}, {1980, 40}, {1900, 1450}, {60, 1400}, {1000, 750}});
    // The fifth point clicked 20 px (100 m) to the right of where it is.
    points[4].pixel.x += 20;
    const AffineFit fit = FitAffine(points, *Projection::Utm(32, false), 2000, 1500);
    ASSERT_TRUE(fit.georeference);
    // Least squares spreads the 100 m: the centre point keeps most of it, the corners some.
    EXPECT_GT(fit.residuals[4], 60.0);
    EXPECT_LT(fit.residuals[4], 100.0);
    for (int i = 0; i < 4; ++i) EXPECT_LT(fit.residuals[i], fit.residuals[4]) << i;
    // Dropping it brings the fit back.
    points.pop_back();
    const AffineFit again = FitAffine(points, *Projection::Utm(32, false), 2000, 1500);
    for (double r : again.residuals) EXPECT_LT(r, 0.001);
}

// Meridians converge, so a degree of longitude covers fewer metres at the top of the sheet than at
// the bottom, and no affine map in degrees meets all four corners. The lower bound on the
// residuals shows that the fit really ran in degrees and not in the sheet's own grid.
TEST(AffineFit, LatLonFitOfAProjectedSheetIsWithinMetres) {
    // A 20 x 20 km UTM sheet fitted in latitude/longitude: the affine error is small but real.
    AffineTransform f;
    f.a = {600000.0, 10.0, 0.0};
    f.b = {5360000.0, 0.0, -10.0};
    std::string error;
    const Georeference sheet =
        *Georeference::Affine(f, *Projection::Utm(32, false), 2000, 2000, error);
    const std::vector<TiePoint> points =
        PointsOf(sheet, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
    const AffineFit fit = FitAffine(points, Projection(), 2000, 2000);
    ASSERT_TRUE(fit.georeference);
    EXPECT_EQ(fit.georeference->kind(), GeoreferenceKind::AffineLatLon);
    for (double r : fit.residuals) {
        EXPECT_GT(r, 0.01);
        EXPECT_LT(r, 30.0);
    }
}

TEST(AffineFit, DegenerateSetsAreRefusedWithAMessage) {
    const Georeference sheet = TurnedUtmSheet();
    struct Case {
        const char* legend;
        std::vector<TiePoint> points;
        const char* error;
    };
    // These pixels lie on one line, and so do their grid positions, so the message expected below
    // also pins the order: the image is checked before the positions.
    std::vector<TiePoint> sameLine = PointsOf(sheet, {{0, 0}, {100, 100}, {300, 300}});
    // The pixels form a proper triangle, so the set passes the image check and fails only on its
    // positions, which the next line makes equal.
    std::vector<TiePoint> onePlace = PointsOf(sheet, {{0, 0}, {100, 100}, {300, 10}});
    for (TiePoint& t : onePlace) t.position = onePlace[0].position;
    // Two points are enough for a calibration, but only if they span both directions: both of
    // these are in row 0, which leaves the vertical scale undetermined.
    std::vector<TiePoint> twoInARow = PointsOf(sheet, {{0, 0}, {100, 0}});
    const Case cases[] = {
        {"three collinear pixels", sameLine, "the points lie on one line in the image"},
        {"every position the same", onePlace, "the positions lie on one line"},
        {"two points in one row", twoInARow, "the two points must differ in both image directions"},
        {"one point", PointsOf(sheet, {{5, 5}}), "a calibration needs at least two points"},
    };
    for (const Case& c : cases) {
        const AffineFit fit = FitAffine(c.points, *Projection::Utm(32, false), 2000, 1500);
        EXPECT_FALSE(fit.georeference) << c.legend;
        EXPECT_EQ(fit.error, c.error) << c.legend;
    }
}

TEST(AffineFit, GridPointsNeedNoPosition) {
    const Georeference sheet = TurnedUtmSheet();
    std::vector<TiePoint> points;
    for (const ImagePoint p : {ImagePoint{0, 0}, ImagePoint{2000, 0}, ImagePoint{0, 1500}}) {
        TiePoint t;
        t.pixel = p;
        t.grid = true;
        const AffineTransform& f = sheet.transform();
        // The tie point carries metres in the projection given to the fit, and its position stays
        // unset. For pixel (2000, 0) this gives about 609993.9 east and 5360349.0 north.
        t.easting = f.a[0] + f.a[1] * p.x + f.a[2] * p.y;
        t.northing = f.b[0] + f.b[1] * p.x + f.b[2] * p.y;
        points.push_back(t);
    }
    const AffineFit fit = FitAffine(points, *Projection::Utm(32, false), 2000, 1500);
    ASSERT_TRUE(fit.georeference);
    LatLon a, b;
    // Three points fix the six coefficients exactly, so the residuals would say nothing here. The
    // two georeferences are compared at a pixel that is no tie point instead.
    sheet.toLatLon({1234, 567}, a);
    fit.georeference->toLatLon({1234, 567}, b);
    EXPECT_LT(GeodesicDistance(a, b), 0.001);
}

TEST(ViewSpace, AChartInItsBoxAndBack) {
    const Georeference sheet = TurnedUtmSheet();
    SlotGeometry slot;
    slot.width = sheet.width();
    slot.height = sheet.height();
    // Gives the slot the box's edges and steps, which the conversions below rely on; it has to
    // come before them.
    sheet.boxEdges(slot);
    // The pixel the georeference gives a position is where the box's linear space puts it.
    LatLon ll;
    ASSERT_TRUE(sheet.toLatLon({1500, 300}, ll));
    GeoPoint view;
    // View space is the image stretched straight over its box. On this turned sheet that differs
    // from the true position, so the result is a place to draw at, not a coordinate to read out;
    // FromViewSpace has to undo it first.
    ASSERT_TRUE(ToViewSpace(&sheet, slot, {90 - ll.lat, -ll.lon}, view));
    EXPECT_NEAR((slot.left - view.west) / slot.degPerPixelX, 1500, 1e-6);
    EXPECT_NEAR((view.colat - slot.top) / slot.degPerPixelY, 300, 1e-6);
    GeoPoint back;
    ASSERT_TRUE(FromViewSpace(&sheet, slot, view, back));
    EXPECT_NEAR(back.colat, 90 - ll.lat, 1e-9);
    EXPECT_NEAR(back.west, -ll.lon, 1e-9);
    // No georeference: the same bits.
    const GeoPoint fix{41.6883, -10.4527};
    ASSERT_TRUE(ToViewSpace(nullptr, slot, fix, view));
    EXPECT_EQ(view, fix);
    ASSERT_TRUE(FromViewSpace(nullptr, slot, fix, back));
    EXPECT_EQ(back, fix);
}

}  // namespace
}  // namespace marvenna::map
