// The team's positions over a real mosquitto broker started by the test on a free loopback
// port: two devices see each other, the broker's loss and return, malformed, oversized and
// foreign messages, and the settings that are refused before anything connects (a remote
// broker without TLS, credentials others can read). Skipped where mosquitto is not installed.

#include "team/TeamLink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "team/TeamCredentials.h"
#include "tests/team/Broker.h"

namespace marvenna::team {
namespace {

using namespace std::chrono_literals;

using testing::Broker;
using testing::FreePort;
using testing::WaitFor;

// Devices made here share one topic, which is how they hear each other, and differ only in name.
// The interval is in seconds.
TeamSettings Device(uint16_t port, const char* name) {
    TeamSettings s;
    s.broker = "127.0.0.1:" + std::to_string(port);
    s.topic = "team/test";
    s.name = name;
    s.interval = 1;
    return s;
}

// The leading strings stay empty: the sender's name that the tests expect at the other end comes
// from the settings given to start().
TeamReport At(double lat, double lon) {
    return TeamReport{"", "", lat, lon, 500, 90, 120};
}

// Each test gets a broker of its own, which ends with the fixture. A skip in SetUp keeps the test
// body from running, so the tests can use broker without checking it.
class TeamLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::HaveMosquitto())
            GTEST_SKIP() << "mosquitto or mosquitto-clients is not installed";
        port = FreePort();
        broker = std::make_unique<Broker>(port);
        ASSERT_TRUE(broker->ready());
    }
    uint16_t port = 0;
    std::unique_ptr<Broker> broker;
    // Simulated time handed to publish(). The interval is measured against it, so tests step over
    // an interval without waiting for it.
    int64_t clock = 0;  // [ms]
};

TEST_F(TeamLinkTest, TwoDevicesSeeEachOtherButNotThemselves) {
    TeamLink a, b;
    std::string why;
    ASSERT_TRUE(a.start(Device(port, "Alpha"), why)) << why;
    ASSERT_TRUE(b.start(Device(port, "Bravo"), why)) << why;
    ASSERT_TRUE(WaitFor([&] { return a.connected() && b.connected(); }, 10s));
    std::vector<TeamReport> atA, atB;
    // Both publish again on every round, because connected() does not yet mean that the other
    // side's subscription is in place, and a report sent too early would be lost.
    ASSERT_TRUE(WaitFor(
        [&] {
            clock += 1100;  // every publish is past the interval
            a.publish(At(48.3, 10.4), clock);
            b.publish(At(-33.9, 18.4), clock);
            for (TeamReport& r : a.takeReports()) atA.push_back(r);
            for (TeamReport& r : b.takeReports()) atB.push_back(r);
            return !atA.empty() && !atB.empty();
        },
        10s));
    EXPECT_EQ(atA.front().name, "Bravo");
    EXPECT_DOUBLE_EQ(atA.front().lat, -33.9);
    EXPECT_EQ(atB.front().name, "Alpha");
    EXPECT_DOUBLE_EQ(atB.front().lon, 10.4);
    for (const TeamReport& r : atA) EXPECT_EQ(r.name, "Bravo");  // never its own
    // Ordinary traffic between the two must not raise any of the drop counters.
    EXPECT_EQ(a.counts().malformed + a.counts().foreign + a.counts().oversized, 0u);
}

TEST_F(TeamLinkTest, TheIntervalHoldsBackReportsInBetween) {
    TeamLink a, b;
    std::string why;
    TeamSettings slow = Device(port, "Alpha");
    slow.interval = 10;
    ASSERT_TRUE(a.start(slow, why)) << why;
    ASSERT_TRUE(b.start(Device(port, "Bravo"), why)) << why;
    ASSERT_TRUE(WaitFor([&] { return a.connected() && b.connected(); }, 10s));
    std::this_thread::sleep_for(300ms);                          // the subscriptions are in place
    // The 51 calls run from 0 to 10000 ms. Call 0 goes out, calls 1 to 49 (200 to 9800 ms) are
    // held back, and call 50 falls exactly 10 s after the first and goes out, so the interval's
    // end counts as past. Nothing is sent twice here, which is why the subscriptions must be in
    // place first.
    for (int i = 0; i <= 50; ++i) a.publish(At(1, 2), i * 200);  // 10 s of fixes, 5 a second
    std::vector<TeamReport> heard;
    // The result is not used: too few reports show up in the count checked below.
    WaitFor(
        [&] {
            for (TeamReport& r : b.takeReports()) heard.push_back(r);
            return heard.size() >= 2;
        },
        2s);
    EXPECT_EQ(heard.size(), 2u);  // at 0 s and at 10 s
}

TEST_F(TeamLinkTest, TheBrokersLossAndReturnAreTakenQuietly) {
    TeamLink a, b;
    std::string why;
    ASSERT_TRUE(a.start(Device(port, "Alpha"), why)) << why;
    ASSERT_TRUE(b.start(Device(port, "Bravo"), why)) << why;
    ASSERT_TRUE(WaitFor([&] { return a.connected() && b.connected(); }, 10s));
    broker->stop();
    ASSERT_TRUE(WaitFor([&] { return !a.connected() && !b.connected(); }, 10s));
    // Real time this time, not the simulated clock: 100 calls without a broker must together take
    // less than a second.
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) a.publish(At(1, 2), clock += 1100);  // dropped, never waits
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    // The broker returns on the same port, so the links can find it with the settings they already
    // have; neither is started again.
    broker->start();
    ASSERT_TRUE(broker->ready());
    // The longer limit leaves room for the links to try again by themselves.
    ASSERT_TRUE(WaitFor([&] { return a.connected() && b.connected(); }, 40s));
    // The first connection and at least one return.
    EXPECT_GE(a.connects(), 2u);
    std::vector<TeamReport> heard;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The position differs from the (1, 2) published while the broker was away, so a
            // latitude of 3 at the end proves that a report sent after the return arrived.
            a.publish(At(3, 4), clock += 1100);
            for (TeamReport& r : b.takeReports()) heard.push_back(r);
            return !heard.empty();
        },
        10s));
    EXPECT_DOUBLE_EQ(heard.back().lat, 3.0);
}

TEST_F(TeamLinkTest, MalformedOversizedAndForeignMessagesAreDroppedAndCounted) {
    TeamLink a;
    std::string why;
    ASSERT_TRUE(a.start(Device(port, "Alpha"), why)) << why;
    ASSERT_TRUE(WaitFor([&] { return a.connected(); }, 10s));
    // Each message below is published just once, so one that came before the subscription would
    // never be counted.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(broker->publish("team/test/Bravo", "not json"));
    // 5000 bytes of braces are no valid JSON either, but the message must count as oversized
    // alone: malformed has to stay at 1.
    ASSERT_TRUE(broker->publish("team/test/Bravo", std::string(5000, '{')));
    // Well formed, but the name inside does not match the topic's last level, which makes it
    // foreign.
    ASSERT_TRUE(broker->publish("team/test/Bravo", "{\"name\":\"Charlie\",\"lat\":1,\"lon\":2}"));
    // The only one of the five that is to be heard: topic and name agree.
    ASSERT_TRUE(broker->publish("team/test/Bravo", "{\"name\":\"Bravo\",\"lat\":1,\"lon\":2}"));
    // Sent last and outside team/test, so it must reach neither the reports nor the counters.
    ASSERT_TRUE(broker->publish("team/other/Bravo", "{\"name\":\"Bravo\",\"lat\":5,\"lon\":2}"));
    std::vector<TeamReport> heard;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (TeamReport& r : a.takeReports()) heard.push_back(r);
            const TeamLink::Counts c = a.counts();
            // Each counter must stand at exactly 1, so a message counted under two headings makes
            // the wait run out.
            return c.malformed == 1 && c.oversized == 1 && c.foreign == 1 && heard.size() == 1;
        },
        10s))
        << a.counts().malformed << " " << a.counts().oversized << " " << a.counts().foreign;
    EXPECT_EQ(heard.front().name, "Bravo");
    EXPECT_DOUBLE_EQ(heard.front().lat, 1.0);  // the other team's topic is not heard
}

TEST(TeamSettings, RefusedBeforeAnythingConnects) {
    char folder[] = "/tmp/marvenna-team-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string loose = std::string(folder) + "/loose";
    const std::string tight = std::string(folder) + "/tight";
    // Both files hold the same bytes, so only their modes can make the difference. The mixed line
    // ends, CR LF and then LF, must both be stripped for the name and password checked below.
    for (const std::string& path : {loose, tight}) std::ofstream(path) << "pilot\r\nsecret\n";
    chmod(loose.c_str(), 0644);
    chmod(tight.c_str(), 0600);

    struct Case {
        const char* legend;
        TeamSettings settings;
        const char* why;  // the start of the reason
    };
    TeamSettings base;
    // start() does not wait for a connection, so the settings can be judged without a broker on
    // this port.
    base.broker = "127.0.0.1:1";
    base.topic = "team/alpha";
    base.name = "A";
    // Copies the base and applies one change, so each case differs from the base in a single
    // setting and its refusal can be put down to that.
    auto with = [&](auto change) {
        TeamSettings s = base;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"a broker off this machine without TLS",
         with([](TeamSettings& s) { s.broker = "broker.example:1883"; }),
         "a broker that is not on this machine needs TeamCA"},
        {"no broker address", with([](TeamSettings& s) { s.broker = ":1883"; }), "TeamBroker"},
        {"a port that is no number", with([](TeamSettings& s) { s.broker = "localhost:x"; }),
         "TeamBroker"},
        {"a wildcard in the topic", with([](TeamSettings& s) { s.topic = "team/#"; }), "TeamTopic"},
        {"a name that is a topic level", with([](TeamSettings& s) { s.name = "a/b"; }), "TeamName"},
        {"credentials others can read", with([&](TeamSettings& s) { s.credentials = loose; }),
         "TeamCredentials"},
        {"credentials that are missing",
         with([&](TeamSettings& s) { s.credentials = std::string(folder) + "/none"; }),
         "TeamCredentials"},
    };
    for (const Case& c : cases) {
        TeamLink link;
        std::string why;
        EXPECT_FALSE(link.start(c.settings, why)) << c.legend;
        // rfind with position 0 can match only at the very start, so this asks whether the reason
        // begins with c.why.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.legend << ": " << why;
        // A refused start must leave nothing running.
        EXPECT_FALSE(link.running());
    }

    std::string why;
    // The same check without a link, to compare the whole text of the reason.
    std::optional<TeamCredentials> read = ReadTeamCredentials(loose, why);
    EXPECT_FALSE(read.has_value());
    EXPECT_EQ(why, "readable by others: chmod 600 " + loose);
    read = ReadTeamCredentials(tight, why);
    ASSERT_TRUE(read.has_value()) << why;
    EXPECT_EQ(read->username, "pilot");
    EXPECT_EQ(read->password, "secret");
    {
        TeamLink link;  // usable credentials: the worker starts (and keeps trying port 1)
        EXPECT_TRUE(link.start(with([&](TeamSettings& s) { s.credentials = tight; }), why)) << why;
        EXPECT_TRUE(link.running());
    }
    // The last link went out of scope with its block, so it is gone before its credentials file is
    // removed.
    std::system((std::string("rm -rf ") + folder).c_str());
}

TEST(TeamSettings, BrokerAddresses) {
    // Port 0 means that the address named none.
    EXPECT_EQ(ParseBrokerAddress("localhost")->port, 0);
    EXPECT_EQ(ParseBrokerAddress("localhost:1883")->port, 1883);
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // not part of the host.
    EXPECT_EQ(ParseBrokerAddress("[::1]:8883")->host, "::1");
    EXPECT_EQ(ParseBrokerAddress("[::1]")->port, 0);
    // Refused are an empty host, ports outside 1 to 65535 (0 and 65536 lie just beyond the ends),
    // a second colon without brackets, a bracket left open or followed by other text, and a space.
    // An explicit 0 is refused although a missing port is reported as 0.
    for (const char* bad : {"", ":1", "a:0", "a:65536", "a:1:2", "[::1", "[::1]x", "a b"})
        EXPECT_FALSE(ParseBrokerAddress(bad).has_value()) << bad;
    EXPECT_TRUE(IsLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(IsLoopbackHost("::1"));
    EXPECT_FALSE(IsLoopbackHost("128.0.0.1"));
}

}  // namespace
}  // namespace marvenna::team
