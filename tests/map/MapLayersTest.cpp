// The layers of the map area on the pixels of its 240 x 240 surface: ground, stretched
// image parts, calibration cross, track (pen lifted outside, end circle) and the marker.

#include <gtest/gtest.h>

#include "core/GreatCircle.h"
#include "map/MapLayers.h"

namespace marvenna::map {
namespace {

using platform::ColourRef;
using platform::MakeColour;

constexpr ColourRef Grey = MakeColour(200, 192, 192);
constexpr ColourRef Red = MakeColour(255, 0, 0);
constexpr ColourRef Blue = MakeColour(0, 0, 255);
constexpr ColourRef Orange = MakeColour(253, 148, 39);
constexpr ColourRef Green = MakeColour(0, 255, 0);
constexpr ColourRef White = MakeColour(255, 255, 255);

MapLook Look() {
    MapLook l;
    l.ground = {Grey};
    l.crossRed = {Red, 1};
    l.crossBlue = {Blue, 1};
    l.trackPen = {Orange, 3};
    l.trackEndPen = {Red, 2};
    l.markerPen = {Orange, 3};
    l.markerBrush = {Blue};
    return l;
}

// One degree per 240 px: C 40..41, W -10..-11; area pixel (x, y) is C 40 + y/240,
// W -10 - x/240.
MapView Degree() {
    MapView v;
    v.viewTop = 40;
    v.viewBottom = 41;
    v.viewLeft = -10;
    v.viewRight = -11;
    v.degPerScreenX = v.degPerScreenY = 1.0 / 240;
    return v;
}

TrackPoint At(double x, double y) {
    return {40 + (y + 0.5) / 240, -10 - (x + 0.5) / 240};
}

struct LayersTest : ::testing::Test {
    LayersTest() : area(AreaSize, AreaSize) {
        InitDegToRad();
        DrawGround(area, Look());
    }
    platform::Surface area;
};

TEST_F(LayersTest, GroundFillsTheWholeAreaLightGrey) {
    for (int y : {0, 120, 239})
        for (int x : {0, 120, 239}) EXPECT_EQ(area.pixel(x, y), Grey);
}

TEST_F(LayersTest, SlotPictureStretchesOnlyItsSourcePartAndOnlyInsideTheArea) {
    platform::Surface image(4, 4);
    image.fillRect({0, 0, 4, 4}, {Green});
    image.fillRect({2, 0, 4, 4}, {White});
    // The right half of the image (columns 2, 3) onto 100 x 100 at (200, -50).
    DrawSlotPicture(area, {&image, {2, 0, 2, 4}, {200, -50, 100, 100}});
    EXPECT_EQ(area.pixel(199, 10), Grey);
    EXPECT_EQ(area.pixel(200, 0), White);
    EXPECT_EQ(area.pixel(239, 49), White);
    EXPECT_EQ(area.pixel(239, 50), Grey);

    for (const PixelBox dst : {PixelBox{0, 0, 0, 50}, PixelBox{0, 0, 50, -1}}) {
        DrawSlotPicture(area, {&image, {0, 0, 4, 4}, dst});
    }
    DrawSlotPicture(area, {&image, {0, 0, -4, 4}, {0, 0, 50, 50}});
    DrawSlotPicture(area, {nullptr, {0, 0, 4, 4}, {0, 0, 50, 50}});
    EXPECT_EQ(area.pixel(0, 0), Grey);
}

TEST_F(LayersTest, CalibrationCrossRedThroughTheCentreBlueBeside) {
    DrawCalibrationCross(area, Look());
    EXPECT_EQ(area.pixel(120, 0), Red);
    EXPECT_EQ(area.pixel(120, 238), Red);
    EXPECT_EQ(area.pixel(120, 239), Grey);  // the end point is not drawn
    EXPECT_EQ(area.pixel(0, 120), Red);
    EXPECT_EQ(area.pixel(119, 10), Blue);
    EXPECT_EQ(area.pixel(121, 10), Blue);
    EXPECT_EQ(area.pixel(10, 119), Blue);
    EXPECT_EQ(area.pixel(10, 121), Blue);
    EXPECT_EQ(area.pixel(120, 120), Red);
    EXPECT_EQ(area.pixel(120, 119), Blue);  // the blue lines cross the red ones last
    EXPECT_EQ(area.pixel(118, 10), Grey);
}

TEST_F(LayersTest, MarkerForCourseZeroPointsUpWithItsTipAtTheFix) {
    const auto corners = MarkerCorners({100, 100}, 0);
    EXPECT_EQ(corners[0], (platform::Point{100, 100}));
    EXPECT_EQ(corners[1], (platform::Point{93, 129}));
    EXPECT_EQ(corners[2], (platform::Point{107, 129}));
    const auto east = MarkerCorners({100, 100}, 90);
    EXPECT_EQ(east[1].x, 71);  // behind the tip, west of it

    DrawPositionMarker(area, Look(), {100, 100}, 0);
    EXPECT_EQ(area.pixel(100, 120), Blue);    // inside
    EXPECT_EQ(area.pixel(100, 129), Orange);  // the rear edge
    EXPECT_EQ(area.pixel(100, 99), Orange);   // the rim around the tip (pen 3)
    EXPECT_EQ(area.pixel(100, 133), Grey);
}

TEST_F(LayersTest, TrackLineStopsWhereItLeavesTheAreaAndResumesInside) {
    area.selectBrush({White});
    const TrackPoint points[] = {At(10, 50),   At(60, 50),   At(60, 50),  At(300, 50),
                                 At(300, 150), At(100, 150), At(150, 150)};
    DrawTrack(area, Look(), Degree(), points);
    EXPECT_EQ(area.pixel(30, 50), Orange);    // first segment
    EXPECT_EQ(area.pixel(150, 50), Grey);     // towards a point outside: no line
    EXPECT_EQ(area.pixel(239, 100), Grey);    // outside to outside
    EXPECT_EQ(area.pixel(80, 150), Grey);     // from outside back in: no line
    EXPECT_EQ(area.pixel(120, 150), Orange);  // the next segment inside
    // The end circle around (150, 150), red rim of 2 over the track's last pixel.
    EXPECT_EQ(area.pixel(148, 150), Red);
}

TEST_F(LayersTest, EndCircleOnlyFromRowTwoDown) {
    struct Case {
        int row;
        bool circle;
    } cases[] = {{0, false}, {1, false}, {2, true}, {239, true}};
    for (const Case& c : cases) {
        platform::Surface s(AreaSize, AreaSize);
        DrawGround(s, Look());
        const TrackPoint points[] = {At(300, c.row), At(100, c.row)};  // one point inside
        DrawTrack(s, Look(), Degree(), points);
        EXPECT_EQ(s.pixel(98, c.row) == Red, c.circle) << c.row;
    }
}

TEST_F(LayersTest, WholeAreaInLayerOrderMarkerLast) {
    platform::Surface image(8, 8);
    image.fillRect({0, 0, 8, 8}, {White});
    AreaInputs in;
    in.look = Look();
    in.view = Degree();
    in.current = {&image, {0, 0, 8, 8}, {0, 0, 240, 240}};
    in.calibrating = true;
    in.marker = true;
    in.fix = {40 + 60.5 / 240, -10 - 60.5 / 240};
    DrawMapArea(area, in);
    EXPECT_EQ(area.pixel(10, 10), White);
    EXPECT_EQ(area.pixel(120, 10), Red);
    EXPECT_EQ(area.pixel(60, 80), Blue);  // inside the marker
}

}  // namespace
}  // namespace marvenna::map
