// The serial link on a real pseudo-terminal with its real reader thread, driven by the
// virtual clock: the test writes on the master side as the receiver, the port panel's timer
// 151 runs the assembler, and navState, the hooks and the echo show what arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/NavState.h"
#include "gps/SentenceAssembler.h"
#include "gps/SerialLink.h"
#include "support/Pty.h"
#include "support/SentenceStream.h"
#include "tests/support/ProcessState.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualClock.h"

using marvenna::SentenceCode;
using marvenna::gps::AssemblerTimerId;
using marvenna::gps::LinkIdle;
using marvenna::gps::LinkRunning;
using marvenna::gps::PortEcho;
using marvenna::gps::RingSize;
using marvenna::gps::SentenceAssembler;
using marvenna::gps::SerialLink;
using marvenna::gps::UpdateFanOut;
using marvenna::gps::UpdateHookSlot;
using marvenna::platform::BoxStyle;
using marvenna::platform::ClearPortOverride;
using marvenna::platform::SetPortOverride;
using marvenna::testing::BoxRecord;
using marvenna::testing::Pty;
using marvenna::testing::ScriptedPrompts;
using marvenna::testing::VirtualClock;
using marvenna::testing::WaitFor;

namespace {

const std::string Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
const std::string Rmc = "$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
// The length is given because of the zero bytes: without it the string would end after the second
// byte.
const std::string InitBytes("\xFF\x46\x00\x00\x46", 5);

// What the port panel will be: the owner of timer 151 and of the echo controls.
class PanelStandIn final : public marvenna::platform::TimerClient, public PortEcho {
  public:
    void onTimerExpired(int timerId) override {
        if (timerId == AssemblerTimerId && assembler != nullptr)
            assembler->tick();
        ++ticks;
    }
    bool visible() const override { return true; }
    void showLastSentence(std::string_view s) override {
        lastSentence = s;
        ++echoWrites;
    }
    void showRawEcho(std::string_view raw) override {
        rawEcho = raw;
        ++echoWrites;
    }
    void showEchoMax(int32_t max) override {
        maxText = std::to_string(max);
        ++echoWrites;
    }

    SentenceAssembler* assembler = nullptr;
    int ticks = 0;
    // Counts the calls and not the changes, so that writing the same text again is noticed too.
    int echoWrites = 0;
    std::string lastSentence, rawEcho, maxText;
};

// Counts the starts of timer 151 on their way to the clock: a restart of a running timer does
// not show on the clock itself.
class StartCounter final : public marvenna::platform::Timers {
  public:
    explicit StartCounter(VirtualClock& clock) : clock_(clock) {}
    void start(marvenna::platform::TimerClient& client, int timerId, int periodMs) override {
        if (timerId == AssemblerTimerId)
            ++starts;
        clock_.start(client, timerId, periodMs);
    }
    void stop(marvenna::platform::TimerClient& client, int timerId) override {
        clock_.stop(client, timerId);
    }
    void stopAll(marvenna::platform::TimerClient& client) override { clock_.stopAll(client); }
    int64_t nowMs() const override { return clock_.nowMs(); }

    int starts = 0;

  private:
    VirtualClock& clock_;
};

class SerialLinkTest : public ::testing::Test {
  protected:
    // The order matters: the override must stand before a test opens COM1:, the timer and the hook
    // must be attached before a tick can deliver a sentence, and the reader thread starts last. No
    // port is open yet; the tests open it themselves.
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        SetPortOverride("COM1:", pty.path());
        panel.assembler = &assembler;
        assembler.attachTimer(timers, panel);
        fanOut.plug(UpdateHookSlot::Navigate, [this](SentenceCode code, const char* line) {
            codes.push_back(code);
            lines.emplace_back(line);
        });
        link.StartReaderThread();
    }
    // Ends the reader thread while all members still exist. It also runs after a fatal failure in
    // SetUp, when the thread was never started.
    void TearDown() override { link.StopLink(); }

    // The receiver sends `bytes`; returns once the reader thread has put them all in the
    // ring (`alreadyUnread` bytes were there before).
    void send(std::string_view bytes, int32_t alreadyUnread = 0) {
        ASSERT_TRUE(pty.write(bytes));
        // Ticks run on the calling thread and only through ticks(), so nothing drains the ring
        // during the wait and the count can be compared for equality. A caller that sends on top
        // of undrained bytes has to pass their number. More than the ring holds cannot be sent
        // this way, because the count would not be reached.
        const int32_t expected = alreadyUnread + static_cast<int32_t>(bytes.size());
        ASSERT_TRUE(WaitFor([&] { return link.ring().unreadCount() == expected; }))
            << "unread " << link.ring().unreadCount() << " of " << expected;
    }
    // One timer period is 100 ms of virtual time, so ticks(31) moves the clock by 3100 ms without
    // real waiting.
    void ticks(int n) { clock.advance(int64_t{100} * n); }

    marvenna::testing::ProcessStateGuard processState;
    Pty pty;
    ScriptedPrompts prompts;
    VirtualClock clock;
    StartCounter timers{clock};
    SerialLink link{prompts};
    UpdateFanOut fanOut;
    PanelStandIn panel;
    // The panel calls the assembler and the assembler needs the panel's address, so panel is built
    // first with a null pointer, which SetUp fills in.
    SentenceAssembler assembler{link, fanOut, &panel};
    std::vector<SentenceCode> codes;
    std::vector<std::string> lines;
};

TEST_F(SerialLinkTest, BytesFromTheReceiverReachNavStateThroughThreadRingAndTick) {
    link.OpenPort("COM1:", 4800, 0);
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(link.linkState.load(), LinkRunning);
    EXPECT_TRUE(clock.isRunning(panel, AssemblerTimerId));

    send(Gga + Rmc);
    // 67 + 70 = 137 bytes are below the drain limit of 1023, so a single tick delivers both
    // sentences.
    ticks(1);
    EXPECT_EQ(codes, (std::vector<SentenceCode>{SentenceCode::Gga, SentenceCode::Rmc}));
    // The RMC carries 123520 and arrives second, yet the time text stays that of the GGA: the RMC
    // does not change utcText here.
    EXPECT_STREQ(marvenna::navState.utcText, "12:35:19");
    EXPECT_STREQ(marvenna::navState.latText, "4807.038,N");
    EXPECT_EQ(marvenna::navState.satsInUse, 8);
    EXPECT_EQ(marvenna::navState.altitude, 545 - 46);
    // 22.4 x 1.852 = 41.48 km/h, kept as the whole number 41.
    EXPECT_EQ(marvenna::navState.speedKmh, 41);  // 22.4 kn
    EXPECT_EQ(panel.lastSentence, Rmc);
    EXPECT_EQ(panel.rawEcho, Gga + Rmc);
    EXPECT_EQ(panel.maxText, std::to_string(Gga.size() + Rmc.size()));
}

TEST_F(SerialLinkTest, ASentenceSplitAcrossTwoTicksIsDispatchedOnce) {
    link.OpenPort("COM1:", 4800, 0);
    send(Gga.substr(0, 25));
    ticks(1);
    EXPECT_TRUE(lines.empty());
    send(Gga.substr(25));
    ticks(1);
    EXPECT_EQ(lines, std::vector<std::string>{Gga});
    ticks(5);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(SerialLinkTest, ALineWithoutStarIsDroppedWithoutCallingTheParser) {
    link.OpenPort("COM1:", 4800, 0);
    send("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n");
    ticks(1);
    EXPECT_TRUE(lines.empty());
    // Had the parser run, these would be "12:35:19" and 8; they still hold the values the test
    // began with.
    EXPECT_STREQ(marvenna::navState.utcText, "");
    EXPECT_EQ(marvenna::navState.satsInUse, 0);
}

TEST_F(SerialLinkTest, BytesBeforeTheFirstDollarReachTheEchoOnly) {
    std::vector<std::string> logged;
    fanOut.plugLog([&](const char* chunk, size_t length) { logged.emplace_back(chunk, length); });
    link.OpenPort("COM1:", 4800, 0);
    // The noise has a star and a line feed but no dollar, so the cutter does not start a line for
    // it. The log and the echo get the bytes as drained, 9 + 67 in one chunk.
    send("noise,*\r\n" + Gga);
    ticks(1);
    EXPECT_EQ(lines, std::vector<std::string>{Gga});
    EXPECT_EQ(panel.rawEcho, "noise,*\r\n" + Gga);
    EXPECT_EQ(logged, std::vector<std::string>{"noise,*\r\n" + Gga});
}

TEST_F(SerialLinkTest, ThirtyOneSilentTicksReopenThePortAndTheEchoTextsStay) {
    link.OpenPort("COM1:", 4800, 2);  // "GNS9830": start-up bytes after every open
    // writtenByPort() hands out what the port has written since the last call, so an empty result
    // further down means that no open has sent its bytes in between.
    EXPECT_EQ(pty.writtenByPort(), InitBytes);
    send(Gga);
    ticks(1);
    const int echoWrites = panel.echoWrites;
    const std::string raw = panel.rawEcho, sentence = panel.lastSentence, max = panel.maxText;
    const int starts = timers.starts;

    ticks(30);
    EXPECT_EQ(pty.writtenByPort(), "");
    EXPECT_EQ(timers.starts, starts);
    ticks(1);  // the 31st silent tick
    EXPECT_EQ(pty.writtenByPort(), InitBytes);
    EXPECT_EQ(timers.starts, starts + 1);
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(panel.echoWrites, echoWrites);
    EXPECT_EQ(panel.rawEcho, raw);
    EXPECT_EQ(panel.lastSentence, sentence);
    EXPECT_EQ(panel.maxText, max);

    // The reopened port reads again.
    send(Rmc);
    ticks(1);
    EXPECT_EQ(lines, (std::vector<std::string>{Gga, Rmc}));
}

struct ReceiverCase {
    int32_t receiverIndex;
    const char* name;
    bool sendsInitBytes;
};

void PrintTo(const ReceiverCase& c, std::ostream* os) {
    *os << c.name;
}

class ReceiverTypes : public SerialLinkTest, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(ReceiverTypes, StartUpBytesAfterEveryOpenOnlyForTheTypesThatNeedThem) {
    const ReceiverCase& c = GetParam();
    // Stops the test if the list of names is reordered: OpenPort gets only the index, and the
    // start-up bytes depend on it.
    ASSERT_STREQ(marvenna::gps::ReceiverTypeNames[c.receiverIndex], c.name);
    const std::string expected = c.sendsInitBytes ? InitBytes : "";
    link.OpenPort("COM1:", 9600, c.receiverIndex);
    EXPECT_EQ(pty.writtenByPort(), expected) << "first open";
    // No byte has come since the open, so the count runs from there and the 31st tick reopens the
    // port.
    ticks(31);
    EXPECT_EQ(pty.writtenByPort(), expected) << "the watchdog's reopen";
    link.OpenPort("COM1:", 9600, c.receiverIndex);
    EXPECT_EQ(pty.writtenByPort(), expected) << "an explicit reopen";
}

INSTANTIATE_TEST_SUITE_P(PanelList, ReceiverTypes,
                         ::testing::Values(ReceiverCase{0, "H 204S", false},
                                           ReceiverCase{1, "GNS9810", true},
                                           ReceiverCase{2, "GNS9830", true},
                                           ReceiverCase{3, "RBT1000", false}));

// The receiver's device path as a symbolic link to the pseudo-terminal: removing the link
// is a receiver unplugged (the device is gone, a reopen fails), making it again is the
// receiver back (a new open reads the same line).
class DevicePath {
  public:
    explicit DevicePath(const std::string& target) : target_(target) {}
    const std::string& path() const { return path_; }
    bool plugIn() { return ::symlink(target_.c_str(), path_.c_str()) == 0; }
    bool unplug() { return ::unlink(path_.c_str()) == 0; }

  private:
    marvenna::test::TempDir folder_;
    std::string target_;
    std::string path_ = folder_.file("gps0");
};

// A receiver on a device that comes and goes, run tick by tick: before each tick, while the
// link reads, the test waits until every byte written so far is in the ring or drained.
class ComingAndGoing : public SerialLinkTest {
  protected:
    void SetUp() override {
        SerialLinkTest::SetUp();
        fanOut.plugLog([this](const char*, size_t length) { drained += length; });
    }
    void receiverSends(const std::string& bytes) {
        ASSERT_TRUE(pty.write(bytes));
        written += bytes.size();
    }
    // `tickCount` ticks; the receiver sends a GGA every tenth one from the first on.
    void run(int tickCount, bool sending) {
        for (int t = 0; t < tickCount; ++t) {
            if (sending && t % 10 == 0)
                receiverSends(Gga);
            if (link.linkState.load() == LinkRunning) {
                ASSERT_TRUE(WaitFor([&] {
                    return drained + static_cast<size_t>(link.ring().unreadCount()) == written;
                }));
            }
            ticks(1);
        }
    }

    size_t written = 0;
    size_t drained = 0;
    const BoxRecord unableToOpen{u"Unable to open the port", u"Error", BoxStyle::OkForeground};
};

TEST_F(ComingAndGoing, AMissingDeviceShowsItsMessageOnceAndIsRetriedQuietlyUntilItIsThere) {
    DevicePath device(pty.path());
    SetPortOverride("COM4:", device.path());
    link.OpenPort("COM4:", 4800, 1);
    EXPECT_EQ(prompts.boxes(), std::vector<BoxRecord>{unableToOpen});
    EXPECT_TRUE(link.retryingDevice());

    const int ticksBefore = panel.ticks;
    run(100, false);
    EXPECT_EQ(panel.ticks - ticksBefore, 100);
    EXPECT_TRUE(clock.isRunning(panel, AssemblerTimerId));
    EXPECT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(panel.echoWrites, 0);

    // Plugged in: the next retry (at most 31 ticks away) opens it, and it reads.
    ASSERT_TRUE(device.plugIn());
    int waited = 0;
    for (; waited < 60 && lines.empty(); ++waited) run(1, waited % 10 == 0);
    EXPECT_FALSE(lines.empty());  // what the line held meanwhile comes along
    EXPECT_LE(waited, 33) << "ticks from plugging in to the first sentence";
    EXPECT_FALSE(link.retryingDevice());
    EXPECT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(pty.writtenByPort(), InitBytes);  // "GNS9810" gets its bytes on the open

    // Chosen again while it is missing ("initialize"): told again, once.
    ASSERT_TRUE(device.unplug());
    link.OpenPort("COM4:", 4800, 1);
    run(70, false);
    EXPECT_EQ(prompts.boxes(), (std::vector<BoxRecord>{unableToOpen, unableToOpen}));
    ClearPortOverride("COM4:");
}

TEST_F(ComingAndGoing, AReceiverGoneForSixSecondsIsReadAgainWithinSecondsOfItsReturn) {
    DevicePath device(pty.path());
    ASSERT_TRUE(device.plugIn());
    SetPortOverride("COM3:", device.path());
    link.OpenPort("COM3:", 4800, 0);
    run(20, true);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_TRUE(prompts.boxes().empty());

    // Gone for 6 s: silent, so the watchdog reopens after 3.1 s and finds no device.
    ASSERT_TRUE(device.unplug());
    run(60, false);
    EXPECT_EQ(prompts.boxes(), std::vector<BoxRecord>{unableToOpen});
    EXPECT_TRUE(link.retryingDevice());

    // Back, and sending once a second again.
    ASSERT_TRUE(device.plugIn());
    int waited = 0;
    for (; waited < 60 && lines.size() == 2; ++waited) run(1, waited % 10 == 0);
    EXPECT_GT(lines.size(), 2u);
    EXPECT_LE(waited, 33) << "ticks from the return to the first sentence";
    EXPECT_EQ(prompts.boxes().size(), 1u);
    const size_t before = lines.size();
    run(30, true);
    EXPECT_EQ(lines.size(), before + 3);
    ClearPortOverride("COM3:");
}

TEST_F(SerialLinkTest, ADeviceThatCannotBeConfiguredIsRetriedEvery31TicksWithItsMessage) {
    SetPortOverride("COM4:", "/dev/null");
    link.OpenPort("COM4:", 4800, 0);
    const BoxRecord expected{u"Unable to configure the serial port", u"Error",
                             BoxStyle::OkForeground};
    EXPECT_EQ(prompts.boxes(), std::vector<BoxRecord>{expected});
    EXPECT_TRUE(link.hasPort());  // the port stays open
    EXPECT_EQ(link.linkState.load(), LinkIdle);
    ticks(30);
    EXPECT_EQ(prompts.boxes().size(), 1u);
    ticks(1);
    EXPECT_EQ(prompts.boxes(), (std::vector<BoxRecord>{expected, expected}));
}

TEST_F(SerialLinkTest, TheRingWrapsOnBothSidesWithASentenceAcrossTheEnd) {
    link.OpenPort("COM1:", 57600, 0);
    const int32_t first = RingSize - 192;
    send(std::string(static_cast<size_t>(first), '.'));
    ticks(2);  // a full tick's drain and the rest
    ASSERT_EQ(link.ring().unreadCount(), 0);
    EXPECT_EQ(link.ring().readPos(), first);

    // The sentence starts at ring index RingSize - 42 and ends past the last index.
    std::string stream = std::string(150, '.') + Gga + std::string(100, '.');
    send(stream);
    ticks(1);
    EXPECT_EQ(lines, std::vector<std::string>{Gga});
    const int32_t end = (first + static_cast<int32_t>(stream.size())) % RingSize;
    EXPECT_EQ(link.ring().writePos(), end);
    EXPECT_EQ(link.ring().readPos(), end);
}

TEST_F(SerialLinkTest, AnOverflowingRingLosesTheNewestBytesAndNoSplicedSentenceIsParsed) {
    link.OpenPort("COM1:", 57600, 0);
    // No tick runs while the receiver sends more than the ring holds: the filler and the
    // head of the GGA fit, its tail and the rest do not.
    const std::string filler(RingSize - 40, '.');
    const std::string rest(300, '.');
    // Written to the terminal directly, since send() would wait for an unread count that a full
    // ring cannot reach. The test waits for the drop count instead: 27 bytes of the GGA and 300
    // dots, 327 in all.
    ASSERT_TRUE(pty.write(filler + Gga + rest));
    const uint64_t lost = Gga.size() - 40 + rest.size();
    ASSERT_TRUE(WaitFor([&] { return link.ring().droppedBytes() == lost; }));
    EXPECT_EQ(link.ring().unreadCount(), RingSize);

    ticks(9);
    EXPECT_EQ(link.ring().unreadCount(), 0);
    // The gap is reported with the first byte taken after the loss, and the cutter then gives up
    // the 40 bytes of the GGA it still holds before it starts on the RMC.
    send(Rmc);
    ticks(1);
    EXPECT_EQ(lines, std::vector<std::string>{Rmc});
    EXPECT_STREQ(marvenna::navState.utcText, "");  // the cut GGA never reached the parser
    EXPECT_EQ(assembler.gapDropped(), 1u);
}

// A receiver at a given rate through the pseudo-terminal and the reader thread: each tick's
// worth of bytes is written, and the tick runs once the thread has put them all in the ring.
// Every tick takes all of them (a drain slower than the receiver would leave more in the ring
// at every tick until it overflows), and every byte reaches the log hook and every sentence
// the parser.
struct RateCase {
    const char* legend;
    int32_t bytesPerSecond;
    int seconds;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.legend;
}

class RateSweep : public SerialLinkTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateSweep, EveryByteAndEverySentenceGetsThrough) {
    const RateCase& c = GetParam();
    size_t logged = 0;
    fanOut.plugLog([&](const char*, size_t length) { logged += length; });
    link.OpenPort("COM1:", 57600, 0);
    marvenna::testing::SentenceStream stream;
    const size_t perTick = static_cast<size_t>(c.bytesPerSecond / 10);
    for (int tick = 0; tick < c.seconds * 10; ++tick) {
        const int32_t before = link.ring().unreadCount();
        const std::string chunk = stream.next(perTick);
        ASSERT_TRUE(pty.write(chunk));
        const int32_t expected = before + static_cast<int32_t>(chunk.size());
        ASSERT_TRUE(WaitFor([&] {
            return link.ring().unreadCount() == expected || link.ring().droppedBytes() > 0;
        }));
        ticks(1);
        ASSERT_EQ(link.ring().unreadCount(), 0) << "after tick " << tick;
    }
    EXPECT_EQ(link.ring().droppedBytes(), 0u);
    EXPECT_EQ(logged, stream.sentBytes());
    EXPECT_EQ(lines.size(), stream.completeSentences());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), stream.lastComplete());
    EXPECT_EQ(assembler.gapDropped(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pty, RateSweep,
    ::testing::Values(RateCase{"4800 baud", 480, 1}, RateCase{"57600 baud", 5760, 1},
                      RateCase{"115200 baud", 11520, 2}, RateCase{"20 kB/s", 20000, 1},
                      RateCase{"50 kB/s", 50000, 1}, RateCase{"200 kB/s", 200000, 1}));

TEST_F(SerialLinkTest, ABurstLargerThanOneTicksDrainWaitsInTheRingForTheNext) {
    link.OpenPort("COM1:", 57600, 0);
    marvenna::testing::SentenceStream stream;
    const size_t burst = static_cast<size_t>(marvenna::gps::MaxDrainPerTick) + 5000;
    send(stream.next(burst));
    ticks(1);
    EXPECT_EQ(link.ring().unreadCount(), 5000);
    EXPECT_EQ(panel.maxText, std::to_string(marvenna::gps::MaxDrainPerTick));
    ticks(1);
    EXPECT_EQ(link.ring().unreadCount(), 0);
    EXPECT_EQ(lines.size(), stream.completeSentences());
    EXPECT_EQ(link.ring().droppedBytes(), 0u);
}

TEST_F(SerialLinkTest, StopLinkEndsTheThreadAndClosesThePort) {
    link.OpenPort("COM1:", 4800, 0);
    ASSERT_TRUE(link.readerRunning());
    link.StopLink();
    EXPECT_FALSE(link.readerRunning());
    EXPECT_FALSE(link.hasPort());
    link.StopLink();  // a second time is harmless
}

// The reader thread without a port sleeps until linkState changes; closing (as the port
// panel does before every open) is answered by that change alone, however often it comes.
TEST_F(SerialLinkTest, ClosingWhileTheThreadIsIdleIsAnsweredAtOnceAndAPortOpenedThenIsRead) {
    ASSERT_TRUE(link.readerRunning());
    // The answer and the close race each other: many closes give the race its chances.
    for (int i = 0; i < 400; ++i) {
        auto closed = std::async(std::launch::async, [this] { link.ClosePort(); });
        // A lost answer would leave it waiting for good: far longer than this. Ending the
        // thread then lets the close return.
        if (closed.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            link.StopLink();
            FAIL() << "close " << i << " got no answer from the idle thread";
        }
        EXPECT_EQ(link.idleAck.load(), marvenna::gps::IdleAckSeen);
    }
    link.OpenPort("COM1:", 4800, 0);
    ASSERT_TRUE(link.hasPort());
    send("$GPGGA,1*00\r\n");
}

TEST(SerialLinkWithoutThread, ClosePortDoesNotWaitForAThreadThatIsNotRunning) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SetPortOverride("COM6:", pty.path());
    ScriptedPrompts prompts;
    // StartReaderThread is not called on this link, so nobody would answer a request to go idle.
    // ClosePort has to notice that and close the port by itself.
    SerialLink link{prompts};
    link.OpenPort("COM6:", 4800, 0);
    ASSERT_TRUE(link.hasPort());
    link.ClosePort();  // would wait for ever for an acknowledgement nobody sends
    EXPECT_FALSE(link.hasPort());
    // The field still has its cleared value, since no thread has acknowledged anything.
    EXPECT_EQ(link.idleAck.load(), marvenna::gps::IdleAckCleared);
    // Without a fixture the override is taken back by hand, so that a later test does not resolve
    // COM6: to this terminal.
    ClearPortOverride("COM6:");
}

}  // namespace
