// The assembler over a plain ring on one thread: the cutter, the drain limit, the echo, the
// watchdog's counting and the order of the fan-out, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "core/NmeaChecksum.h"
#include "gps/SentenceAssembler.h"
#include "tests/support/NmeaBuilder.h"
#include "tests/support/ProcessState.h"

using marvenna::SentenceCode;
using marvenna::gps::LinkEvents;
using marvenna::gps::LiveFanOutOrder;
using marvenna::gps::MaxDrainPerTick;
using marvenna::gps::PortEcho;
using marvenna::gps::ReceiveRing;
using marvenna::gps::ReceiveSide;
using marvenna::gps::SentenceAssembler;
using marvenna::gps::UpdateFanOut;
using marvenna::gps::UpdateHookSlot;

namespace {

// The link as the assembler sees it, over a ring the test fills directly.
class RingSide final : public ReceiveSide {
  public:
    bool hasPort() const override { return portOpen; }
    bool takeByte(uint8_t& byte, bool& gapBefore) override { return ring.take(byte, gapBefore); }
    // Counts each call, so tests can tell when the watchdog acted, then reports the opening to the
    // registered listener. That report is how a half-cut sentence gets dropped, as
    // AReopenDropsTheSentenceBeingCut checks. With no listener set, only the count changes.
    void reopenPort() override {
        ++reopens;
        if (events != nullptr)
            events->portOpened();
    }
    void setEvents(LinkEvents* e) override { events = e; }

    // Stores the bytes on the calling thread, so everything is in the ring before the next tick
    // runs. Bytes that don't fit are dropped and counted by the ring itself, which the gap test
    // relies on.
    void feed(std::string_view bytes) {
        for (char c : bytes) ring.put(static_cast<uint8_t>(c));
    }

    ReceiveRing ring;
    bool portOpen = true;
    int reopens = 0;
    LinkEvents* events = nullptr;
};

// Everything the assembler tells the outside, in the order it happens.
struct Journal final : PortEcho {
    bool visible() const override { return shown; }
    // Each entry starts with a tag and a colon. The order test cuts entries at the colon, so a tag
    // must not contain one itself.
    void showLastSentence(std::string_view s) override {
        events.push_back("nmea:" + std::string(s));
    }
    void showRawEcho(std::string_view raw) override { events.push_back("raw:" + std::string(raw)); }
    void showEchoMax(int32_t max) override { events.push_back("max:" + std::to_string(max)); }
    void showChecksumErrors(uint64_t count) override {
        events.push_back("errors:" + std::to_string(count));
    }

    bool shown = true;
    std::vector<std::string> events;
};

class AssemblerTest : public ::testing::Test {
  protected:
    // Records what reaches the first hook slot and the log. A test that plugs the same slot or the
    // log again replaces these recorders, and codes, lines or logged then stay empty.
    void SetUp() override {
        fanOut.plug(UpdateHookSlot::Navigate, [this](SentenceCode code, const char* line) {
            codes.push_back(code);
            lines.emplace_back(line);
        });
        fanOut.plugLog([this](const char* chunk, size_t length) {
            logged.emplace_back(chunk, length);
            // The log hook gets a length as well as a pointer, yet the byte just past the chunk
            // must still be a terminating zero, even for a chunk of the full drain limit.
            EXPECT_EQ(chunk[length], '\0');
        });
    }

    marvenna::testing::ProcessStateGuard processState;
    RingSide link;
    UpdateFanOut fanOut;
    Journal journal;
    // Declared after link, fanOut and journal because members are built in declaration order and
    // the assembler is handed all three. It is also destroyed before them.
    SentenceAssembler assembler{link, fanOut, &journal};
    std::vector<SentenceCode> codes;
    std::vector<std::string> lines;
    std::vector<std::string> logged;
};

// 67 bytes with the line end. Tests that split or truncate it count on this: the first 40 bytes
// end inside the satellite field "08", leaving 27 bytes that hold a star and a line feed but no
// dollar.
const std::string Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
const std::string Vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";

struct CutCase {
    const char* legend;
    std::string input;
    std::vector<std::string> dispatched;
};

// GoogleTest finds this by argument type and names a failing case by its legend instead of dumping
// the bytes of the struct.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.legend;
}

class CutterTable : public AssemblerTest, public ::testing::WithParamInterface<CutCase> {};

// Every input is far below the drain limit, so one tick sees all of it. Checksum verification is
// left as a new assembler has it, which must be off: lines such as "$GPVTG*1*2" would not pass
// otherwise.
TEST_P(CutterTable, DispatchesExactlyTheCompleteSentences) {
    link.feed(GetParam().input);
    assembler.tick();
    EXPECT_EQ(lines, GetParam().dispatched);
    EXPECT_EQ(codes.size(), lines.size());
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// The limit is 255 bytes, dollar and line feed included: 1 + 249 + 3 + 2 = 255 passes, and one
// more 'a' makes 256 and loses the line. In the last case the dollar and 254 letters already fill
// 255 bytes, so the 256th is the dollar of Vtg. It must both end the overlong line and start the
// next sentence, or Vtg would be lost too.
INSTANTIATE_TEST_SUITE_P(
    Table, CutterTable,
    ::testing::Values(
        CutCase{"one sentence, carriage return kept", Gga, {Gga}},
        CutCase{"two in one tick", Gga + Vtg, {Gga, Vtg}},
        CutCase{"bytes before the first dollar are skipped", "xx\r\n*\n" + Vtg, {Vtg}},
        CutCase{"a line without a star is dropped",
                "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n" + Vtg,
                {Vtg}},
        CutCase{"a dollar inside a sentence does not restart it",
                "$GPGGA,1$GPVTG*00\r\n",
                {"$GPGGA,1$GPVTG*00\r\n"}},
        CutCase{"a line feed right after the star ends it", "$GPVTG*\n", {"$GPVTG*\n"}},
        CutCase{"a second star changes nothing", "$GPVTG*1*2\r\n", {"$GPVTG*1*2\r\n"}},
        CutCase{"a line without its line feed waits", "$GPVTG,1*22\r", {}},
        CutCase{"255 bytes with the line feed fit",
                "$" + Repeat('a', 249) + "*00\r\n",
                {"$" + Repeat('a', 249) + "*00\r\n"}},
        CutCase{"256 bytes are dropped whole, the next one comes through",
                "$" + Repeat('a', 250) + "*00\r\n" + Vtg,
                {Vtg}},
        CutCase{"an overlong one is dropped and its tail skipped up to the next dollar",
                "$" + Repeat('a', 300) + "*00\r\n" + "tail*\r\n" + Vtg,
                {Vtg}},
        CutCase{"the dollar that overflows a line begins the next sentence",
                "$" + Repeat('a', 254) + Vtg,
                {Vtg}}));

// "VerifyChecksums": off, every sentence goes through whatever its checksum (the parser
// does not look at it); on, a checksum that is there and wrong drops the sentence and counts
// it, and one that is not there lets it through.
struct ChecksumCase {
    const char* legend;
    std::string sentence;
    // What the checksum function must return for the sentence. Only Wrong leads to a drop; Absent
    // is treated like Right.
    marvenna::ChecksumCheck check;
};

void PrintTo(const ChecksumCase& c, std::ostream* os) {
    *os << c.legend;
}

class ChecksumTable : public AssemblerTest, public ::testing::WithParamInterface<ChecksumCase> {};

// Checks the classification on its own first, then its effect with verification off and on. Vtg
// follows the sentence under test in the same tick, to show that a drop does not take its
// neighbour along.
TEST_P(ChecksumTable, OnlyAWrongChecksumDropsTheSentenceAndOnlyWhenVerified) {
    const ChecksumCase& c = GetParam();
    EXPECT_EQ(marvenna::CheckSentenceChecksum(c.sentence), c.check);
    const bool dropped = c.check == marvenna::ChecksumCheck::Wrong;
    for (bool verify : {false, true}) {
        lines.clear();
        logged.clear();
        journal.events.clear();
        assembler.setVerifyChecksums(verify);
        // One assembler serves both rounds and its count keeps running, so only the difference
        // belongs to this round.
        const uint64_t before = assembler.checksumDropped();
        link.feed(c.sentence + Vtg);
        assembler.tick();
        const bool gone = verify && dropped;
        const std::vector<std::string> expected =
            gone ? std::vector<std::string>{Vtg} : std::vector<std::string>{c.sentence, Vtg};
        EXPECT_EQ(lines, expected) << (verify ? "verified" : "not verified");
        EXPECT_EQ(assembler.checksumDropped() - before, gone ? 1u : 0u);
        // The raw bytes are what the receiver sent, dropped sentence or not.
        EXPECT_EQ(logged, std::vector<std::string>{c.sentence + Vtg});
        // The panel is given the running total, not this tick's drops. It is written whenever
        // verification is on, so a correct sentence still produces "errors:0", and with
        // verification off nothing is written.
        const bool countShown =
            std::find(journal.events.begin(), journal.events.end(),
                      "errors:" + std::to_string(assembler.checksumDropped())) !=
            journal.events.end();
        EXPECT_EQ(countShown, verify);
    }
}

// The checksum is the XOR of the bytes between dollar and star, written as exactly two hexadecimal
// digits in either case. In the damaged sentence a '5' became a '9', which changes the XOR by
// 0x0C, from 47 to 4B, so the 47 it carries no longer matches. "*3" is wrong although the value
// would be 03, and a trailing blank is wrong as well; only an empty place after the star counts as
// absent.
INSTANTIATE_TEST_SUITE_P(
    Table, ChecksumTable,
    ::testing::Values(
        ChecksumCase{"right", Gga, marvenna::ChecksumCheck::Right},
        ChecksumCase{
            "right, from the tests' sentence builder",
            marvenna::test::NmeaSentence({"GPGGA", "123519", "4807.038", "N", "01131.000", "E", "1",
                                          "08", "0.9", "545.4", "M", "46.9", "M", "", ""}),
            marvenna::ChecksumCheck::Right},
        ChecksumCase{"right in lower case", "$GPHDT,008.0,T*3d\r\n",
                     marvenna::ChecksumCheck::Right},
        ChecksumCase{"right without a carriage return", "$GPHDT,274.07,T*03\n",
                     marvenna::ChecksumCheck::Right},
        ChecksumCase{"wrong digits",
                     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n",
                     marvenna::ChecksumCheck::Wrong},
        ChecksumCase{"a field damaged in transit",
                     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,945.4,M,46.9,M,,*47\r\n",
                     marvenna::ChecksumCheck::Wrong},
        ChecksumCase{"one digit", "$GPHDT,274.07,T*3\r\n", marvenna::ChecksumCheck::Wrong},
        ChecksumCase{"three digits", "$GPHDT,274.07,T*033\r\n", marvenna::ChecksumCheck::Wrong},
        ChecksumCase{"no hexadecimal digit", "$GPHDT,274.07,T*0G\r\n",
                     marvenna::ChecksumCheck::Wrong},
        ChecksumCase{"a blank after the digits", "$GPHDT,274.07,T*03 \r\n",
                     marvenna::ChecksumCheck::Wrong},
        ChecksumCase{"nothing after the star", "$GPHDT,274.07,T*\r\n",
                     marvenna::ChecksumCheck::Absent},
        ChecksumCase{"nothing after the star, no carriage return", "$GPHDT,274.07,T*\n",
                     marvenna::ChecksumCheck::Absent}));

TEST_F(AssemblerTest, ASentenceSplitAcrossTwoTicksIsDispatchedOnceInTheSecond) {
    // The cut falls inside the longitude, after "01131", so the cutter has to keep its partial
    // line from one tick to the next.
    link.feed(Gga.substr(0, 30));
    assembler.tick();
    EXPECT_TRUE(lines.empty());
    link.feed(Gga.substr(30));
    assembler.tick();
    EXPECT_EQ(lines, std::vector<std::string>{Gga});
    EXPECT_EQ(codes, std::vector<SentenceCode>{SentenceCode::Gga});
    EXPECT_STREQ(marvenna::navState.utcText, "12:35:19");
    // Both heights lose their decimals before the subtraction: 545.4 and 46.9 give 545 - 46 = 499,
    // where rounding the second one would give 498.
    EXPECT_EQ(marvenna::navState.altitude, 545 - 46);
}

// The filler has no dollar, so no sentence is cut and only the log shows how much each tick took.
// The fed amount must lie above one drain limit and within two: the first tick takes 32768 bytes,
// the second the rest, and the third finds nothing and logs nothing.
TEST_F(AssemblerTest, DrainsAtMost32768BytesPerTickAndLeavesTheRestInTheRing) {
    ASSERT_EQ(MaxDrainPerTick, 32768);
    const size_t fed = static_cast<size_t>(marvenna::gps::RingSize) - 10;
    link.feed(Repeat('z', fed));
    assembler.tick();
    assembler.tick();
    assembler.tick();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].size(), static_cast<size_t>(MaxDrainPerTick));
    EXPECT_EQ(logged[1].size(), fed - static_cast<size_t>(MaxDrainPerTick));
    EXPECT_EQ(assembler.echoMax(), MaxDrainPerTick);
    EXPECT_EQ(link.ring.droppedBytes(), 0u);
}

TEST_F(AssemblerTest, MaxShowsTheLargestTickSoFar) {
    std::vector<std::string> maxima;
    for (size_t n : {10u, 50u, 20u}) {
        journal.events.clear();
        link.feed(Repeat('q', n));
        assembler.tick();
        // The maximum is the last thing a tick writes to the panel, so the final entry is the one
        // to keep. The third tick brings only 20 bytes and must still show 50.
        maxima.push_back(journal.events.back());
    }
    EXPECT_EQ(maxima, (std::vector<std::string>{"max:10", "max:50", "max:50"}));
}

TEST_F(AssemblerTest, ATickWithoutBytesWritesNothing) {
    assembler.tick();
    EXPECT_TRUE(journal.events.empty());
    EXPECT_TRUE(logged.empty());
}

// Visibility only governs the panel. The log still gets every raw byte, the junk before the dollar
// included, and the hooks still get the sentence.
TEST_F(AssemblerTest, AHiddenPanelGetsNoEchoButTheLogStillDoes) {
    journal.shown = false;
    link.feed("junk" + Vtg);
    assembler.tick();
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(logged, std::vector<std::string>{"junk" + Vtg});
    EXPECT_EQ(lines, std::vector<std::string>{Vtg});
}

TEST_F(AssemblerTest, EightHooksInTheirOrderThenTheSentenceEditThenLogThenRawEcho) {
    // The hooks write into the panel's own journal, so that hooks, log and echo end up in one list
    // whose order can be compared.
    std::vector<std::string>& order = journal.events;
    const char* names[] = {"navigate", "track panel", "route panel", "hsi",
                           "map",      "track rec",   "trace rec",   "trace setup"};
    for (size_t i = 0; i < LiveFanOutOrder.size(); ++i) {
        // The index serves both as slot value and as position in names, so the two must stay in
        // step. A wrong code adds "?" and a changed line adds "!", which makes the final
        // comparison fail on content as well as on order.
        fanOut.plug(static_cast<UpdateHookSlot>(i), [&, i](SentenceCode code, const char* line) {
            order.push_back(std::string(names[i]) + (code == SentenceCode::Vtg ? "" : "?") +
                            (std::string(line) == Vtg ? "" : "!"));
        });
    }
    fanOut.plugLog([&](const char*, size_t) { order.emplace_back("log:"); });
    link.feed("a" + Vtg);
    assembler.tick();
    for (std::string& e : order) e = e.substr(0, e.find(':'));
    EXPECT_EQ(order, (std::vector<std::string>{"navigate", "track panel", "route panel", "hsi",
                                               "map", "track rec", "trace rec", "trace setup",
                                               "nmea", "log", "raw", "max"}));
}

TEST_F(AssemblerTest, EmptySlotsAreSkippedAndReplayUsesItsShorterList) {
    std::vector<int> called;
    UpdateFanOut sparse;
    // Plugged in the order 3, 1, 7, 2 on purpose: the calls must follow the fixed slot order, not
    // the order of plugging.
    for (UpdateHookSlot slot : {UpdateHookSlot::Hsi, UpdateHookSlot::TrackPanel,
                                UpdateHookSlot::TraceSetup, UpdateHookSlot::RoutePanel}) {
        sparse.plug(slot, [&, slot](SentenceCode, const char*) {
            called.push_back(static_cast<int>(slot));
        });
    }
    sparse.dispatchLive(SentenceCode::Gga, Gga.c_str());
    EXPECT_EQ(called, (std::vector<int>{1, 2, 3, 7}));
    called.clear();
    sparse.dispatchReplay(SentenceCode::Gga, Gga.c_str());
    EXPECT_EQ(called, (std::vector<int>{3, 7}));  // no track or route following in replay
}

// The tick that drains Vtg leaves the count at zero, so the next 30 silent ticks do nothing and
// the 31st reopens. The reopen sets the count back to zero, hence a second one after exactly 31
// more.
TEST_F(AssemblerTest, TheWatchdogReopensOnThe31stSilentTickAndLeavesTheEchoAlone) {
    link.feed(Vtg);
    assembler.tick();
    journal.events.clear();
    for (int i = 0; i < 30; ++i) assembler.tick();
    EXPECT_EQ(link.reopens, 0);
    assembler.tick();
    EXPECT_EQ(link.reopens, 1);
    EXPECT_EQ(assembler.idleTicks(), 0);
    EXPECT_TRUE(journal.events.empty());
    for (int i = 0; i < 31; ++i) assembler.tick();
    EXPECT_EQ(link.reopens, 2);
}

// The single byte comes after 29 silent ticks. If it did not restart the count, the second of the
// following ticks would already reopen the port. It belongs to no sentence: arriving bytes are
// enough.
TEST_F(AssemblerTest, EveryDrainedByteRestartsTheWatchdogCount) {
    for (int i = 0; i < 29; ++i) assembler.tick();
    link.feed("x");
    assembler.tick();
    for (int i = 0; i < 30; ++i) assembler.tick();
    EXPECT_EQ(link.reopens, 0);
    assembler.tick();
    EXPECT_EQ(link.reopens, 1);
}

TEST_F(AssemblerTest, WithoutAPortNothingIsCountedOrDrained) {
    link.portOpen = false;
    link.feed(Vtg);
    // More than three watchdog periods of 31 ticks, so a count that ran without a port would show
    // up as a reopen. The bytes stay unread in the ring.
    for (int i = 0; i < 100; ++i) assembler.tick();
    EXPECT_EQ(link.reopens, 0);
    EXPECT_EQ(assembler.idleTicks(), 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(link.ring.unreadCount(), static_cast<int32_t>(Vtg.size()));
}

TEST_F(AssemblerTest, AReopenDropsTheSentenceBeingCut) {
    link.feed(Gga.substr(0, 40));
    assembler.tick();
    EXPECT_EQ(assembler.cutterState(), marvenna::gps::CutterInSentence);
    link.reopenPort();
    // The tail ends in a valid star and line feed. Had the first 40 bytes been kept, the two parts
    // would join into a complete Gga; with the cutter back to waiting for a dollar, the tail is
    // skipped and only Vtg comes out.
    link.feed(Gga.substr(40) + Vtg);
    assembler.tick();
    EXPECT_EQ(lines, std::vector<std::string>{Vtg});
}

TEST_F(AssemblerTest, BytesLostInTheRingDropTheSentenceTheyCutThrough) {
    // The ring is full with its last sentence cut short; what follows is lost, then the
    // receiver goes on with a whole sentence.
    std::string filler = Repeat('-', static_cast<size_t>(marvenna::gps::RingSize) - 40);
    link.feed(filler + Gga);  // Gga does not fit: its end is lost
    // More ticks than it takes to empty the ring, but fewer than the 31 silent ones that would
    // reopen the port and drop the cut sentence for another reason.
    for (int i = 0; i < 9; ++i) assembler.tick();
    // The ring marks the first byte stored after a loss, here the dollar of Vtg. The assembler
    // must drop the cut Gga on that mark and still take the same byte as the start of a sentence.
    link.feed(Vtg);
    assembler.tick();
    EXPECT_EQ(lines, std::vector<std::string>{Vtg});
    EXPECT_EQ(assembler.gapDropped(), 1u);
    // 40 of the 67 bytes fitted behind the filler, so 27 were lost.
    EXPECT_EQ(link.ring.droppedBytes(), Gga.size() - 40);
}

}  // namespace
