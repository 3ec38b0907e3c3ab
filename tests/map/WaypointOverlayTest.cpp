// The view box of a followed route: the map's view fitting over its waypoints.

#include <gtest/gtest.h>

#include "map/WaypointOverlay.h"

namespace marvenna::map {
namespace {

Waypoint At(double colat, double west) {
    Waypoint w;
    w.latitude = colat;
    w.longitude = west;
    return w;
}

TEST(FitRouteView, SquareDegreesWithTheSmallerExtentCentred) {
    Route r;
    r.append(At(40, -10));
    r.append(At(41, -10.5));
    const RouteView box = FitRouteView(r);
    // v = 1 > h = 0.5: a quarter of a degree left and right.
    EXPECT_DOUBLE_EQ(box.viewTop, 40);
    EXPECT_DOUBLE_EQ(box.viewBottom, 41);
    EXPECT_DOUBLE_EQ(box.viewLeft, -9.75);
    EXPECT_DOUBLE_EQ(box.viewRight, -10.75);
    EXPECT_DOUBLE_EQ(box.degPerScreenX, 1.0 / 240);
    EXPECT_EQ(ToMapView(box), FitView(std::vector<GeoPoint>{{40, -10}, {41, -10.5}}));
}

TEST(FitRouteView, OneWaypointOrAllAtOnePlaceGiveTheCoincidentView) {
    for (int n : {1, 3}) {
        Route r;
        for (int i = 0; i < n; ++i) r.append(At(40.25, -10.5));
        const RouteView box = FitRouteView(r);
        EXPECT_DOUBLE_EQ(box.viewTop, 40.25 - CoincidentSpan / 2) << n;
        EXPECT_DOUBLE_EQ(box.viewLeft, -10.5 + CoincidentSpan / 2) << n;
        EXPECT_DOUBLE_EQ(box.degPerScreenY, CoincidentSpan / AreaSize) << n;
        EXPECT_EQ(GeoToArea(ToMapView(box), 40.25, -10.5), (PixelPoint{120, 120})) << n;
    }
    EXPECT_EQ(FitRouteView(Route{}), RouteView{});
}

}  // namespace
}  // namespace marvenna::map
