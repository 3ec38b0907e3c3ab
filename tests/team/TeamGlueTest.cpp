// The program's team sharing as the fan-out drives it, against a real mosquitto broker on a
// free loopback port: this device's fix goes out after a GGA from its receiver (never a
// replay's), the members heard fill the roster, a followed member moves the go-to target,
// settings that cannot be used say so once, and the six settings values are read.
// Skipped where mosquitto is not installed.

#include "team/TeamGlue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "core/NavState.h"
#include "platform/io/Registry.h"
#include "tests/team/Broker.h"

namespace marvenna::team {
namespace {

using namespace std::chrono_literals;

// Message boxes, recorded.
class RecordedPrompts final : public platform::Prompts {
  public:
    platform::BoxAnswer messageBox(const std::u16string& text, const std::u16string& caption,
                                   platform::BoxStyle) override {
        boxes.push_back(caption + u": " + text);
        return platform::BoxAnswer::Ok;
    }
    platform::FileChoice openFile(const std::u16string&, const std::u16string&) override {
        return {};
    }
    platform::FileChoice saveFile(const std::u16string&, const std::u16string&) override {
        return {};
    }
    std::vector<std::u16string> boxes;
};

constexpr char Gga[] = "$GPGGA,101400.00,4819.1041,N,01027.1620,E,1,10,0.9,516.3,M,47.9,M,,*6A\n";

class TeamGlueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::HaveMosquitto())
            GTEST_SKIP() << "mosquitto is not installed";
        broker = std::make_unique<testing::Broker>(testing::FreePort());
        ASSERT_TRUE(broker->ready());
        navState = NavState{};
    }
    TeamSettings device(const char* name) {
        TeamSettings s;
        s.broker = "127.0.0.1:" + std::to_string(broker->port());
        s.topic = "team/glue";
        s.name = name;
        s.interval = 1;
        return s;
    }
    // Fixes at `lat` from A's receiver (A's clock a second on each time) until B has heard
    // A there, or ten seconds passed.
    bool heardAt(double lat) {
        return testing::WaitFor(
            [&] {
                navState.fixColat = 90.0 - lat;
                navState.fixWest = -10.45;
                clockA += 1100;
                fanOutA.dispatchLive(SentenceCode::Gga, Gga);
                fanOutB.dispatchLive(SentenceCode::Other, "$GPXXX\n");
                const TeamMember* alpha = b.roster().find("Alpha");
                return alpha != nullptr && std::abs(alpha->report.lat - lat) < 1e-6;
            },
            10s);
    }

    std::unique_ptr<testing::Broker> broker;
    gps::UpdateFanOut fanOutA, fanOutB;
    int64_t clockA = 0, clockB = 0;
    TeamGlue a{fanOutA, [this] { return clockA; }};
    TeamGlue b{fanOutB, [this] { return clockB; }};
    RecordedPrompts prompts;
};

TEST_F(TeamGlueTest, AFixGoesOutAndAFollowedMemberMovesTheTarget) {
    a.start(device("Alpha"), prompts);
    b.start(device("Bravo"), prompts);
    ASSERT_TRUE(prompts.boxes.empty());
    ASSERT_TRUE(
        testing::WaitFor([&] { return a.link().connected() && b.link().connected(); }, 10s));
    std::vector<double> targets;
    int changes = 0;
    b.setTargetSink([&](const TeamMember& m) { targets.push_back(m.report.lat); });
    b.setRosterChanged([&] { ++changes; });
    ASSERT_TRUE(heardAt(48.3));
    EXPECT_GT(changes, 0);
    EXPECT_FALSE(b.follow("Charlie"));
    ASSERT_TRUE(b.follow("Alpha"));
    ASSERT_EQ(targets.size(), 1u);  // at once, where Alpha was heard
    EXPECT_NEAR(targets[0], 48.3, 1e-6);
    ASSERT_TRUE(heardAt(48.4));
    EXPECT_NEAR(targets.back(), 48.4, 1e-6);  // and with Alpha's next report
    b.unfollow();
    const size_t followed = targets.size();
    ASSERT_TRUE(heardAt(48.5));
    EXPECT_EQ(targets.size(), followed);
}

TEST_F(TeamGlueTest, AReplaysFixesAreNoPositionOfOurs) {
    a.start(device("Alpha"), prompts);
    b.start(device("Bravo"), prompts);
    ASSERT_TRUE(
        testing::WaitFor([&] { return a.link().connected() && b.link().connected(); }, 10s));
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 5; ++i) {
        clockA += 1100;
        fanOutA.dispatchReplay(SentenceCode::Gga, Gga);
    }
    std::this_thread::sleep_for(500ms);
    fanOutB.dispatchLive(SentenceCode::Other, "$GPXXX\n");
    EXPECT_TRUE(b.roster().members().empty());
}

TEST_F(TeamGlueTest, SettingsThatCannotBeUsedSaySoOnce) {
    TeamSettings remote = device("Alpha");
    remote.broker = "broker.example";
    a.start(remote, prompts);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0],
              u"Error: team: a broker that is not on this machine needs TeamCA (TLS): "
              u"broker.example");
    EXPECT_FALSE(a.running());
    fanOutA.dispatchLive(SentenceCode::Gga, Gga);  // nothing plugged, nothing happens
    a.start(TeamSettings{}, prompts);              // off: not a word
    EXPECT_EQ(prompts.boxes.size(), 1u);
}

TEST(TeamGlueSettings, TheSixValuesAreRead) {
    char folder[] = "/tmp/marvenna-team-settings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/settings.ini";
    std::ofstream(file) << "[SOFTWARE.Apps.ZEQ-HSI]\nTeamBroker=localhost:1884\n"
                           "TeamTopic=team/alpha\nTeamName=Alpha 2\nTeamInterval=5\n"
                           "TeamCredentials=/home/pilot/.team\nTeamCA=/etc/ssl/team.pem\n";
    const std::string previous = platform::RegistryKey::settingsFile();
    platform::RegistryKey::setSettingsFile(file);
    const TeamSettings s = LoadTeamSettings();
    platform::RegistryKey::setSettingsFile(previous);
    std::system((std::string("rm -rf ") + folder).c_str());
    EXPECT_EQ(s.broker, "localhost:1884");
    EXPECT_EQ(s.topic, "team/alpha");
    EXPECT_EQ(s.name, "Alpha 2");
    EXPECT_EQ(s.interval, 5);
    EXPECT_EQ(s.credentials, "/home/pilot/.team");
    EXPECT_EQ(s.ca, "/etc/ssl/team.pem");
}

}  // namespace
}  // namespace marvenna::team
