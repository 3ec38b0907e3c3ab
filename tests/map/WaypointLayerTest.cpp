// The waypoint overlay: the layer on the pixels of the 240 x 240 surface (the route's line,
// with and without loop, the discs and the current one), and the screen's part: showing and
// hiding the waypoints with the geographic frame they give, and the Wpt menu.

#include "map/MapLayers.h"
#include "resources/Commands.h"
#include "tests/map/MapFixture.h"
#include "tests/support/Contrast.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::mapscreen;
namespace cmd = resources::commands;

using platform::ColourRef;
using platform::MakeColour;

constexpr ColourRef Grey = MakeColour(200, 192, 192);
constexpr ColourRef Red = MakeColour(255, 0, 0);
constexpr ColourRef Blue = MakeColour(0, 0, 255);
constexpr ColourRef Orange = MakeColour(253, 148, 39);
constexpr ColourRef Green = MakeColour(0, 255, 0);

map::MapLook Look() {
    map::MapLook l;
    l.ground = {Grey};
    l.waypointLine = {Blue, 3};
    l.waypointRim = {Red, 2};
    l.waypointDisc = {Blue};
    l.currentWaypointRim = {Orange, 3};
    l.currentWaypointDisc = {Green};
    return l;
}

// One degree a pixel from C 0, W 0: area pixel (x, y) is C y, W -x.
map::MapView PixelDegrees() {
    map::MapView v;
    v.viewBottom = 240;
    v.viewRight = -240;
    v.degPerScreenX = v.degPerScreenY = 1.0;
    return v;
}

Waypoint At(int x, int y) {
    Waypoint w;
    w.latitude = y + 0.5;
    w.longitude = -(x + 0.5);
    return w;
}

// Three waypoints at (40, 40), (200, 40) and (120, 200).
Route Triangle(bool loop) {
    Route r;
    r.loop = loop;
    r.append(At(40, 40));
    r.append(At(200, 40));
    r.append(At(120, 200));
    return r;
}

struct WaypointLayerTest : ::testing::Test {
    WaypointLayerTest() : area(map::AreaSize, map::AreaSize) { map::DrawGround(area, Look()); }
    platform::Surface area;
};

TEST_F(WaypointLayerTest, TheLineJoinsTheWaypointsInOrderAndBackToTheFirstOnlyWhenLooping) {
    struct Row {
        bool loop;
        ColourRef closing;  // the middle of the segment from the third back to the first
    };
    for (const Row& row : {Row{true, Blue}, Row{false, Grey}}) {
        map::DrawGround(area, Look());
        Route route = Triangle(row.loop);
        map::DrawWaypoints(area, Look(), PixelDegrees(), route, nullptr);
        SCOPED_TRACE(row.loop ? "loop" : "no loop");
        EXPECT_EQ(area.pixel(120, 40), Blue);   // first to second
        EXPECT_EQ(area.pixel(160, 120), Blue);  // second to third
        EXPECT_EQ(area.pixel(80, 120), row.closing);
        // The line is 3 wide: one pixel either side of it, not more.
        EXPECT_EQ(area.pixel(120, 41), Blue);
        EXPECT_EQ(area.pixel(120, 39), Blue);
        EXPECT_EQ(area.pixel(120, 42), Grey);
        EXPECT_EQ(area.pixel(120, 38), Grey);
    }
}

TEST_F(WaypointLayerTest, DiscsAreBlueWithRedRimsAndTheCurrentOneGreenWithAnOrangeRim) {
    Route route = Triangle(false);
    const Waypoint* current = route.at(1);
    map::DrawWaypoints(area, Look(), PixelDegrees(), route, current);
    // Where the layer put them, written back into the waypoints.
    EXPECT_EQ(route.at(0)->mapX, 40);
    EXPECT_EQ(route.at(0)->mapY, 40);
    EXPECT_EQ(route.at(1)->mapX, 200);
    EXPECT_EQ(route.at(2)->mapY, 200);
    struct Row {
        int index;
        ColourRef inside, rimInner, rimOuter;  // rim: 3 rows (current) or 2 above the bottom
    };
    for (const Row& row :
         {Row{0, Blue, Blue, Red}, Row{1, Green, Orange, Orange}, Row{2, Blue, Blue, Red}}) {
        SCOPED_TRACE(row.index);
        const int x = route.at(row.index)->mapX;
        const int y = route.at(row.index)->mapY;
        EXPECT_EQ(area.pixel(x - 6, y + 6), row.inside);  // beside and below the number
        EXPECT_EQ(area.pixel(x - 7, y - 7), row.inside);
        EXPECT_EQ(area.pixel(x, y + 11), row.rimOuter);
        EXPECT_EQ(area.pixel(x, y + 10), row.rimOuter);
        EXPECT_EQ(area.pixel(x, y + 9), row.rimInner);
        EXPECT_EQ(area.pixel(x, y - 14), Grey);        // beyond the disc
        EXPECT_NE(area.pixel(x, y + 12), row.inside);  // the box ends there
    }
}

TEST_F(WaypointLayerTest, EachDiscCarriesItsNumberOnTheDiscsColour) {
    Route route = Triangle(false);
    map::DrawWaypoints(area, Look(), PixelDegrees(), route, route.at(2));
    // Somewhere in the cell from y - 8 down, a text pixel (neither disc nor rim colour).
    for (int i = 0; i < 3; ++i) {
        const int x = route.at(i)->mapX;
        const int y = route.at(i)->mapY;
        int textPixels = 0;
        for (int dy = -8; dy < 6; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const ColourRef c = area.pixel(x + dx, y + dy);
                if (c != Blue && c != Green)
                    ++textPixels;
            }
        EXPECT_GT(textPixels, 3) << "waypoint " << i + 1;
        // Nothing of the number above its top row.
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(area.pixel(x + dx, y - 9), i == 2 ? Green : Blue) << i << " " << dx;
    }
}

TEST_F(WaypointLayerTest, WaypointsFarOutsideTheAreaDrawOnlyWhatFallsInside) {
    Route route;
    route.append(At(120, 120));
    Waypoint far;
    far.latitude = 1e12;  // beyond any pixel: held at the projection's limit
    far.longitude = -1e12;
    route.append(far);
    map::DrawWaypoints(area, Look(), PixelDegrees(), route, route.at(1));
    EXPECT_EQ(route.at(1)->mapX, map::PixelLimit);
    EXPECT_EQ(area.pixel(120 - 6, 120 + 6), Blue);
    EXPECT_EQ(area.pixel(0, 0), Grey);
}

// ---- the screen ----

// Route following as the map sees it, with a route of its own.
struct Follower : map::WaypointFollower {
    FollowedRoute followed;
    std::vector<bool> steps;
    FollowedRoute& followedRoute() override { return followed; }
    void stepWaypoint(bool forward) override { steps.push_back(forward); }
};

class WaypointScreenTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        // Waypoints at 49 N 10 E, 49.5 N 10.5 E and 50 N 11 E (C 41, W -10 to C 40, W -11):
        // the middle one lies at the centre of the route's view.
        Route& r = follower.followed.route;
        for (double d : {0.0, 0.5, 1.0}) {
            Waypoint w;
            w.latitude = 41 - d;
            w.longitude = -10 - d;
            r.append(w);
        }
        r.routeView = map::FitRouteView(r);
        follower.followed.current = r.at(1);
        map->setWaypointFollower(&follower);
    }
    Follower follower;
};

TEST_F(WaypointScreenTest, ShownWithoutAFrameTheyGiveTheViewAndGoOnline) {
    map->showWaypoints();
    EXPECT_TRUE(map->waypointsShown);
    EXPECT_TRUE(map->geoView);
    EXPECT_TRUE(map->online);
    EXPECT_EQ(map->getText(ids::OnlineButton), u"ONLINE");
    EXPECT_EQ(map->view, map::ToMapView(follower.followed.route.routeView));
    EXPECT_EQ(map->mapScaleX, 1.0);
    map->drawArea();
    const Waypoint& middle = *follower.followed.route.at(1);
    EXPECT_EQ(middle.mapX, 120);
    EXPECT_EQ(middle.mapY, 120);
    EXPECT_EQ(areaPixel(114, 126), QColor(0, 255, 0));
    map->hideWaypoints();
    EXPECT_FALSE(map->waypointsShown);
    EXPECT_FALSE(map->geoView);
    map->drawArea();
    EXPECT_EQ(areaPixel(114, 126), QColor(200, 192, 192));
}

// The ratio of the colours themselves, against the guidelines' own figures: black on white
// 21:1, pure blue on white 8.59:1, black on pure blue 2.44:1 (what the numbers had).
TEST(ContrastRatio, MatchesTheGuidelinesFigures) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::blue, Qt::white), 8.59, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::blue), 2.44, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::green, Qt::green), 1.0, 1e-9);
}

// As the screen draws them: every pixel of a number that is not the disc's own colour reads
// at 4.5:1 or more against the disc, on the blue discs and on the current, green one.
TEST_F(WaypointScreenTest, TheNumbersReachTextContrastOnTheirDiscs) {
    map->showWaypoints();
    // Two degrees each way around the middle one: the waypoints at (60, 180), (120, 120) and
    // (180, 60), their discs whole in the area.
    map->view = {41.5, 39.5, -9.5, -11.5, 2.0 / 240, 2.0 / 240};
    map->drawArea();
    const Route& route = follower.followed.route;
    for (int i = 0; i < route.count(); ++i) {
        const Waypoint& w = *route.at(i);
        const QColor disc = areaPixel(w.mapX - 8, w.mapY);
        EXPECT_EQ(disc, i == 1 ? QColor(0, 255, 0) : QColor(0, 0, 255)) << "waypoint " << i + 1;
        int textPixels = 0;
        double lowest = 21;
        for (int y = w.mapY - map::WaypointNumberRise; y < w.mapY + 7; ++y) {
            for (int x = w.mapX - 6; x <= w.mapX + 6; ++x) {
                const QColor c = areaPixel(x, y);
                // Inside the rim (3 wide, from 12 px out) only.
                const int dx = x - w.mapX, dy = y - w.mapY;
                if (c == disc || dx * dx + dy * dy > 8 * 8)
                    continue;
                ++textPixels;
                lowest = std::min(lowest, ContrastRatio(c, disc));
            }
        }
        EXPECT_GT(textPixels, 3) << "waypoint " << i + 1;
        EXPECT_GE(lowest, TextContrast) << "waypoint " << i + 1;
    }
}

TEST_F(WaypointScreenTest, ACalibratedMapKeepsItsViewAndItsFrameWhenTheyAreHidden) {
    const std::string path = image("city.jpg", 480, 480);
    file("city.cal", CalibrationLines("city.jpg", 10, 12, 50, 48));
    loadMap(path);
    const map::MapView before = map->view;
    map->showWaypoints();
    EXPECT_EQ(map->view, before);
    map->hideWaypoints();
    EXPECT_TRUE(map->geoView);
}

TEST_F(WaypointScreenTest, ViewAllOnlyWhileShownAndWithWaypoints) {
    const map::MapView zero = map->view;
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::WaypointViewAll));
    EXPECT_EQ(map->view, zero);  // not shown: nothing
    map->showWaypoints();
    map->view.viewLeft += 1;
    map->mapScaleX = 0.5;
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::WaypointViewAll));
    EXPECT_EQ(map->view, map::ToMapView(follower.followed.route.routeView));
    EXPECT_EQ(map->mapScaleX, 1.0);
    EXPECT_EQ(map->mapScaleY, 1.0);
    follower.followed.current = nullptr;
    follower.followed.route.clear();
    map->view.viewLeft += 1;
    const map::MapView moved = map->view;
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::WaypointViewAll));
    EXPECT_EQ(map->view, moved);  // no waypoint: nothing
}

TEST_F(WaypointScreenTest, NextAndPrevWptStepTheFollower) {
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::NextWaypoint));
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::PreviousWaypoint));
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::NextWaypoint));
    EXPECT_EQ(follower.steps, (std::vector<bool>{true, false, true}));
}

TEST_F(WaypointScreenTest, HidingThemWithATrackLoadedKeepsTheFrame) {
    std::string bytes;
    for (const TrackPoint p : {TrackPoint{40.5, -10.5}, TrackPoint{40.6, -10.6}}) {
        bytes.append(reinterpret_cast<const char*>(&p.colat), 8);
        bytes.append(reinterpret_cast<const char*>(&p.west), 8);
    }
    const std::string track = file("t.trk", bytes);
    ASSERT_TRUE(map->loadTrack(Wide(track), u"t.trk"));
    map->showWaypoints();
    map->hideWaypoints();
    EXPECT_TRUE(map->geoView);
    map->closeTrack();
    EXPECT_FALSE(map->geoView);
}

}  // namespace
}  // namespace marvenna::testing
