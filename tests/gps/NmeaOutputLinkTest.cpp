// The program's NMEA output as the fan-out drives it: steering sentences after each GGA while
// a navigation mode is on, the receiver's sentences passed on when asked, a replay's fixes,
// the messages for a target that cannot be used, and a real gpsd that reads our TCP output
// and reports the position we sent (skipped where gpsd is not installed).

#include "gps/NmeaOutputLink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Coordinates.h"
#include "support/LoopbackServer.h"
#include "tests/support/ScriptedPrompts.h"

// Drives the output link through the fan-out, live or as a replay, and reads at a TCP client what
// the link sent. A dispatch is also what makes the output take in a waiting client, so a client
// has to connect and one sentence has to pass before its traffic counts. What goes out depends on
// the kind of sentence, on whether it is live or replayed, on the echo setting, and on the
// steering callback, which answers nullopt when no navigation mode is on. The last test puts gpsd
// at the far end and compares its position with the fixes.
extern char** environ;

namespace marvenna::gps {
namespace {

// 4807.5000 N is 48 + 7.5/60 = 48.125 degrees, and 01130.0000 E is 11.5.
const char Gga[] = "$GPGGA,120000.00,4807.5000,N,01130.0000,E,1,08,0.9,545.4,M,47.0,M,,*4E\r\n";
// 95.6 knots are 177 km/h; that speed and the course 258 are the ones Steering() uses.
const char Rmc[] = "$GPRMC,120000.00,A,4807.5000,N,01130.0000,E,95.6,258.0,010127,,,A*6D\r\n";
const char Gsv[] = "$GPGSV,3,1,12,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n";

// Returns the same values at each call, so a test can build the expected sentences from it.
// Positions are held as colatitude and west longitude: 48.125 N becomes 41.875, and 11.5 E becomes
// -11.5.
SteeringSnapshot Steering() {
    SteeringSnapshot s;
    s.targetColat = 90.0 - 48.125;
    s.targetWest = -11.5;
    s.targetDistance = 2408;
    s.targetCourse = 258;
    s.courseOverGround = 258;
    s.speedKmh = 177;
    s.obsActive = true;
    s.obsCourse = 255;
    s.destinationName = "THR 26";
    return s;
}

// What a client got until nothing more came for 300 ms.
std::string Received(int fd) {
    // An empty result is how the tests show that nothing was sent, so such a check always costs
    // the full 300 ms.
    return testing::ReceiveUntilQuiet(fd, std::chrono::milliseconds(300));
}

class NmeaOutputLinkTest : public ::testing::Test {
  protected:
    // Starts the output on a free loopback port and connects one client.
    void startWithClient(bool echo) {
        // 0 means that no free port was found.
        port = testing::UnusedLoopbackPort();
        ASSERT_NE(port, 0);
        link.start({"tcp:127.0.0.1:" + std::to_string(port), echo}, prompts);
        ASSERT_TRUE(prompts.boxes().empty());
        client = testing::ConnectToLoopback(port);
        ASSERT_GE(client, 0);
        // The connection is complete in the kernel before the link has accepted it; without a
        // sentence to wake the output, the count below would still be 0.
        fanOut.dispatchLive(SentenceCode::Other, "$PXXX\r\n");  // the output takes it in
        ASSERT_EQ(link.sink().clientCount(), 1u);
        // Throws away what the wake-up sentence may have brought, as with echo on it would stand
        // in front of the first text a test compares.
        Received(client);
    }
    void TearDown() override {
        // Still -1 when the setup failed before connecting or wasn't used.
        if (client >= 0)
            close(client);
    }

    // Comes before the link, which takes a reference to it and must be destroyed first.
    UpdateFanOut fanOut;
    bool steering = true;
    // The callback reads the flag when it is called, so a test can switch steering on and off
    // between two dispatches.
    NmeaOutputLink link{fanOut, [this]() -> std::optional<SteeringSnapshot> {
                            if (!steering)
                                return std::nullopt;
                            return Steering();
                        }};
    testing::ScriptedPrompts prompts;
    uint16_t port = 0;
    int client = -1;
};

TEST_F(NmeaOutputLinkTest, EachGgaWhileSteeringIsFollowedByRmbApbAndXte) {
    startWithClient(false);
    // Built with the program's own formatters: this checks which sentences go out and in what
    // order, not their wording.
    const std::string steeringSentences =
        RmbSentence(Steering()) + ApbSentence(Steering()) + XteSentence(Steering());
    fanOut.dispatchLive(SentenceCode::Gga, Gga);
    EXPECT_EQ(Received(client), steeringSentences);  // the receiver's own not echoed
    // Steering is still on here, so the silence shows that GGA alone sets off the steering
    // sentences.
    fanOut.dispatchLive(SentenceCode::Gsv, Gsv);
    fanOut.dispatchLive(SentenceCode::Rmc, Rmc);
    EXPECT_EQ(Received(client), "");
    steering = false;  // no navigation mode on
    fanOut.dispatchLive(SentenceCode::Gga, Gga);
    EXPECT_EQ(Received(client), "");
}

TEST_F(NmeaOutputLinkTest, EchoPassesTheReceiversSentencesOnAsTheyCame) {
    startWithClient(true);
    steering = false;
    fanOut.dispatchLive(SentenceCode::Gga, Gga);
    fanOut.dispatchLive(SentenceCode::Gsv, Gsv);
    // Not a valid sentence: the checksum would be 7E, not 00. Echo has to pass it on unjudged and
    // unchanged.
    fanOut.dispatchLive(SentenceCode::Other, "$GPZDA,junk*00\r\n");
    EXPECT_EQ(Received(client), std::string(Gga) + Gsv + "$GPZDA,junk*00\r\n");
    steering = true;
    fanOut.dispatchLive(SentenceCode::Gga, Gga);
    // The receiver's GGA goes first and the steering sentences it sets off come after it.
    EXPECT_EQ(Received(client), std::string(Gga) + RmbSentence(Steering()) +
                                    ApbSentence(Steering()) + XteSentence(Steering()));
}

TEST_F(NmeaOutputLinkTest, AReplaySendsItsFixes) {
    startWithClient(false);
    steering = false;
    // Echo is off, yet GGA and RMC go out, because a replay's fixes don't depend on that setting;
    // GSV carries no position and is held back.
    fanOut.dispatchReplay(SentenceCode::Gga, Gga);
    fanOut.dispatchReplay(SentenceCode::Gsv, Gsv);
    fanOut.dispatchReplay(SentenceCode::Rmc, Rmc);
    EXPECT_EQ(Received(client), std::string(Gga) + Rmc);
}

TEST_F(NmeaOutputLinkTest, ATargetThatCannotBeUsedSaysSoOnceAndStaysOff) {
    testing::LoopbackServer taken;  // something else listens on the port
    ASSERT_TRUE(taken.ok());
    const std::string target = "tcp:127.0.0.1:" + std::to_string(taken.port());
    link.start({target, false}, prompts);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    // The target is plain ASCII, so widening it char by char gives the right UTF-16 text.
    EXPECT_EQ(prompts.boxes()[0].text, u"NMEA output: can't open " +
                                           std::u16string(target.begin(), target.end()) +
                                           u": Address already in use");
    EXPECT_EQ(prompts.boxes()[0].caption, u"Error");
    EXPECT_FALSE(link.sink().isOpen());

    // Fails in parsing, before a socket is tried, and so gets the other message, without a system
    // error text.
    link.start({"tcp:port", false}, prompts);
    ASSERT_EQ(prompts.boxes().size(), 2u);
    EXPECT_EQ(prompts.boxes()[1].text, u"NMEA output: no such target: tcp:port");

    // An empty target means off even with echo set; the count stays at the 2 boxes from before.
    link.start({"", true}, prompts);  // off: not a word
    EXPECT_EQ(prompts.boxes().size(), 2u);
    EXPECT_FALSE(link.sink().isOpen());
}

bool OnPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    // The shell's "command -v" exits with 0 when it finds the program, and system() then returns
    // 0.
    return std::system(command.c_str()) == 0;
}

// gpsd in the foreground in a process group of its own, ended with the test.
class Gpsd {
  public:
    Gpsd(uint16_t listenPort, uint16_t sourcePort) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Group 0 makes the child the leader of a new group numbered by its own pid, so one signal
        // to -pid_ reaches both timeout and gpsd.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        // The 60 s of timeout end gpsd even if the test process dies before the destructor runs.
        // With -n gpsd reads its source without waiting for a client.
        std::vector<std::string> args{"timeout",
                                      "60",
                                      "gpsd",
                                      "-N",
                                      "-n",
                                      "-G",
                                      "-S",
                                      std::to_string(listenPort),
                                      "tcp://127.0.0.1:" + std::to_string(sourcePort)};
        // Holds pointers into args, so args must be complete before this is filled and must not
        // change until the spawn; the closing null marks the end of the list.
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Returns an error number, not -1. Success means that timeout was started, not that gpsd
        // already listens.
        if (posix_spawnp(&pid_, "timeout", nullptr, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
    }
    // Asks first, allows 200 ms, then kills, so that waitpid can't wait forever; waitpid also
    // clears away the zombie.
    ~Gpsd() {
        // With 0, the signal would go to the test's own process group.
        if (pid_ <= 0)
            return;
        ::kill(-pid_, SIGTERM);
        ::usleep(200 * 1000);
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // A copy would signal and wait for the same process a second time.
    Gpsd(const Gpsd&) = delete;
    Gpsd& operator=(const Gpsd&) = delete;
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

TEST_F(NmeaOutputLinkTest, ARealGpsdReadingOurOutputReportsOurPosition) {
    if (!OnPath("gpsd") || !OnPath("timeout"))
        GTEST_SKIP() << "gpsd is not installed";
    port = testing::UnusedLoopbackPort();
    // The output has to listen before gpsd starts, since gpsd is the client that connects to it.
    link.start({"tcp:127.0.0.1:" + std::to_string(port), false}, prompts);
    ASSERT_TRUE(link.sink().isOpen());
    const uint16_t gpsdPort = testing::UnusedLoopbackPort();
    Gpsd gpsd(gpsdPort, port);
    ASSERT_TRUE(gpsd.started());

    // The demo flight's fixes as a replay sends them, 20 a second, while a client of gpsd
    // watches for a report of the same position.
    std::vector<std::string> fixes;
    {
        std::ifstream in(std::string(MARVENNA_DEMO_DIR) + "/demo-flight.nmea", std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            // Just GGA and RMC are kept. getline removed the LF, which is put back; a CR before it
            // is still in the line.
            if (line.rfind("$GPGGA", 0) == 0 || line.rfind("$GPRMC", 0) == 0)
                fixes.push_back(line + "\n");
        }
    }
    ASSERT_GT(fixes.size(), 100u);
    // No steering sentences, so gpsd gets nothing but the fixes.
    steering = false;
    int watcher = -1;
    std::string reports;
    bool reported = false;
    // At about 50 ms a round, 400 rounds are some 20 s, well inside gpsd's 60 s. The index wraps
    // round if the file has fewer fixes.
    for (size_t i = 0; i < 400 && !reported; ++i) {
        const std::string& fix = fixes[i % fixes.size()];
        fanOut.dispatchReplay(
            fix[3] == 'G' && fix[4] == 'G' ? SentenceCode::Gga : SentenceCode::Rmc, fix.c_str());
        // Tried anew in each round until gpsd listens; the request to watch is sent once, right
        // after the connect.
        if (watcher < 0 && (watcher = testing::ConnectToLoopback(gpsdPort)) >= 0) {
            const std::string watch = "?WATCH={\"enable\":true,\"json\":true}\n";
            ASSERT_EQ(write(watcher, watch.data(), watch.size()),
                      static_cast<ssize_t>(watch.size()));
        }
        if (watcher >= 0)
            reports += testing::ReceiveUntilQuiet(watcher, std::chrono::milliseconds(50));
        // A TPV report without a fix has no latitude, so both are required. The text is gathered
        // over the rounds, as a report may arrive in pieces.
        reported = reports.find("\"class\":\"TPV\"") != std::string::npos &&
                   reports.find("\"lat\":") != std::string::npos;
        // Once a watcher is connected, the 50 ms wait for its data sets the pace instead.
        if (watcher < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (watcher >= 0)
        close(watcher);
    ASSERT_TRUE(reported) << reports.substr(0, 2000);
    // gpsd's first position is one of the fixes we sent, to the sentences' own precision.
    const size_t tpv = reports.find("\"class\":\"TPV\"");
    // Searched from the first TPV on, so a "lat" in an earlier report isn't taken.
    const size_t latAt = reports.find("\"lat\":", tpv);
    const size_t lonAt = reports.find("\"lon\":", tpv);
    ASSERT_NE(latAt, std::string::npos);
    ASSERT_NE(lonAt, std::string::npos);
    // The 6 skips the key with its quotes and colon; strtod stops at the comma after the number.
    const double lat = std::strtod(reports.c_str() + latAt + 6, nullptr);
    const double lon = std::strtod(reports.c_str() + lonAt + 6, nullptr);
    bool sent = false;
    for (const std::string& fix : fixes) {
        if (fix.rfind("$GPGGA", 0) != 0)
            continue;
        // Each p below is the start of a field, one past a comma, and the search starts at 7,
        // behind "$GPGGA,". With "$GPGGA,120000.00,4807.5000,N,01130.0000,E," p2 is 17 and p3 is
        // 27, so the latitude is 27 - 17 - 1 = 9 characters long.
        const std::string_view f(fix);
        // $GPGGA,hhmmss.ss,ddmm.mmmm,N,dddmm.mmmm,E,...
        const size_t p2 = f.find(',', 7) + 1, p3 = f.find(',', p2) + 1, p4 = f.find(',', p3) + 1,
                     p5 = f.find(',', p4) + 1, p6 = f.find(',', p5) + 1;
        // Turns colatitude back into latitude, north positive as gpsd reports it: 90 - 41.875 =
        // 48.125.
        const double fixLat =
            90.0 - SentenceLatToColat(f.substr(p2, p3 - p2 - 1), f.substr(p3, p4 - p3 - 1));
        // West positive becomes east positive, again to match gpsd.
        const double fixLon =
            -SentenceLonToWest(f.substr(p4, p5 - p4 - 1), f.substr(p5, p6 - p5 - 1));
        // Both must fit the same fix. A step of 0.0001 minutes is about 1.7e-6 degrees, so 1e-6
        // allows for rounding but not for a neighbouring value.
        sent = sent || (std::fabs(fixLat - lat) < 1e-6 && std::fabs(fixLon - lon) < 1e-6);
    }
    EXPECT_TRUE(sent) << "gpsd reported " << lat << " " << lon;
}

}  // namespace
}  // namespace marvenna::gps
