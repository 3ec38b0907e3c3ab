// Network sources behind a port name: the address forms, gpsd's line filter, and the serial
// link with its real reader thread connecting to servers of the test's own on the loopback
// interface (a TCP NMEA server, a fake gpsd), driven by the virtual clock as the serial tests
// are. Nothing here leaves the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/NavState.h"
#include "gps/NetworkSource.h"
#include "gps/SentenceAssembler.h"
#include "gps/SerialLink.h"
#include "platform/io/NetSource.h"
#include "support/LoopbackServer.h"
#include "support/Pty.h"
#include "support/SentenceStream.h"
#include "tests/support/ProcessState.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/VirtualClock.h"

namespace marvenna {
namespace {

using gps::AssemblerTimerId;
using gps::GpsdLineFilter;
using gps::NetConnected;
using gps::NetDropped;
using gps::NetFailed;
using platform::BoxStyle;
using platform::NetAddress;
using platform::NetKind;
using testing::BoxRecord;
using testing::HangingListener;
using testing::LoopbackServer;
using testing::UnusedLoopbackPort;
using testing::WaitFor;

// Takes a port name all the way to parsed sentences. The address table and the filter test call
// their code directly; the link tests run the whole chain. There the override gives COM1: a
// network device, OpenPort has the reader thread connect and fill the ring, and a tick of the
// virtual clock drains the ring through the assembler into the fan-out, where the fixture collects
// the lines. Two clocks are at work: socket events come in real time and must be waited for, while
// ticks come when a test advances the clock.
const std::string Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
// With CR LF, Gga is 67 bytes and Rmc is 70; the ring counts below are built from these sizes.
const std::string Rmc = "$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
// The box is compared whole, so a change of text, caption or style in the link shows up in each
// test that expects it.
const BoxRecord UnableToOpen{u"Unable to open the port", u"Error", BoxStyle::OkForeground};

// ---- address forms ----

struct AddressCase {
    const char* device;
    std::optional<NetAddress> expected;
    // Left empty in the malformed rows, where it isn't looked at.
    const char* described;  // DescribeNetAddress of `expected`
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AddressCase; without it a failing row would be shown as raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.device << '"';
}

class NetAddresses : public ::testing::TestWithParam<AddressCase> {};

// The description is checked only for rows that parse, since dereferencing an empty optional is
// undefined.
TEST_P(NetAddresses, ParseAndDescribe) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(platform::ParseNetAddress(c.device), c.expected);
    if (c.expected) {
        EXPECT_EQ(platform::DescribeNetAddress(*c.expected), c.described);
    }
}

// The rows pin these rules: the prefix is lower case, a port lies in 1 to 65535 and is digits
// alone, and gpsd may leave its port out where tcp may not. Brackets are taken off an IPv6 host
// and put back for the description: "gpsd:[::1]" gives host "::1" with port 2947 and reads "gpsd
// [::1]:2947".
INSTANTIATE_TEST_SUITE_P(
    Table, NetAddresses,
    ::testing::Values(
        AddressCase{"tcp:192.168.1.5:10110", NetAddress{NetKind::Tcp, "192.168.1.5", 10110},
                    "tcp 192.168.1.5:10110"},
        AddressCase{"tcp:localhost:10110", NetAddress{NetKind::Tcp, "localhost", 10110},
                    "tcp localhost:10110"},
        AddressCase{"tcp:[::1]:10110", NetAddress{NetKind::Tcp, "::1", 10110}, "tcp [::1]:10110"},
        AddressCase{"gpsd:localhost", NetAddress{NetKind::Gpsd, "localhost", 2947},
                    "gpsd localhost:2947"},
        AddressCase{"gpsd:localhost:2948", NetAddress{NetKind::Gpsd, "localhost", 2948},
                    "gpsd localhost:2948"},
        AddressCase{"gpsd:[::1]", NetAddress{NetKind::Gpsd, "::1", 2947}, "gpsd [::1]:2947"},
        AddressCase{"gpsd:[fe80::1%eth0]:2947", NetAddress{NetKind::Gpsd, "fe80::1%eth0", 2947},
                    "gpsd [fe80::1%eth0]:2947"},
        // Not network sources, or malformed ones.
        AddressCase{"/dev/ttyUSB0", std::nullopt, ""},
        AddressCase{"TCP:localhost:10110", std::nullopt, ""},
        AddressCase{"tcp:localhost", std::nullopt, ""},  // a TCP source needs its port
        AddressCase{"tcp:localhost:", std::nullopt, ""},
        AddressCase{"tcp::10110", std::nullopt, ""},  // no host
        AddressCase{"tcp:localhost:0", std::nullopt, ""},
        AddressCase{"tcp:localhost:65536", std::nullopt, ""},
        AddressCase{"tcp:localhost:+80", std::nullopt, ""},
        AddressCase{"tcp:localhost:10110:1", std::nullopt, ""},
        AddressCase{"tcp:::1:10110", std::nullopt, ""},  // IPv6 only in brackets
        AddressCase{"tcp:[::1:10110", std::nullopt, ""},
        AddressCase{"tcp:[::1]10110", std::nullopt, ""},
        AddressCase{"tcp:[]:10110", std::nullopt, ""},
        AddressCase{"tcp:[localhost]:10110", std::nullopt, ""},
        AddressCase{"gpsd:local host", std::nullopt, ""},
        AddressCase{"gpsd:host;rm", std::nullopt, ""}, AddressCase{"gpsd:", std::nullopt, ""}));

// ---- gpsd's lines ----

TEST(GpsdLineFilter, PassesTheNmeaLinesWholeWhereverTheStreamIsCut) {
    // Holds the awkward cases: a JSON line with "$GPGGA" inside it, which must not count as a
    // sentence start, a JSON line ended by a bare LF, an empty line, an AIS sentence starting with
    // "!", and a last sentence cut off before its line end.
    const std::string stream = "{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n" + Gga +
                               "{\"class\":\"TPV\",\"note\":\"$GPGGA,1*00\"}\n" +
                               "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n" + "\n" + Rmc +
                               "$GPVTG,,T";
    // The unfinished "$GPVTG,,T" is expected too: the filter has to pass bytes on as they come,
    // not hold a line back until it is complete.
    const std::string expected =
        Gga + "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n" + Rmc + "$GPVTG,,T";
    // A chunk of 1 makes the filter carry its state over every byte boundary; the last size hands
    // it the whole stream in one call.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, stream.size()}) {
        // A new filter for each chunk size, as it remembers between calls whether it is inside a
        // line that passes.
        GpsdLineFilter filter;
        std::string passed;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            const size_t size = std::min(chunk, stream.size() - at);
            // The output buffer is just as large as the input, so the filter may drop bytes but
            // must not add any.
            std::vector<uint8_t> out(size);
            const size_t n = filter.filter(reinterpret_cast<const uint8_t*>(stream.data() + at),
                                           size, out.data());
            passed.append(reinterpret_cast<const char*>(out.data()), n);
        }
        EXPECT_EQ(passed, expected) << "chunks of " << chunk;
    }
}

// ---- the link on network sources ----

class PanelStandIn final : public platform::TimerClient, public gps::PortEcho {
  public:
    void onTimerExpired(int timerId) override {
        // Ticks with another id are ignored, and so is one that comes before SetUp has set the
        // pointer.
        if (timerId == AssemblerTimerId && assembler != nullptr)
            assembler->tick();
    }
    bool visible() const override { return true; }
    void showLastSentence(std::string_view s) override { lastSentence = s; }
    // Each call replaces the text, so rawEcho holds the latest echo, not everything received so
    // far.
    void showRawEcho(std::string_view raw) override { rawEcho = raw; }
    void showEchoMax(int32_t) override {}

    // Set after construction because the two refer to each other: the assembler's constructor
    // already takes the panel's address.
    gps::SentenceAssembler* assembler = nullptr;
    std::string lastSentence, rawEcho;
};

class NetworkLinkTest : public ::testing::Test {
  protected:
    // The timer and the Navigate hook are in place before the reader thread starts, so nothing a
    // test opens can arrive without a listener.
    void SetUp() override {
        panel.assembler = &assembler;
        assembler.attachTimer(clock, panel);
        fanOut.plug(gps::UpdateHookSlot::Navigate,
                    [this](SentenceCode, const char* line) { lines.emplace_back(line); });
        link.StartReaderThread();
    }
    // The link is stopped first, while everything it uses still exists; then the override goes, as
    // it would otherwise still apply to COM1: in the next test.
    void TearDown() override {
        link.StopLink();
        platform::ClearPortOverride("COM1:");
    }

    // Takes effect at the next open(), which still asks for COM1: and has the name resolved to the
    // device.
    void use(const std::string& device) { platform::SetPortOverride("COM1:", device); }
    void open(int32_t receiverIndex = 0) { link.OpenPort("COM1:", 4800, receiverIndex); }
    static std::string Tcp(uint16_t port) { return "tcp:127.0.0.1:" + std::to_string(port); }
    // Waits until the reader thread has put `count` bytes in the ring.
    bool arrived(size_t count) {
        // Compares for equality with what is unread now, so callers count just the bytes sent
        // since the last tick drained the ring.
        return WaitFor([&] { return link.ring().unreadCount() == static_cast<int32_t>(count); });
    }
    bool sourceIs(int32_t state) {
        // The state is atomic because the reader thread sets it while this thread polls.
        return WaitFor([&] { return link.netState.load() == state; });
    }
    // One tick is 100 ms of virtual time, so ticks(31) is 3.1 s on the virtual clock and takes
    // next to no real time.
    void ticks(int n) { clock.advance(int64_t{100} * n); }

    testing::ProcessStateGuard processState;
    testing::ScriptedPrompts prompts;
    testing::VirtualClock clock;
    gps::SerialLink link{prompts};
    gps::UpdateFanOut fanOut;
    PanelStandIn panel;
    // Declared after the link, fan-out and panel it refers to, and so destroyed before them.
    gps::SentenceAssembler assembler{link, fanOut, &panel};
    std::vector<std::string> lines;
};

TEST_F(NetworkLinkTest, ATcpSourceFeedsTheAssemblerAndGetsNoStartUpBytes) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    use(Tcp(server.port()));
    open(2);  // "GNS9830": a serial receiver of this type would get its start-up bytes
    EXPECT_TRUE(link.hasPort());
    EXPECT_TRUE(link.hasNetworkSource());
    EXPECT_TRUE(clock.isRunning(panel, AssemblerTimerId));
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(sourceIs(NetConnected));

    // Cuts the RMC inside its longitude field: bytes 0 to 29 go now and the other 40 later, so the
    // assembler has to keep a partial sentence from one tick to the next.
    ASSERT_TRUE(server.send(Gga + Rmc.substr(0, 30)));
    ASSERT_TRUE(arrived(Gga.size() + 30));
    ticks(1);
    EXPECT_EQ(lines, std::vector<std::string>{Gga});
    ASSERT_TRUE(server.send(Rmc.substr(30)));
    // Waiting for 40 rather than 70 also shows that the first tick emptied the ring, partial
    // sentence included.
    ASSERT_TRUE(arrived(Rmc.size() - 30));
    ticks(1);
    EXPECT_EQ(lines, (std::vector<std::string>{Gga, Rmc}));
    EXPECT_STREQ(navState.latText, "4807.038,N");
    // 22.4 knots times 1.852 is 41.48 km/h, held as 41.
    EXPECT_EQ(navState.speedKmh, 41);
    // The echo carries the bytes of this tick alone, not the sentence they complete.
    EXPECT_EQ(panel.rawEcho, Rmc.substr(30));
    // Waits in real time, since start-up bytes sent late would be missed by an immediate look.
    EXPECT_EQ(server.receivedWithin(std::chrono::milliseconds(200)), "");
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(NetworkLinkTest, AnIpv6LoopbackSourceConnects) {
    LoopbackServer server(0, true);
    // Skipped, not failed, where the machine can't listen on ::1.
    if (!server.ok())
        GTEST_SKIP() << "no IPv6 loopback here";
    use("tcp:[::1]:" + std::to_string(server.port()));
    open();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.send(Gga));
    ASSERT_TRUE(arrived(Gga.size()));
    ticks(1);
    EXPECT_EQ(lines, std::vector<std::string>{Gga});
}

// 20 000 bytes per 100 ms tick are 200 kB/s. Each round sends one chunk, waits until it has
// arrived and lets one tick drain it, so a tick that leaves bytes behind fails at once.
TEST_F(NetworkLinkTest, ASourceAt200kBPerSecondLosesNothing) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    size_t logged = 0;
    // Counts the bytes handed to the log, to be held against the bytes sent.
    fanOut.plugLog([&](const char*, size_t length) { logged += length; });
    use(Tcp(server.port()));
    open();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(sourceIs(NetConnected));
    testing::SentenceStream stream;
    for (int tick = 0; tick < 20; ++tick) {  // 2 s, 20 000 bytes a tick
        const int32_t before = link.ring().unreadCount();
        const std::string chunk = stream.next(20000);
        ASSERT_TRUE(server.send(chunk));
        const int32_t expected = before + static_cast<int32_t>(chunk.size());
        // Also ends on dropped bytes: after a loss the expected count can't be reached, and the
        // check after the loop reports the loss.
        ASSERT_TRUE(WaitFor([&] {
            return link.ring().unreadCount() == expected || link.ring().droppedBytes() > 0;
        }));
        ticks(1);
        ASSERT_EQ(link.ring().unreadCount(), 0) << "after tick " << tick;
    }
    EXPECT_EQ(link.ring().droppedBytes(), 0u);
    EXPECT_EQ(logged, stream.sentBytes());
    // A chunk may end in the middle of a sentence, so lines are compared with the complete
    // sentences, while the log is compared with all bytes.
    EXPECT_EQ(lines.size(), stream.completeSentences());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), stream.lastComplete());
}

TEST_F(NetworkLinkTest, AFakeGpsdIsAskedForNmeaAndOnlyItsNmeaLinesReachTheRing) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    // By name: "localhost" may come first as ::1, where nothing listens; the next address
    // of the name is tried.
    use("gpsd:localhost:" + std::to_string(server.port()));
    open();
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(server.receiveLine(), "?WATCH={\"enable\":true,\"nmea\":true}\n");
    const std::string json =
        "{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3,\"proto_minor\":14}\r\n"
        "{\"class\":\"DEVICES\",\"devices\":[{\"class\":\"DEVICE\",\"path\":\"/dev/pts/4\"}]}\r\n"
        "{\"class\":\"WATCH\",\"enable\":true,\"json\":false,\"nmea\":true}\r\n";
    // A JSON report with "$GPRMC" in the middle; only what starts a line may decide whether it
    // passes.
    const std::string tpv = "{\"class\":\"TPV\",\"mode\":3,\"tag\":\"$GPRMC,1*00\"}\r\n";
    ASSERT_TRUE(server.send(json + Gga + tpv + Rmc + tpv));
    // The count is 67 + 70 = 137 bytes: JSON that got through to the ring would push it past that
    // and fail the wait.
    ASSERT_TRUE(arrived(Gga.size() + Rmc.size()));
    ticks(1);
    EXPECT_EQ(lines, (std::vector<std::string>{Gga, Rmc}));
    EXPECT_EQ(panel.rawEcho, Gga + Rmc);
    EXPECT_EQ(navState.satsInUse, 8);
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(NetworkLinkTest, AServerThatGoesAwayAndComesBackIsReconnectedByTheWatchdogQuietly) {
    auto server = std::make_unique<LoopbackServer>();
    ASSERT_TRUE(server->ok());
    // Kept now, because the server object is gone by the time the port is needed again.
    const uint16_t port = server->port();
    use(Tcp(port));
    open();
    ASSERT_TRUE(server->accept());
    ASSERT_TRUE(server->send(Gga));
    ASSERT_TRUE(arrived(Gga.size()));
    ticks(1);

    server.reset();  // the server ends: connection and listener gone
    ASSERT_TRUE(sourceIs(NetDropped));
    // The tick that read Gga was not silent, so counting starts here; 30 silent ticks are one
    // short of the watchdog's limit.
    ticks(30);
    ticks(1);  // the 31st silent tick reconnects, and is refused
    ASSERT_TRUE(sourceIs(NetFailed));
    ticks(31);
    ASSERT_TRUE(sourceIs(NetFailed));
    EXPECT_TRUE(link.hasPort());

    server = std::make_unique<LoopbackServer>(port);  // back on its port
    ASSERT_TRUE(server->ok());
    // The attempt before this started a new count, so a full 31 ticks are needed again.
    ticks(31);
    ASSERT_TRUE(server->accept());
    ASSERT_TRUE(server->send(Rmc));
    ASSERT_TRUE(arrived(Rmc.size()));
    ticks(1);
    EXPECT_EQ(lines, (std::vector<std::string>{Gga, Rmc}));
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(NetworkLinkTest, ARefusedSourceSaysSoOnceAndTheWatchdogKeepsTryingQuietly) {
    const uint16_t port = UnusedLoopbackPort();
    ASSERT_NE(port, 0);
    use(Tcp(port));
    open();
    // The reader thread finds the refusal and sets the state, but must leave the box to the tick.
    ASSERT_TRUE(sourceIs(NetFailed));
    EXPECT_TRUE(prompts.boxes().empty());  // told by the next tick, on this thread
    ticks(1);
    EXPECT_EQ(prompts.boxes(), std::vector<BoxRecord>{UnableToOpen});

    // The tick that showed the box was silent too: 1 + 30 makes the 31st.
    ticks(30);  // the watchdog's reopen: a new attempt, refused again
    ASSERT_TRUE(sourceIs(NetFailed));
    // Long enough for a further attempt at 31 more ticks, which must not bring a second box.
    ticks(40);
    EXPECT_EQ(prompts.boxes().size(), 1u);
    EXPECT_TRUE(link.hasPort());
    EXPECT_TRUE(clock.isRunning(panel, AssemblerTimerId));

    // Choosing it again ("initialize") tells again, once.
    open();
    ASSERT_TRUE(sourceIs(NetFailed));
    // Well short of 31, so the second box comes from the open() above and not from the watchdog.
    ticks(5);
    EXPECT_EQ(prompts.boxes(), (std::vector<BoxRecord>{UnableToOpen, UnableToOpen}));
}

TEST_F(NetworkLinkTest, AMalformedSourceIsANameThatResolvesToNothing) {
    use("tcp:localhost");
    open();
    // Told inside open() itself, with no tick run: a text that doesn't parse leaves nothing to
    // connect to.
    EXPECT_EQ(prompts.boxes(), std::vector<BoxRecord>{UnableToOpen});
    EXPECT_FALSE(link.hasPort());
    // Goes past the 31 ticks after which a watchdog would reopen; without a port it has to stay
    // quiet.
    ticks(40);
    EXPECT_EQ(prompts.boxes().size(), 1u);
}

TEST_F(NetworkLinkTest, AConnectThatHangsNeverHoldsTheTickAndEndsInOneMessage) {
    HangingListener unreachable;
    if (!unreachable.ok())
        GTEST_SKIP() << "this kernel completes every loopback connect";
    use(Tcp(unreachable.port()));
    // The ticks run in real time here: every one of them, the watchdog's reopen among them,
    // must come back at once while the reader thread waits for the connect.
    using Clock = std::chrono::steady_clock;
    // The longest step of the whole test, open and stop included, so one slow call can't be hidden
    // by many quick ones.
    auto longest = Clock::duration::zero();
    auto timed = [&](auto&& step) {
        const auto start = Clock::now();
        step();
        longest = std::max(longest, Clock::now() - start);
    };
    timed([&] { open(); });
    int tick = 0;
    // Up to 80 ticks at 100 ms of real time give 8 s for an attempt of 2.5 s, which should end
    // near the 25th tick.
    for (; tick < 80 && prompts.boxes().empty(); ++tick) {
        timed([&] { ticks(1); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(prompts.boxes(), std::vector<BoxRecord>{UnableToOpen});
    // At 20 ms each these take about 0.7 s, shorter than an attempt, so the watchdog's new connect
    // should still be pending when StopLink is called below.
    for (int more = 0; more < 35; ++more) {  // past the watchdog's next attempt
        timed([&] { ticks(1); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(prompts.boxes().size(), 1u);
    // A connect on this thread would have held it for the whole attempt (2.5 s).
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 1000);
    // Stopping must not wait for a pending connect to run out either.
    timed([&] { link.StopLink(); });
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 1000);
}

TEST_F(NetworkLinkTest, ASenderThatNeverPausesDoesNotHoldClosePort) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    use(Tcp(server.port()));
    open();
    ASSERT_TRUE(server.accept());
    // Sends from a thread of its own, since nothing ticks here: once the socket buffers are full,
    // a send may block.
    std::thread sender([&] {
        const std::string burst(64 * 1024, '.');
        // At most 64 blocks of 64 KiB, 4 MiB in all; a failed send ends the loop early.
        for (int i = 0; i < 64 && server.send(burst); ++i) {
        }
    });
    // Dropped bytes prove that the ring is full and the reader thread still busy reading, which is
    // the moment to close.
    ASSERT_TRUE(WaitFor([&] { return link.ring().droppedBytes() > 0; }));
    open();  // ClosePort waits for the thread, which looks at the state after every block
    EXPECT_TRUE(link.hasNetworkSource());
    server.shutdownClient();  // ends the sender
    sender.join();
}

}  // namespace
}  // namespace marvenna
