// The view and its projection, View all, slot placement, the re-centring rule, fitView and
// the choice of the adjoining edge.

#include <gtest/gtest.h>

#include "map/MapView.h"
#include "map/SlotGeometry.h"

namespace marvenna::map {
namespace {

// 480 x 480 pixels over one degree each way: C 40..41, W -10..-11 (10 to 11 E).
SlotGeometry OneDegreeMap(int size) {
    SlotGeometry s;
    s.width = s.height = size;
    s.top = 40;
    s.bottom = 41;
    s.left = -10;
    s.right = -11;
    // The scale is derived from the size and the edges, so it comes after them: one degree over
    // 512 pixels gives 1/512 a pixel, which the placement tests pass on to PlaceSlot.
    UpdateScale(s);
    return s;
}

TEST(MapViewProjection, ViewAllOfA480SquareHalvesTheImageAndCentresItsMiddle) {
    SlotGeometry s = OneDegreeMap(480);
    // Besides returning the view, ViewAll writes the slot's source and destination boxes, which is
    // why the slot is not const.
    const MapView v = ViewAll(s);
    EXPECT_DOUBLE_EQ(v.degPerScreenX, 1.0 / 240);
    EXPECT_DOUBLE_EQ(v.degPerScreenY, 1.0 / 240);
    EXPECT_EQ(s.srcRect, (PixelBox{0, 0, 480, 480}));
    EXPECT_EQ(s.dstRect, (PixelBox{0, 0, 240, 240}));
    // Half a degree at 240 pixels a degree is 120. Columns grow as the west value falls, so x is
    // (-10 + 10.5) * 240.
    EXPECT_EQ(GeoToArea(v, 40.5, -10.5), (PixelPoint{120, 120}));
    const GeoPoint back = AreaToGeo(v, 120, 120);
    EXPECT_DOUBLE_EQ(back.colat, 40.5);
    EXPECT_DOUBLE_EQ(back.west, -10.5);
    // The map area begins at window row 54, so this point is the area's top left corner and gives
    // the map's own corner.
    const GeoPoint window = WindowToGeo(v, {0, 54});
    EXPECT_DOUBLE_EQ(window.colat, 40.0);
    EXPECT_DOUBLE_EQ(window.west, -10.0);
}

TEST(MapViewProjection, NegativeFractionsTruncateTowardZero) {
    MapView v;
    v.viewTop = 40;
    v.viewLeft = -10;
    v.degPerScreenX = v.degPerScreenY = 0.5;
    // Rounding down would give -1 here, so a point just outside the view still lands on pixel 0.
    EXPECT_EQ(GeoToArea(v, 39.75, -9.75), (PixelPoint{0, 0}));  // -0.5 px each way
    EXPECT_EQ(GeoToArea(v, 39.0, -9.0), (PixelPoint{-2, -2}));
}

TEST(MapViewProjection, ViewOfNoScaleGivesPixelsAtTheLimitNotUndefinedNumbers) {
    // A default view has a scale of zero. Dividing by it gives NaN for 0/0 and infinity for 1/0,
    // and converting either to an integer is undefined in C++, so the projection has to catch
    // both.
    const MapView zero;
    EXPECT_EQ(GeoToArea(zero, 0.0, 0.0), (PixelPoint{0, 0}));
    EXPECT_EQ(GeoToArea(zero, 1.0, -1.0), (PixelPoint{PixelLimit, PixelLimit}));
}

TEST(MapViewRecentring, FixMayWander80AcrossAnd100UpAndDown) {
    // Each limit is tried with the last pixel that stays and the first that does not: from the
    // centre at 120, 120 + 80 = 200 stays and 201 recentres, while up and down the pair is 220 and
    // 221.
    struct Case {
        PixelPoint p;
        bool recentre;
    } cases[] = {
        {{200, 120}, false}, {{201, 120}, true}, {{40, 120}, false}, {{39, 120}, true},
        {{120, 220}, false}, {{120, 221}, true}, {{120, 20}, false}, {{120, 19}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NeedsRecentring(c.p), c.recentre) << c.p.x << "," << c.p.y;
    }
}

TEST(MapViewRecentring, RecentredFixProjectsToTheCentreAndTheScaleStays) {
    SlotGeometry s = OneDegreeMap(480);
    MapView v = ViewAll(s);
    // The fix projects to about (216, 228), past the limits of 200 across and 220 down.
    const PixelPoint far = GeoToArea(v, 40.95, -10.9);
    ASSERT_TRUE(NeedsRecentring(far));
    Recentre(v, far);
    EXPECT_DOUBLE_EQ(v.degPerScreenX, 1.0 / 240);
    const PixelPoint now = GeoToArea(v, 40.95, -10.9);
    // Recentre gets whole pixels, so the fraction cut off by the projection can leave the fix up
    // to a pixel from the centre.
    EXPECT_NEAR(now.x, 120, 1);
    EXPECT_NEAR(now.y, 120, 1);
    EXPECT_NEAR(v.viewLeft - v.viewRight, 1.0, 1e-12);
}

TEST(MapViewFit, TallBandGetsItsNarrowSideCentred) {
    const GeoPoint points[] = {{40, -10}, {41, -10.5}};
    const MapView v = FitView(points);
    EXPECT_DOUBLE_EQ(v.viewTop, 40);
    EXPECT_DOUBLE_EQ(v.viewBottom, 41);
    EXPECT_DOUBLE_EQ(v.viewLeft, -9.75);
    EXPECT_DOUBLE_EQ(v.viewRight, -10.75);
    EXPECT_DOUBLE_EQ(v.degPerScreenX, 1.0 / 240);
    EXPECT_DOUBLE_EQ(v.degPerScreenY, 1.0 / 240);
}

TEST(MapViewFit, EqualExtentsTakeTheWideBranchWithoutMargin) {
    // Both extents are exactly one degree, so the margin comes out as zero whichever side is
    // widened. The third point lies inside the others and must not alter the result.
    const GeoPoint points[] = {{40, -10}, {41, -11}, {40.5, -10.5}};
    const MapView v = FitView(points);
    EXPECT_DOUBLE_EQ(v.viewTop, 40);
    EXPECT_DOUBLE_EQ(v.viewBottom, 41);
    EXPECT_DOUBLE_EQ(v.viewLeft, -10);
    EXPECT_DOUBLE_EQ(v.viewRight, -11);
}

TEST(MapViewFit, WideBandGetsMarginsAboveAndBelow) {
    // Half a degree high and one degree wide: the missing half degree is shared out, 40 - 0.25
    // above and 40.5 + 0.25 below.
    const GeoPoint points[] = {{40, -10}, {40.5, -11}};
    const MapView v = FitView(points);
    EXPECT_DOUBLE_EQ(v.viewTop, 39.75);
    EXPECT_DOUBLE_EQ(v.viewBottom, 40.75);
}

TEST(MapViewFit, CoincidingPointsGetAFixedSpanAroundThem) {
    // Two equal points have no extent, and a span taken from them would give a scale of zero, so
    // CoincidentSpan stands in for it, half on each side.
    const GeoPoint points[] = {{40, -10}, {40, -10}};
    const MapView v = FitView(points);
    EXPECT_DOUBLE_EQ(v.viewTop, 40 - CoincidentSpan / 2);
    EXPECT_DOUBLE_EQ(v.viewBottom, 40 + CoincidentSpan / 2);
    EXPECT_DOUBLE_EQ(v.viewLeft, -10 + CoincidentSpan / 2);
    EXPECT_DOUBLE_EQ(v.viewRight, -10 - CoincidentSpan / 2);
    EXPECT_DOUBLE_EQ(v.degPerScreenX, CoincidentSpan / 240);
    EXPECT_EQ(GeoToArea(v, 40, -10), (PixelPoint{120, 120}));
}

// Views on a 512-pixel map of one degree at 1:1, in binary fractions so that every quotient
// is exact.
MapView OneToOne(double left, double top) {
    MapView v;
    v.viewLeft = left;
    v.viewTop = top;
    v.degPerScreenX = v.degPerScreenY = 1.0 / 512;
    // The area is 240 pixels across, and west values fall towards the east, so the right edge is
    // the smaller number.
    v.viewRight = left - 240.0 / 512;
    v.viewBottom = top + 240.0 / 512;
    return v;
}

TEST(MapSlotPlacement, AreaReachingWestOfTheImage) {
    SlotGeometry s = OneDegreeMap(512);
    // The view starts 32 pixels west of the image and 64 below its top. The image is therefore
    // drawn from column 32 with 240 - 32 = 208 columns left, and read from row 64.
    PlaceSlot(s, OneToOne(-10 + 32.0 / 512, 40 + 64.0 / 512), s.degPerPixelX, s.degPerPixelY);
    EXPECT_EQ(s.dstRect, (PixelBox{32, 0, 208, 240}));
    EXPECT_EQ(s.srcRect, (PixelBox{0, 64, 208, 240}));
}

TEST(MapSlotPlacement, AreaReachingNorthOfTheImage) {
    SlotGeometry s = OneDegreeMap(512);
    // Here the view starts 8 pixels above the image and 16 inside its left edge, so 8 rows stay
    // free at the top and 232 are drawn.
    PlaceSlot(s, OneToOne(-10 - 16.0 / 512, 40 - 8.0 / 512), s.degPerPixelX, s.degPerPixelY);
    EXPECT_EQ(s.dstRect, (PixelBox{0, 8, 240, 232}));
    EXPECT_EQ(s.srcRect, (PixelBox{16, 0, 240, 232}));
}

TEST(MapSlotPlacement, AreaReachingEastAndSouthOfTheImage) {
    SlotGeometry s = OneDegreeMap(512);
    // Three quarters of a degree is 384 pixels into the image, which leaves 512 - 384 = 128 each
    // way.
    PlaceSlot(s, OneToOne(-10.75, 40.75), s.degPerPixelX, s.degPerPixelY);
    EXPECT_EQ(s.dstRect, (PixelBox{0, 0, 128, 128}));
    EXPECT_EQ(s.srcRect, (PixelBox{384, 384, 128, 128}));
}

TEST(MapSlotPlacement, ImageWhollyOutsideGetsNoPositiveDrawnSize) {
    SlotGeometry s = OneDegreeMap(512);
    // The image ends at -11 and the view only begins at -12. Just the sign is checked: a width of
    // zero or less means that there is nothing to draw.
    PlaceSlot(s, OneToOne(-12, 40), s.degPerPixelX, s.degPerPixelY);
    EXPECT_LE(s.dstRect.width, 0);
}

TEST(MapAdjoiningEdge, ViewAllOfTheCurrentMapLooksForNone) {
    SlotGeometry s = OneDegreeMap(480);
    ViewAll(s);
    // The point is 10 pixels from the top and left edges, well within the limit of 120, yet the
    // view of the whole map rules out a neighbour.
    EXPECT_FALSE(ChooseAdjoiningEdge(s, 10, 10).has_value());
}

TEST(MapAdjoiningEdge, NearestEdgeCloserThan120WinsTopBeforeRightBottomLeft) {
    struct Case {
        const char* what;
        PixelBox dst;
        std::optional<Edge> edge;
        int topDistance;
    } cases[] = {
        {"50 inside top and left: top first", {70, 70, 500, 500}, Edge::Top, 50},
        {"left nearer", {80, 60, 500, 500}, Edge::Left, 60},
        {"beyond the top", {-200, 130, 500, 500}, Edge::Top, -10},
        {"right and bottom equal", {-300, -300, 400, 400}, Edge::Right, 420},
        {"all 120 or more", {0, 0, 240, 260}, std::nullopt, 120},
    };
    for (const Case& c : cases) {
        SlotGeometry s = OneDegreeMap(480);
        s.dstRect = c.dst;
        EXPECT_EQ(ChooseAdjoiningEdge(s, 120, 120), c.edge) << c.what;
        // The distance is stored in the slot even when no edge is chosen, as the last case shows.
        EXPECT_EQ(s.edge(Edge::Top).edgeDistance, c.topDistance) << c.what;
    }
}

TEST(MapNames, CaseBlindCompareAndPlainFileNames) {
    EXPECT_TRUE(SameMapName(u"North.JPG", u"north.jpg"));
    EXPECT_TRUE(SameMapName(u"\u00C4rea.gif", u"\u00E4REA.GIF"));
    EXPECT_FALSE(SameMapName(u"north.jpg", u"north.jpeg"));
    EXPECT_FALSE(SameMapName(u"", u"x"));
    // Anything that could lead out of the folder is refused: separators of either kind, and two
    // dots in a row even inside a name such as x..jpg. A single leading dot is allowed.
    for (const char16_t* bad :
         {u"", u"../up.jpg", u"/etc/x.jpg", u"sub/x.jpg", u"a\\b.jpg", u"..", u"x..jpg"}) {
        EXPECT_FALSE(IsPlainFileName(bad));
    }
    EXPECT_TRUE(IsPlainFileName(u"north.jpg"));
    EXPECT_TRUE(IsPlainFileName(u".hidden.gif"));
}

}  // namespace
}  // namespace marvenna::map
