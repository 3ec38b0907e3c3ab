// Start-up wires track and route following to the map: the track panel loads and follows the
// map's track and hears of its closing, the route panel shows its waypoints on the map and the
// map's Wpt menu steps them; tear-down with both following modes in use.

#include <cstring>
#include <fstream>
#include <string>

#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "map/MapScreen.h"
#include "navigation/GoToPanel.h"
#include "navigation/RoutePanel.h"
#include "navigation/TrackPanel.h"
#include "resources/Commands.h"
#include "resources/GoToPanelLayout.h"
#include "resources/RoutePanelLayout.h"
#include "resources/TrackPanelLayout.h"
#include "tests/shell/ShellFixture.h"

namespace marvenna::testing {
namespace {

std::string Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string Track() {
    std::string bytes;
    for (const double c : {40.0, 40.001}) {
        const double w = -10.0;
        char record[16];
        std::memcpy(record, &c, 8);
        std::memcpy(record + 8, &w, 8);
        bytes.append(record, 16);
    }
    return bytes;
}

class FollowingWiringTest : public ShellTest {};

TEST_F(FollowingWiringTest, TheTrackPanelFollowsTheMapsTrack) {
    Start();
    const std::string path = Write(folder.file("flown.trk"), Track());
    screens.navigate->show();
    screens.navigate->showTrack(true);
    prompts.chooseFile(FromWindows1252(path));
    ASSERT_TRUE(Press(*screens.track, resources::trackpanel::LoadButton));
    EXPECT_EQ(screens.map->trackCount(), 2);
    ASSERT_TRUE(Press(*screens.track, resources::trackpanel::SwitchButton));
    EXPECT_TRUE(screens.navigate->modes().trackOn);
    ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::TrackClose));
    EXPECT_FALSE(screens.navigate->modes().trackOn);
    // Tear-down with a track loaded and following on.
    prompts.chooseFile(FromWindows1252(path));
    ASSERT_TRUE(Press(*screens.track, resources::trackpanel::LoadButton));
    ASSERT_TRUE(Press(*screens.track, resources::trackpanel::SwitchButton));
    ASSERT_TRUE(screens.navigate->modes().trackOn);
}

TEST_F(FollowingWiringTest, TheRoutePanelsWaypointsAreOnTheMapAndItsWptMenuStepsThem) {
    Start();
    const std::string a =
        Write(folder.file("A.pos"), "$GPHOM,01000.0000,E,4800.0000,N,500,0,0,0*12\r\n");
    const std::string b =
        Write(folder.file("B.pos"), "$GPHOM,01006.0000,E,4800.0000,N,510,0,0,0*12\r\n");
    const std::string route = Write(folder.file("Two.wpt"), "$GPRT,1,200,0*12\r\n$GPWPT,A," + a +
                                                                "*12\r\n$GPWPT,B," + b + "*12\r\n");
    screens.navigate->show();
    screens.navigate->showRoute(true);
    prompts.chooseFile(FromWindows1252(route));
    ASSERT_TRUE(Press(*screens.route, resources::routepanel::LoadButton));
    ASSERT_TRUE(Press(*screens.route, resources::routepanel::SwitchButton));
    EXPECT_TRUE(screens.map->waypointsShown);
    ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::NextWaypoint));
    ASSERT_NE(screens.route->currentWaypoint(), nullptr);
    EXPECT_EQ(screens.route->currentWaypoint()->title, u"B");
    screens.map->drawArea();  // draws the followed route; tear-down follows with it on
}

// A Dist measurement makes the measured point the target: the Go-To panel names it, where
// it named the former target before.
TEST_F(FollowingWiringTest, ADistMeasurementIsTheTargetTheGoToPanelShows) {
    Start();
    const std::string target =
        Write(folder.file("Tower.pos"), "$GPHOM,01000.0000,E,4800.0000,N,500,0,0,0*12\r\n");
    ASSERT_TRUE(screens.goTo->loadTarget(FromWindows1252(target), u"Tower"));
    const std::string path = Write(folder.file("flown.trk"), Track());
    screens.navigate->show();
    screens.navigate->showTrack(true);
    prompts.chooseFile(FromWindows1252(path));
    ASSERT_TRUE(Press(*screens.track, resources::trackpanel::LoadButton));  // a frame for Dist
    screens.map->show();
    ASSERT_TRUE(PressToolButton(*screens.map, resources::commands::DistMode));
    Tap(*screens.map, 60, 114);
    EXPECT_EQ(screens.goTo->getText(resources::gotopanel::FileNameLabel), u"Tower");
    Tap(*screens.map, 180, 234);
    EXPECT_EQ(screens.goTo->getText(resources::gotopanel::FileNameLabel), u"Dist");
    char dms[DmsTextRoom];
    EXPECT_EQ(screens.goTo->getText(resources::gotopanel::LatitudeLabel),
              FromWindows1252(FormatDmsLat(navState.targetColat, dms, sizeof dms)));
    EXPECT_EQ(screens.goTo->getText(resources::gotopanel::LongitudeLabel),
              FromWindows1252(FormatDmsLon(navState.targetWest, dms, sizeof dms)));
    EXPECT_NE(screens.goTo->getText(resources::gotopanel::LatitudeLabel), u"48\u00B0 0' 0\" N");
}

}  // namespace
}  // namespace marvenna::testing
