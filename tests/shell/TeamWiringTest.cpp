// Start-up wires the team sharing to the map and the Go-To panel: Wpt > Team... with the
// sharing off says so; with a real mosquitto broker (started on a free loopback port, skipped
// where it is not installed) a member heard is drawn on the map, chosen in the list it
// becomes the go-to target named on the Go-To panel, and its next report moves the target.

#include <fstream>
#include <string>

#include "core/NavState.h"
#include "map/MapScreen.h"
#include "navigation/GoToPanel.h"
#include "navigation/NavigateScreen.h"
#include "resources/Commands.h"
#include "resources/GoToPanelLayout.h"
#include "team/TeamLink.h"
#include "tests/shell/ShellFixture.h"
#include "tests/team/Broker.h"

namespace marvenna::testing {
namespace {

using namespace std::chrono_literals;

class TeamWiringTest : public ShellTest {};

TEST_F(TeamWiringTest, TeamWithTheSharingOffSaysSo) {
    Start();
    screens.map->show();
    ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::WaypointTeam));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].caption, u"Team");
    EXPECT_EQ(prompts.boxes()[0].text,
              u"Team sharing is off: name a broker (TeamBroker) in the settings.");
    EXPECT_TRUE(prompts.lists().empty());
}

TEST_F(TeamWiringTest, AMemberChosenInTheListIsTheTargetAndMovesIt) {
    if (!team::testing::HaveMosquitto())
        GTEST_SKIP() << "mosquitto is not installed";
    team::testing::Broker broker(team::testing::FreePort());
    ASSERT_TRUE(broker.ready());
    const std::string address = "127.0.0.1:" + std::to_string(broker.port());
    std::ofstream(folder.file("settings.ini"))
        << "[SOFTWARE.Apps.ZEQ-HSI]\nTeamBroker=" << address
        << "\nTeamTopic=team/wiring\nTeamName=Alpha\nTeamInterval=1\n";
    Start();
    ASSERT_TRUE(prompts.boxes().empty());

    team::TeamLink bravo;
    team::TeamSettings s;
    s.broker = address;
    s.topic = "team/wiring";
    s.name = "Bravo";
    s.interval = 1;
    std::string why;
    ASSERT_TRUE(bravo.start(s, why)) << why;
    int64_t sentAt = 0;  // Bravo's clock [ms]
    auto heardAt = [&](double lat) {
        return team::testing::WaitFor(
            [&] {
                bravo.publish(team::TeamReport{"", "", lat, 10.45, 500, 0, 0}, sentAt += 1100);
                gps::updateFanOut.dispatchLive(SentenceCode::Other, "$GPXXX\n");
                return navState.targetColat != 0.0 &&
                       std::abs(navState.targetColat - (90.0 - lat)) < 1e-9;
            },
            10s);
    };
    // Heard: in the list of Wpt > Team..., which chooses it.
    ASSERT_TRUE(team::testing::WaitFor(
        [&] {
            bravo.publish(team::TeamReport{"", "", 48.3, 10.45, 500, 0, 0}, sentAt += 1100);
            gps::updateFanOut.dispatchLive(SentenceCode::Other, "$GPXXX\n");
            prompts.clear();
            prompts.chooseItemAt(-1);
            ChooseMenuItem(*screens.map, resources::commands::WaypointTeam);
            return !prompts.lists().empty();
        },
        10s));
    EXPECT_EQ(prompts.lists().back().first, u"Go to a team member");
    ASSERT_EQ(prompts.lists().back().second.size(), 1u);
    EXPECT_EQ(prompts.lists().back().second[0].rfind(u"Bravo  ", 0), 0u);
    EXPECT_FALSE(screens.navigate->modes().navOn);  // cancelled: nothing changed

    prompts.chooseItemAt(0);
    ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::WaypointTeam));
    EXPECT_TRUE(screens.navigate->modes().navOn);
    EXPECT_NEAR(navState.targetColat, 90.0 - 48.3, 1e-9);
    EXPECT_NEAR(navState.targetWest, -10.45, 1e-9);
    EXPECT_EQ(screens.goTo->getText(resources::gotopanel::FileNameLabel), u"Bravo");
    EXPECT_EQ(screens.goTo->shownTitle(), u"Bravo");
    ASSERT_TRUE(heardAt(48.31));  // the next report moves the target

    // Another target set meanwhile ends the following: the member's reports leave it alone.
    navState.targetColat = 40.0;
    ASSERT_FALSE(team::testing::WaitFor(
        [&] {
            bravo.publish(team::TeamReport{"", "", 48.32, 10.45, 500, 0, 0}, sentAt += 1100);
            gps::updateFanOut.dispatchLive(SentenceCode::Other, "$GPXXX\n");
            return navState.targetColat != 40.0;
        },
        2s));
}

}  // namespace
}  // namespace marvenna::testing
