// The map area composed from kept pictures (map/AreaComposer.h) through the real screen: after
// every step of a sequence a user's session goes through (fixes inside the view and beyond it,
// pan and zoom, the track growing on and off the area, the waypoints and the team changing,
// the adjoining map taking over, calibration), the area and the window hold exactly the
// pixels a whole redraw gives; and a fix that changes nothing copies nothing to the window.

#include <functional>
#include <vector>

#include "map/AreaComposer.h"
#include "platform/widgets/QtAccess.h"
#include "resources/Commands.h"
#include "tests/map/MapFixture.h"

namespace marvenna::testing {
namespace {

namespace cmd = resources::commands;

struct Follower : map::WaypointFollower {
    FollowedRoute followed;
    FollowedRoute& followedRoute() override { return followed; }
    void stepWaypoint(bool) override {}
};

struct Team : map::TeamView {
    std::vector<map::TeamPosition> members;
    std::vector<map::TeamPosition> teamPositions() const override { return members; }
    void chooseTeamTarget() override {}
};

// `count` points on a loop that leaves the one-degree map on every side.
std::string WanderingTrack(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        const double t = i * 6.283185307179586 / count;
        const auto r =
            EncodeTrackRecord({40.5 + 0.7 * std::sin(3 * t), -10.5 - 0.7 * std::cos(2 * t)});
        bytes.append(r.data(), r.size());
    }
    return bytes;
}

class AreaCompositionTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        // Two maps one above the other, one degree each, the south one naming the north one.
        image("south.jpg", 240, 240, QColor(255, 255, 255));
        image("north.jpg", 240, 240, QColor(0, 160, 0));
        file("south.cal", CalibrationLines("south.jpg", 10, 11, 50, 49, "north.jpg"));
        file("north.cal", CalibrationLines("north.jpg", 10, 11, 51, 50));
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"MapConnect", 1);
        key.close();
        map->loadMapSettings();
        loadMap(dir.file("south.jpg"));
        ASSERT_TRUE(map->loadTrack(Wide(file("w.trk", WanderingTrack(5000))), u"w.trk"));
        Route& r = follower.followed.route;
        for (double d : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            Waypoint w;
            w.latitude = 40 + d;
            w.longitude = -10 - (1 - d);
            r.append(w);
        }
        follower.followed.current = r.at(2);
        map->setWaypointFollower(&follower);
        map->showWaypoints();
        team.members = {{40.3, -10.3, u"Alpha 1 s", false, false},
                        {40.6, -10.8, u"Bravo 2 s", true, true}};
        map->setTeamView(&team);
        map->watchAreaCopies([this](const platform::Rect& copied) { copies.push_back(copied); });
        showMap();
    }

    // The area as a whole redraw of the screen's inputs draws it, against the composed one;
    // and the window as it is against the window after a whole repaint.
    void expectWholeRedrawsPixels(const std::string& step) {
        SCOPED_TRACE(step);
        const platform::Surface& composed = map->area();
        platform::Surface whole(map::AreaSize, map::AreaSize);
        map::DrawMapArea(whole, map->areaInputs());
        int differing = 0;
        for (int y = 0; y < map::AreaSize; ++y) {
            for (int x = 0; x < map::AreaSize; ++x) {
                if (composed.pixel(x, y) != whole.pixel(x, y))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0);
        const QImage window = platform::GrabScreen(*map);
        map->repaint();
        Settle();
        EXPECT_TRUE(window == platform::GrabScreen(*map));
    }

    Follower follower;
    Team team;
    std::vector<platform::Rect> copies;
};

TEST_F(AreaCompositionTest, EveryStepGivesTheWholeRedrawsPixels) {
    const map::AreaComposer::Counts& counts = map->composer().counts();
    struct Step {
        const char* name;
        std::function<void()> act;
        // What the step may cost: the background drawn anew, or the marker alone.
        bool background;
    };
    const Step steps[] = {
        {"first fix", [&] { fix(40.5, -10.5, 7, 30); }, false},
        {"the adjoining map joins above", [&] { fix(40.2, -10.5, 7, 0); }, true},
        {"the marker moves inside the view", [&] { fix(40.45, -10.55, 7, 200); }, false},
        {"the track grows inside the area",
         [&] {
             map->appendTrackPoint({40.4, -10.4});
             fix(40.45, -10.56, 7, 200);
         },
         true},
        {"the track grows outside the area",
         [&] {
             for (int i = 0; i < 1500; ++i)  // past a chunk's end
                 map->appendTrackPoint({39.0 - i * 1e-4, -12.0});
             fix(40.45, -10.57, 7, 200);
         },
         true},
        {"the track comes back",
         [&] {
             map->appendTrackPoint({40.2, -10.2});
             fix(40.45, -10.57, 7, 201);
         },
         true},
        {"a waypoint moves",
         [&] {
             follower.followed.route.at(1)->latitude += 0.05;
             fix(40.45, -10.57, 7, 201);
         },
         true},
        {"the current waypoint steps",
         [&] {
             follower.followed.current = follower.followed.route.at(3);
             fix(40.45, -10.57, 7, 201);
         },
         true},
        {"a waypoint is added",
         [&] {
             Waypoint w;
             w.latitude = 40.95;
             w.longitude = -10.05;
             follower.followed.route.append(w);
             fix(40.45, -10.57, 7, 201);
         },
         true},
        {"the team moves",
         [&] {
             team.members[0].colat += 0.02;
             team.members[0].label = u"Alpha 2 s";
             fix(40.45, -10.57, 7, 201);
         },
         true},
        {"pan",
         [&] {
             PressAt(*map, 100, 150);
             MoveTo(*map, 130, 170);
             ReleaseAt(*map, 130, 170);
         },
         true},
        {"the marker moves after the pan", [&] { fix(40.47, -10.6, 7, 90); }, false},
        {"zoom in",
         [&] {
             ASSERT_TRUE(PressToolButton(*map, cmd::ZoomMode));
             PressAt(*map, 60, 114);
             MoveTo(*map, 160, 214);
             ReleaseAt(*map, 160, 214);
         },
         true},
        {"a fix beyond the view moves it", [&] { fix(40.8, -10.2, 7, 10); }, true},
        {"the track grows while zoomed in",
         [&] {
             map->appendTrackPoint({40.81, -10.21});
             fix(40.8, -10.2, 7, 11);
         },
         true},
        {"View all", [&] { ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapViewAll)); }, true},
        {"the adjoining map takes over", [&] { fix(39.9, -10.5, 7, 0); }, true},
        {"the marker moves on the new map", [&] { fix(39.85, -10.52, 7, 5); }, false},
        {"calibration mode", [&] { ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapCalibrate)); }, true},
        {"a fix while calibrating", [&] { fix(39.86, -10.52, 7, 5); }, false},
        {"the team is gone",
         [&] {
             team.members.clear();
             map->showTeamChange();
         },
         true},
        {"the waypoints are hidden",
         [&] {
             map->hideWaypoints();
             map->repaint();
         },
         true},
        {"the track is closed", [&] { ASSERT_TRUE(ChooseMenuItem(*map, cmd::TrackClose)); }, true},
        {"a fix with nothing but the map", [&] { fix(39.84, -10.51, 7, 6); }, false},
    };
    for (const Step& step : steps) {
        const uint64_t backgrounds = counts.backgrounds;
        step.act();
        Settle();
        EXPECT_EQ(counts.backgrounds > backgrounds, step.background) << step.name;
        expectWholeRedrawsPixels(step.name);
    }
    EXPECT_GT(counts.trackAppends, 0u);
}

TEST_F(AreaCompositionTest, AnUnchangedFixCopiesNothingAndAMovedMarkerOnlyItsPlaces) {
    fix(40.5, -10.5, 7, 30);
    copies.clear();
    for (int i = 0; i < 3; ++i) fix(40.5, -10.5, 7, 30);
    EXPECT_TRUE(copies.empty());
    // Another sentence, or a fix without satellites, draws nothing either.
    map->update(SentenceCode::Rmc);
    fix(40.5, -10.5, 0, 30);
    EXPECT_TRUE(copies.empty());

    fix(40.5, -10.5, 7, 60);  // only the course
    ASSERT_EQ(copies.size(), 1u);
    // The old marker (tip at the centre, 30 px behind it to the south-west) and the new one,
    // no more than their boxes.
    EXPECT_LE(copies[0].width(), 40);
    EXPECT_LE(copies[0].height(), 40);
    EXPECT_GE(copies[0].left, 80);
    EXPECT_LE(copies[0].right, 160);
    expectWholeRedrawsPixels("the course changed");
}

// The Dist marks lie on the window, not in the area: the next fix takes them away as every
// fix did, even one that changes nothing of the area.
TEST_F(AreaCompositionTest, TheNextFixTakesTheDistMarksAwayWhole) {
    fix(40.5, -10.5, 7, 30);
    ASSERT_TRUE(PressToolButton(*map, cmd::DistMode));
    Tap(*map, 60, 114);
    ASSERT_EQ(PixelOf(*map, platform::BackgroundId, 60, 114), QColor(255, 0, 0));
    copies.clear();
    fix(40.5, -10.5, 7, 30);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], (platform::Rect{0, 0, map::AreaSize, map::AreaSize}));
    EXPECT_EQ(PixelOf(*map, platform::BackgroundId, 60, 114), areaPixel(60, 114 - map::AreaTop));
    copies.clear();
    fix(40.5, -10.5, 7, 30);
    EXPECT_TRUE(copies.empty());
}

}  // namespace
}  // namespace marvenna::testing
