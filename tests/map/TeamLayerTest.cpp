// The team's layer on the pixels of the map area: a diamond at each member's point, purple,
// grey once stale, ringed in green while followed; its label beside it, on the left near the
// right edge; members off the area left out.

#include <gtest/gtest.h>

#include "map/TeamLayer.h"

namespace marvenna::map {
namespace {

using platform::MakeColour;

constexpr platform::ColourRef Ground = MakeColour(200, 192, 192);
constexpr platform::ColourRef Purple = MakeColour(160, 0, 160);
constexpr platform::ColourRef Grey = MakeColour(128, 128, 128);
constexpr platform::ColourRef Green = MakeColour(0, 160, 0);
constexpr platform::ColourRef White = MakeColour(255, 255, 255);

platform::Surface Area() {
    platform::Surface area(240, 240);
    area.fillRect(platform::Rect{0, 0, 240, 240}, platform::Brush{Ground});
    return area;
}

// Whether any pixel of the rectangle has `colour`.
bool Holds(const platform::Surface& s, int left, int top, int right, int bottom,
           platform::ColourRef colour) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (s.pixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

TEST(TeamLayer, DiamondsInTheirColoursWithTheirLabels) {
    platform::Surface area = Area();
    const TeamMarker markers[] = {
        {60, 60, u"Alpha 5 s", false, false},
        {60, 140, u"Bravo 3 min", true, false},
        {60, 200, u"Charlie 1 s", false, true},
    };
    DrawTeamMarkers(area, markers);
    EXPECT_EQ(area.pixel(60, 60), Purple);
    EXPECT_EQ(area.pixel(60, 140), Grey);
    EXPECT_EQ(area.pixel(60, 200), Purple);
    EXPECT_EQ(area.pixel(60, 200 - TeamMarkerRadius), Green);  // the rim of the followed one
    EXPECT_FALSE(Holds(area, 50, 50, 71, 71, Green));
    EXPECT_NE(area.pixel(60 + TeamMarkerRadius + 1, 60), Purple);  // a diamond, no more
    // The label to the right: white background with dark text.
    EXPECT_TRUE(Holds(area, 70, 52, 130, 68, White));
    EXPECT_TRUE(Holds(area, 70, 52, 130, 68, MakeColour(0, 0, 0)));
    EXPECT_TRUE(Holds(area, 70, 132, 140, 148, Grey));  // a stale one's text is grey
}

TEST(TeamLayer, NearTheRightEdgeTheLabelGoesLeftAndOffTheAreaNothingIsDrawn) {
    platform::Surface area = Area();
    const TeamMarker markers[] = {
        {230, 100, u"Delta 2 s", false, false},
        {-20, 30, u"Echo", false, false},
        {100, 260, u"Foxtrot", false, false},
    };
    DrawTeamMarkers(area, markers);
    EXPECT_EQ(area.pixel(230, 100), Purple);
    EXPECT_TRUE(Holds(area, 150, 92, 222, 108, White));
    EXPECT_FALSE(Holds(area, 236, 92, 240, 108, White));
    EXPECT_FALSE(Holds(area, 0, 0, 240, 60, White));      // Echo: no label either
    EXPECT_FALSE(Holds(area, 0, 200, 240, 240, Purple));  // Foxtrot below the area
}

}  // namespace
}  // namespace marvenna::map
