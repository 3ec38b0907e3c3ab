// The rules of trace replay without the panel: the "$GP" test and the tick, over traces in
// memory, with hooks of the test plugged into every slot of a fan-out of the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LineFile.h"
#include "core/NavState.h"
#include "gps/TraceReplay.h"
#include "tests/gps/support/ReceiverReport.h"
#include "tests/support/NmeaBuilder.h"

namespace marvenna::gps {
namespace {

// One receiver report, GGA through RMC, for the second `s` of 10:14.
std::string Report(int s) {
    // `testing` here resolves to the project's own namespace, not GoogleTest's, so the gtest names
    // below need their leading `::`.
    return testing::ReceiverReport(s);
}

const std::string Gga =
    test::NmeaSentence("GPGGA,101500.00,4819.1041,N,01027.1620,E,1,10,0.9,516.3,M,47.9,M,,");
const std::string Rmc =
    test::NmeaSentence("GPRMC,101500.00,A,4819.1041,N,01027.1620,E,12.0,258.0,140624,,,A");

// A trace in memory as a LineFile; the text lives as long as the fixture.
class MemoryTrace {
  public:
    // The open waits for the constructor body: `file` is declared before `text_`, so `text_` is
    // not built yet while the initialisers of `file` run. It must take its pointer from `text_`,
    // since the parameter has been moved from.
    explicit MemoryTrace(std::string text) : text_(std::move(text)) {
        file.openMemory(text_.data(), text_.size());
    }
    LineFile file;

  private:
    std::string text_;
};

struct NmeaCase {
    const char* legend;
    std::string text;
    bool accepted;
};

class NmeaTest : public ::testing::TestWithParam<NmeaCase> {};

TEST_P(NmeaTest, TheGpTestLooksAtTheFirstTwoLines) {
    MemoryTrace trace(GetParam().text);
    EXPECT_EQ(IsNmeaTrace(trace.file), GetParam().accepted) << GetParam().legend;
}

// The length cases sit around ReplayLineRoom. "$GPGGA," has 7 characters, so with ReplayLineRoom -
// 9 digits and the line feed the line is ReplayLineRoom - 1 long and is still read. A longer one
// reads as empty but uses up one of the two lines, which is why a good second line can still save
// the trace.
INSTANTIATE_TEST_SUITE_P(
    Traces, NmeaTest,
    ::testing::Values(NmeaCase{"first line", Gga + "junk\n", true},
                      NmeaCase{"second line", "recorded by hand\r\n" + Gga, true},
                      NmeaCase{"third line is too late", "a\nb\n" + Gga, false},
                      NmeaCase{"text before the first dollar", "12:00 $GPGGA,1*00\n", true},
                      NmeaCase{"only the first dollar counts", "$GL,1 $GPGGA\n\n", false},
                      NmeaCase{"another talker", "$GLGSV,1*00\n$GNRMC,1*00\n", false},
                      NmeaCase{"exactly $GP", "$GP\n", true},
                      NmeaCase{"too short", "$G\n$\n", false},
                      NmeaCase{"lower case", "$gpgga,1*00\n", false},
                      NmeaCase{"a first line without line feed is no line", "$GPGGA,1*00", false},
                      NmeaCase{"empty file", "", false},
                      NmeaCase{"a line too long for the buffer reads empty",
                               "$GPGGA," + std::string(ReplayLineRoom, '1') + "\n", false},
                      NmeaCase{"a long first line, then a sentence",
                               std::string(ReplayLineRoom, 'x') + "\n" + Rmc, true},
                      NmeaCase{"a line that just fits",
                               "$GPGGA," + std::string(ReplayLineRoom - 9, '1') + "\n", true}));

TEST(ReplaySpeedTest, SelectionsGiveTheirPeriodsAndNoSelectionKeepsRealTime) {
    const int32_t expected[] = {2000, 1000, 500, 200, 100, 50, 10};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ReplayPeriodMs(i), expected[i]) << i;
    // -1 and 7 lie just outside the indices 0 to 6; both fall back to 1000 ms, the period of index
    // 1.
    EXPECT_EQ(ReplayPeriodMs(-1), 1000);
    EXPECT_EQ(ReplayPeriodMs(7), 1000);
    EXPECT_EQ(ReplaySpeeds[RealTimeSpeed].text, "real");
}

// What the hooks and the sink saw, one entry per call.
struct Journal : ReplayLineSink {
    // The view does not own its characters, so the entry keeps a copy. Hooks write to the same
    // vector, which makes the order between showing and hooks checkable.
    void showLine(std::string_view line) override { events.push_back("show " + std::string(line)); }
    std::vector<std::string> events;
};

class ReplayTickTest : public ::testing::Test {
  protected:
    // navState lives outside the fixture, so without this reset a time or speed left by an earlier
    // test could satisfy an expectation here.
    void SetUp() override { navState = NavState{}; }

    // Every slot plugged: a hook that writes its name, the code and the sentence.
    void plugAll() {
        // Names are matched to slots by position: this order must follow the values of
        // UpdateHookSlot, with at least UpdateHookCount entries.
        const char* names[] = {"navigate", "track panel", "route panel", "hsi",
                               "map",      "track rec",   "trace rec",   "trace setup"};
        for (size_t i = 0; i < UpdateHookCount; ++i) {
            fanOut.plug(static_cast<UpdateHookSlot>(i),
                        [this, name = std::string(names[i])](SentenceCode code, const char* line) {
                            journal.events.push_back(
                                name + " " + std::to_string(static_cast<int>(code)) + " " + line);
                        });
        }
        // No expected list contains "log", so a replay that reached the log would fail the
        // comparison of the journal.
        fanOut.plugLog([this](const char*, size_t) { journal.events.push_back("log"); });
    }

    // Codes seen by the Navigate hook, one per line handled.
    void plugNavigateOnly() {
        fanOut.plug(UpdateHookSlot::Navigate, [this](SentenceCode code, const char*) {
            codes.push_back(static_cast<int>(code));
        });
    }

    UpdateFanOut fanOut;
    Journal journal;
    std::vector<int> codes;
};

// The RMC is also the sixth line, the number at which a tick stops anyway; the expected end is
// Rmc, so the sentence takes precedence over the limit.
TEST_F(ReplayTickTest, OneReportOfGgaGsaThreeGsvRmcIsOneTick) {
    plugNavigateOnly();
    MemoryTrace trace(Report(0) + Report(1) + Report(2));
    for (const char* utc : {"10:14:00", "10:14:01", "10:14:02"}) {
        EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{6, TickEnd::Rmc}));
        EXPECT_STREQ(navState.utcText, utc);
    }
    EXPECT_EQ(codes, (std::vector<int>{1, 3, 4, 4, 4, 5, 1, 3, 4, 4, 4, 5, 1, 3, 4, 4, 4, 5}));
    // At the end of the file a further tick handles no line and calls no hook: the codes stay at 3
    // reports x 6 lines = 18.
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{0, TickEnd::EndOfFile}));
    EXPECT_EQ(codes.size(), 18u);
}

TEST_F(ReplayTickTest, SixLinesWithoutRmcEndTheTickAndTheFileEndsItEarly) {
    plugNavigateOnly();
    std::string text;
    // Eight lines split into 6 and 2: the second tick carries on where the first stopped and
    // reports the lines it handled before the file ended.
    for (int i = 0; i < 8; ++i) text += Gga;
    MemoryTrace trace(text);
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{6, TickEnd::LineLimit}));
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{2, TickEnd::EndOfFile}));
    EXPECT_EQ(codes, std::vector<int>(8, 1));
}

TEST_F(ReplayTickTest, AShortReportEndsAtItsRmc) {
    plugNavigateOnly();
    MemoryTrace trace(Gga + Rmc + Gga + Rmc);
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{2, TickEnd::Rmc}));
    // 12.0 kn x 1.852 = 22.224 km/h, held as 22.
    EXPECT_EQ(navState.speedKmh, 22);  // 12 kn
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{2, TickEnd::Rmc}));
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{0, TickEnd::EndOfFile}));
}

TEST_F(ReplayTickTest, ALastLineWithoutLineFeedIsNotReplayed) {
    plugNavigateOnly();
    // find() gives the index of the line feed; one less also drops the carriage return before it.
    std::string last = Report(5).substr(0, Report(5).find('\n') - 1);  // its GGA, no CR LF
    MemoryTrace trace(Report(4) + last);
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{6, TickEnd::Rmc}));
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{0, TickEnd::EndOfFile}));
    // Still the time of the first report: the unfinished GGA reached neither the parser nor the
    // hook.
    EXPECT_STREQ(navState.utcText, "10:14:04");
    EXPECT_EQ(codes.size(), 6u);
}

TEST_F(ReplayTickTest, EachLineIsShownThenGoesToTheReplayHooksInTheirOrderWithoutLog) {
    plugAll();
    // The noise line gets code 255 yet is shown and passed on like a sentence. The GGA after the
    // RMC stays unread, so it must leave no entry.
    MemoryTrace trace("noise\n" + Rmc + Gga);
    EXPECT_EQ(ReplayTick(trace.file, fanOut, &journal), (TickResult{2, TickEnd::Rmc}));
    std::vector<std::string> expected;
    for (const auto& [line, code] : {std::pair{std::string("noise\n"), 255}, {Rmc, 5}}) {
        expected.push_back("show " + line);
        // The track and route panels are plugged too, but replay passes them over, leaving six
        // hooks per line.
        for (const char* name :
             {"navigate", "hsi", "map", "track rec", "trace rec", "trace setup"}) {
            expected.push_back(std::string(name) + " " + std::to_string(code) + " " + line);
        }
    }
    EXPECT_EQ(journal.events, expected);
}

TEST_F(ReplayTickTest, UnpluggedSlotsAreSkipped) {
    std::vector<std::string> called;
    for (UpdateHookSlot slot : {UpdateHookSlot::TraceSetup, UpdateHookSlot::TrackPanel,
                                UpdateHookSlot::Map, UpdateHookSlot::RoutePanel}) {
        // `slot` is captured by value because it changes with each turn of the loop, `called` by
        // reference so that the hooks fill the list checked below.
        fanOut.plug(slot, [&called, slot](SentenceCode, const char*) {
            called.push_back(std::to_string(static_cast<int>(slot)));
        });
    }
    MemoryTrace trace(Gga);
    ReplayTick(trace.file, fanOut, nullptr);
    // Map comes before TraceSetup although it was plugged later: slot order decides, not plugging
    // order. The two panels are missing although plugged.
    EXPECT_EQ(called, (std::vector<std::string>{"4", "7"}));
}

TEST_F(ReplayTickTest, ALineTooLongForTheBufferIsHandledAsAnEmptyLine) {
    plugAll();
    // It begins as a valid RMC, so handling a cut-off prefix of it would end the tick at the first
    // line.
    const std::string longRmc =
        "$GPRMC,101500.00,A,4819.1041,N,01027.1620,E,12.0,258.0,140624,,,A" +
        std::string(ReplayLineRoom, '0') + "*51\r\n";
    MemoryTrace trace(longRmc + Gga + Rmc);
    EXPECT_EQ(ReplayTick(trace.file, fanOut, &journal), (TickResult{3, TickEnd::Rmc}));
    // Three lines, each with one show and six hook entries, make 21, so the second line's group
    // starts at index 7. Finding the GGA there proves that the rest of the long line does not come
    // back as a line of its own.
    ASSERT_EQ(journal.events.size(), 21u);
    EXPECT_EQ(journal.events[0], "show ");
    EXPECT_EQ(journal.events[1], "navigate 255 ");  // not an RMC: the tick goes on
    EXPECT_EQ(journal.events[7], "show " + Gga);
    EXPECT_EQ(navState.speedKmh, 22);  // from the RMC that fits
}

TEST_F(ReplayTickTest, ALineIsParsedFromItsFirstCharacterNotFromItsDollar) {
    plugNavigateOnly();
    // IsNmeaTrace accepts such a prefix before the dollar, but the tick gives the line code 255,
    // so its RMC does not end the tick; the plain one after it does.
    MemoryTrace trace("12:00 " + Rmc + Rmc);
    EXPECT_EQ(ReplayTick(trace.file, fanOut, nullptr), (TickResult{2, TickEnd::Rmc}));
    EXPECT_EQ(codes, (std::vector<int>{255, 5}));
}

}  // namespace
}  // namespace marvenna::gps
