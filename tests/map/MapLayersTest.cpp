// The layers of the map area on the pixels of its 240 x 240 surface: ground, stretched
// image parts, calibration cross, track (pen lifted outside, end circle) and the marker.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// ---- the track through its chunks and in steps ----

// A track that wanders in and out of the area and far beyond it, with a point that is no
// number in the middle of one chunk; read as a track file is.
MapTrack Wandering() {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        const double t = i * 6.283185307179586 / 5000;
        TrackPoint p{40.5 + 0.9 * std::sin(3 * t), -10.5 - 2.5 * std::cos(2 * t)};
        if (i == 3333)
            p.colat = std::nan("");
        const auto r = EncodeTrackRecord(p);
        bytes.append(r.data(), r.size());
    }
    MapTrack track;
    EXPECT_EQ(ReadTrackBytes(bytes, track), TrackReadResult::Loaded);
    return track;
}

// `view` scaled by `zoom` about the area point (x, y).
MapView Zoomed(int x, int y, double zoom) {
    MapView v = Degree();
    const GeoPoint centre = AreaToGeo(v, x, y);
    v.degPerScreenX /= zoom;
    v.degPerScreenY /= zoom;
    v.viewLeft = centre.west + AreaCentre * v.degPerScreenX;
    v.viewTop = centre.colat - AreaCentre * v.degPerScreenY;
    v.viewRight = v.viewLeft - AreaSize * v.degPerScreenX;
    v.viewBottom = v.viewTop + AreaSize * v.degPerScreenY;
    return v;
}

int DifferingPixels(const platform::Surface& a, const platform::Surface& b) {
    int n = 0;
    for (int y = 0; y < AreaSize; ++y)
        for (int x = 0; x < AreaSize; ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(LayersTest, ChunksAndStepsGiveTheTrackOfEveryPointProjected) {
    const MapTrack track = Wandering();
    ASSERT_EQ(track.chunks.size(), 5u);
    MapView zero = Degree();
    zero.degPerScreenX = 0;
    struct Row {
        const char* name;
        MapView view;
    } rows[] = {
        {"one degree", Degree()},
        {"zoomed in at the centre", Zoomed(120, 120, 8)},
        {"zoomed in at the top left", Zoomed(10, 10, 20)},
        {"zoomed in where the line turns", Zoomed(230, 60, 40)},
        {"zoomed out", Zoomed(120, 120, 0.25)},
        {"far away", Zoomed(-5000, 100, 1)},
        {"no scale", zero},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::Surface every(AreaSize, AreaSize), chunked(AreaSize, AreaSize),
            stepped(AreaSize, AreaSize);
        DrawGround(every, Look());
        DrawGround(chunked, Look());
        DrawGround(stepped, Look());
        DrawTrack(every, Look(), row.view, track.points);
        DrawTrack(chunked, Look(), row.view, track.points, track.chunks);
        EXPECT_EQ(DifferingPixels(every, chunked), 0);
        // The same track grown point by point and in runs, drawn after each growth.
        MapTrack grown;
        grown.points.assign(track.points.begin(), track.points.begin() + 700);
        UpdateTrackChunks(grown.points, grown.chunks);
        TrackStroke stroke;
        ContinueTrack(stepped, Look(), row.view, grown.points, grown.chunks, stroke);
        for (size_t i = 700; i < track.points.size(); ++i) {
            grown.append(track.points[i]);
            if (i % 97 == 0 || i + 1 == track.points.size())
                ContinueTrack(stepped, Look(), row.view, grown.points, grown.chunks, stroke);
        }
        DrawTrackEnd(stepped, Look(), stroke.previous);
        EXPECT_EQ(grown.chunks.size(), track.chunks.size());
        EXPECT_EQ(DifferingPixels(every, stepped), 0);
    }
}

// The line leaves the area at a pixel for a whole chunk of points outside and comes back to
// that very pixel: it goes on from there as if every point had been projected.
TEST_F(LayersTest, ALineBackAtThePixelItLeftThroughAChunkOffTheAreaGoesOn) {
    MapTrack track;
    for (size_t i = 0; i < TrackChunkPoints - 1; ++i) track.points.push_back(At(-50, 10));
    track.points.push_back(At(60, 60));
    for (size_t i = 0; i < TrackChunkPoints; ++i) track.points.push_back(At(400, 400));
    track.points.push_back(At(60, 60));
    track.points.push_back(At(180, 60));
    UpdateTrackChunks(track.points, track.chunks);
    platform::Surface every(AreaSize, AreaSize);
    DrawGround(every, Look());
    DrawTrack(every, Look(), Degree(), track.points);
    DrawTrack(area, Look(), Degree(), track.points, track.chunks);
    EXPECT_EQ(every.pixel(120, 60), Orange);
    EXPECT_EQ(DifferingPixels(every, area), 0);
}

// A coordinate that is no number projects to the area's edge (TruncPixel of NaN is 0): a chunk
// holding one is never passed, however far its other points lie.
TEST_F(LayersTest, AChunkWithAPointThatIsNoNumberIsDrawnPointByPoint) {
    MapTrack track;
    for (size_t i = 0; i < TrackChunkPoints; ++i) track.points.push_back(At(400, 100));
    track.points[500] = {At(0, 100).colat, std::nan("")};
    track.points[501] = {At(0, 160).colat, std::nan("")};
    UpdateTrackChunks(track.points, track.chunks);
    ASSERT_EQ(track.chunks.size(), 1u);
    EXPECT_FALSE(track.chunks[0].finite);
    platform::Surface every(AreaSize, AreaSize);
    DrawGround(every, Look());
    DrawTrack(every, Look(), Degree(), track.points);
    DrawTrack(area, Look(), Degree(), track.points, track.chunks);
    EXPECT_EQ(every.pixel(0, 130), Orange);  // the line down column 0
    EXPECT_EQ(DifferingPixels(every, area), 0);
}

}  // namespace
}  // namespace marvenna::map
