// The pointer modes: zoom bands (too small, in, out, wide), the image proportion kept,
// dragging with the pen and its row limits, the release rule, the mode button, and the
// distance text.

#include <gtest/gtest.h>

#include "map/PointerModes.h"
#include "map/SlotGeometry.h"

namespace marvenna::map {
namespace {

// A 400 x 300 map whose degPerPixelX is twice its degPerPixelY, at View all.
struct ZoomFixture : ::testing::Test {
    ZoomFixture() {
        slot.width = 400;
        slot.height = 300;
        slot.top = 40;
        slot.bottom = 41.5;  // 0.005 a row
        slot.left = -10;
        slot.right = -14;  // 0.01 a column
        // The slot's scale is set before the view is made from the slot. Rows are 1.5 / 300 =
        // 0.005 degrees and columns 4 / 400 = 0.01, which is the ratio of 2 that the zoom tests
        // expect to find again.
        UpdateScale(slot);
        view = ViewAll(slot);
        state.choose(PointerMode::Zoom);
    }
    // A band from `from` to `to` (window points), as the tracker reports it.
    bool band(PixelPoint from, PixelPoint to) {
        // The press comes first because FinishZoom works on the state it leaves behind, as well as
        // on the band.
        EXPECT_EQ(Press(state, from, true), PressAction::ZoomBand);
        return FinishZoom(state, view, NormalisedBand(from, to), slot.degPerPixelX,
                          slot.degPerPixelY);
    }
    SlotGeometry slot;
    MapView view;
    PointerState state;
};

TEST_F(ZoomFixture, BandNarrowerOrLowerThan10DoesNothing) {
    const MapView before = view;
    // One short side is enough to refuse the band, however long the other is.
    EXPECT_FALSE(band({50, 100}, {59, 300}));  // 9 x 200
    EXPECT_FALSE(band({50, 100}, {250, 109}));
    EXPECT_EQ(view, before);
    // The end point is moved to the band's left column and the press row even though the view
    // stays as it was.
    EXPECT_EQ(state.endPoint, (PixelPoint{50, 100}));
}

TEST_F(ZoomFixture, TenByTenZoomsInKeepingTheImageProportion) {
    EXPECT_TRUE(band({100, 150}, {110, 160}));
    EXPECT_NEAR(view.degPerScreenX / view.degPerScreenY, 2.0, 1e-9);
    // Window row 150 is area row 96, and 96 * 0.00625 puts the new top at 40.6. The band's ten
    // rows become the full height of the view.
    EXPECT_NEAR(view.viewTop, 40 + (150 - 54) * (1.5 / 240), 1e-12);
    EXPECT_NEAR(view.viewBottom - view.viewTop, 10 * (1.5 / 240), 1e-12);
}

TEST_F(ZoomFixture, LeftwardsBandZoomsOutByItsLongerSideAtEachEnd) {
    const double height = view.viewBottom - view.viewTop;
    const double centreW = (view.viewLeft + view.viewRight) / 2;
    EXPECT_TRUE(band({200, 100}, {100, 150}));  // 100 x 50, drawn leftwards
    // The longer side, 100, is added to the 240 rows at both ends, so the view grows to 440 / 240
    // of its height, from 1.5 to 2.75 degrees, about the same centre.
    EXPECT_NEAR(view.viewBottom - view.viewTop, height * 440 / 240, 1e-12);
    EXPECT_NEAR((view.viewLeft + view.viewRight) / 2, centreW, 1e-12);
    EXPECT_NEAR(view.degPerScreenX / view.degPerScreenY, 2.0, 1e-9);
    EXPECT_EQ(state.endPoint, (PixelPoint{100, 100}));
}

TEST_F(ZoomFixture, WideBandSpansItsWidthAndCentresOnItsMiddleRow) {
    const MapView before = view;
    EXPECT_TRUE(band({20, 80}, {140, 140}));  // 120 x 60
    EXPECT_NEAR(view.viewLeft, before.viewLeft - 20 * before.degPerScreenX, 1e-12);
    EXPECT_NEAR(view.viewRight, before.viewLeft - 140 * before.degPerScreenX, 1e-12);
    // The band covers 120 of the 240 columns, which halves the scale. The height then follows from
    // the image proportion and not from the band's 60 rows, so only the middle row is kept.
    EXPECT_NEAR(view.degPerScreenX, before.degPerScreenX / 2, 1e-12);
    const double middle = before.viewTop + 56 * before.degPerScreenY;  // area y 26 + 30
    EXPECT_NEAR((view.viewTop + view.viewBottom) / 2, middle, 1e-12);
    EXPECT_NEAR(view.degPerScreenX / view.degPerScreenY, 2.0, 1e-9);
}

TEST_F(ZoomFixture, BandDrawnUpwardsHangsBelowThePressPoint) {
    const MapView before = view;
    EXPECT_TRUE(band({60, 200}, {100, 150}));  // up and right: 40 x 50
    // The top is taken from the press row 200, not from row 150 where the pen ended: 40 + 146 *
    // 0.00625 = 40.9125.
    EXPECT_NEAR(view.viewTop, before.viewTop + (200 - 54) * before.degPerScreenY, 1e-12);
}

TEST(PointerDrag, MapFollowsThePenWithinTheAreaRows) {
    MapView view;
    view.viewTop = 40;
    view.viewBottom = 41;
    view.viewLeft = -10;
    view.viewRight = -11;
    view.degPerScreenX = view.degPerScreenY = 1.0 / 240;
    PointerState s;
    // A drag starts even with the last argument false, whereas a Dist press needs it true.
    EXPECT_EQ(Press(s, {100, 100}, false), PressAction::DragStart);
    EXPECT_TRUE(s.dragging);
    // The pen goes 10 right and 20 down and the map goes with it, so the view itself shifts west
    // and north.
    EXPECT_TRUE(Move(s, view, {110, 120}));
    EXPECT_DOUBLE_EQ(view.viewLeft, -10 + 10.0 / 240);  // west
    EXPECT_DOUBLE_EQ(view.viewTop, 40 - 20.0 / 240);    // north
    EXPECT_DOUBLE_EQ(view.viewBottom - view.viewTop, 1.0);
    const MapView held = view;
    // Rows 54 and 294 are both refused and 55 is accepted. A refused move leaves the press point
    // alone, so the next accepted one is measured from (110, 120) and the map catches up in one
    // step.
    EXPECT_FALSE(Move(s, view, {150, 54}));
    EXPECT_FALSE(Move(s, view, {150, 294}));
    EXPECT_EQ(view, held);
    EXPECT_EQ(s.pressPoint, (PixelPoint{110, 120}));
    EXPECT_TRUE(Move(s, view, {110, 55}));
    EXPECT_TRUE(Release(s));
    EXPECT_FALSE(s.dragging);
    EXPECT_FALSE(Move(s, view, {120, 100}));
}

TEST(PointerModes, ModeButtonSwapsDragAndZoomOnlyAndDistMeasuresInTwoPresses) {
    PointerState s;
    s.toggleDragZoom();
    EXPECT_EQ(s.mode, PointerMode::Zoom);
    s.toggleDragZoom();
    EXPECT_EQ(s.mode, PointerMode::Drag);
    s.choose(PointerMode::Dist);
    s.toggleDragZoom();
    EXPECT_EQ(s.mode, PointerMode::Dist);

    EXPECT_EQ(Press(s, {10, 100}, false), PressAction::None);
    EXPECT_EQ(s.distClicks, 0);
    EXPECT_EQ(Press(s, {10, 100}, true), PressAction::DistFirst);
    EXPECT_EQ(s.distClicks, 1);
    EXPECT_FALSE(Release(s));
    EXPECT_EQ(Press(s, {50, 150}, true), PressAction::DistSecond);
    // The second press goes to the end point and leaves the first in place, so both ends of the
    // distance are at hand. The count is back at 0, and a third press would begin a new
    // measurement.
    EXPECT_EQ(s.pressPoint, (PixelPoint{10, 100}));
    EXPECT_EQ(s.endPoint, (PixelPoint{50, 150}));
    EXPECT_EQ(s.distClicks, 0);

    // This leaves one press pending; unless choose cleared it, the next press would count as the
    // second.
    Press(s, {10, 100}, true);
    s.choose(PointerMode::Dist);  // choosing a mode starts the measurement anew
    EXPECT_EQ(Press(s, {10, 100}, true), PressAction::DistFirst);
}

TEST(PointerModes, DistanceTextInKilometresWithThreeDigits) {
    // The fraction is padded with zeros to three digits; without that, 5 metres would read as 0.5.
    EXPECT_EQ(DistanceText(999), "0.999 Km");
    EXPECT_EQ(DistanceText(1000), "1.000 Km");
    EXPECT_EQ(DistanceText(5), "0.005 Km");
    EXPECT_EQ(DistanceText(123456), "123.456 Km");
}

}  // namespace
}  // namespace marvenna::map
