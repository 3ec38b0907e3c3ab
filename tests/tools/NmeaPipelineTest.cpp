// marvenna-nmea's loop with the rows formatted on a second thread against the same loop on
// one thread: the same bytes on a large damaged input with every option, on inputs shorter
// than a block, and up to a sink that fails. Run under ThreadSanitizer with the other tests.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Gnss.h"
#include "core/GreatCircle.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "tests/tools/StringRowSink.h"
#include "tools/NmeaPipeline.h"
#include "tools/NmeaRows.h"

namespace marvenna::nmea {
namespace {

// Lines of every kind the parser reads: receiver sentences of several talkers, the
// program's own file lines, and lines it reads as nothing.
const char* const SourceLines[] = {
    "$GPGGA,101400.00,4819.1041,N,01027.1620,E,1,10,0.9,516.3,M,47.9,M,,*6A",
    "$GPGSA,A,3,02,05,07,09,13,15,18,20,24,29,,,1.5,0.9,1.2*35",
    "$GPGSV,3,1,10,02,63,048,49,05,38,121,39,07,71,283,49,09,22,205,33*71",
    "$GPGSV,3,2,10,13,47,167,43,15,14,082,29,18,09,251,27,20,30,312,36*78",
    "$GPGSV,3,3,10,24,55,229,47,29,18,140,31*71",
    "$GPRMC,101400.00,A,4819.1041,N,01027.1620,E,12.5,258.0,140624,,,A*51",
    "$GPVTG,258.0,T,,M,12.5,N,23.2,K,A*19",
    "$GNGGA,101401.00,4819.1050,N,01027.1590,E,1,17,0.8,517.0,M,47.9,M,,*79",
    "$GNGSA,A,3,66,67,81,,,,,,,,,,1.2,0.7,1.0,2*3F",
    "$GLGSV,1,1,04,66,35,060,41,67,72,310,45,81,20,150,33,82,05,010,*62",
    "$GAGSV,1,1,03,04,55,229,47,11,18,140,31,19,40,300,38,7*44",
    "$GBGSV,1,1,02,21,30,100,35,34,60,200,40*69",
    "$GPHOM,01131.0000,E,4807.0380,N,545,46,1,275*12",
    "$GPRT,1,250,1*12",
    "$GPWPT,Threshold 27,/home/pilot/pos/threshold 27.pos*12",
    "$GPWPT,K\xf6ln\t\\,C:\\maps\\k\xf6ln.pos*12",
    "$GPMAP,alps.bmp*",
    "$GPMT,48.25,north.cal*",
    "$GPMB,47.75,south.cal*",
    "$GPML,11.5,*",
    "$GPMR,-0.5,east.cal*",
    "$GNGLL,4819.1041,N,01027.1620,E,101400.00,A,A*72",
};

// `count` lines, most of them a source line with a few random bytes replaced, inserted or
// removed, some cut, joined or longer than the line room; the same for the same seed.
std::string DamagedInput(size_t count, uint32_t seed) {
    static constexpr char Bytes[] = ",,,,***0123456789.-+ \r\xe9\xff$GPN";
    std::mt19937 random(seed);
    const auto below = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    std::string input;
    for (size_t i = 0; i < count; ++i) {
        std::string line = SourceLines[below(std::size(SourceLines))];
        const size_t edits = below(5);
        for (size_t e = 0; e < edits; ++e) {
            const size_t at = below(line.size() + 1);
            switch (below(6)) {
                case 0:
                    if (at < line.size())
                        line[at] = Bytes[below(sizeof Bytes)];  // the zero byte too
                    break;
                case 1:
                    line.insert(at, 1, Bytes[below(sizeof Bytes - 1)]);
                    break;
                case 2:
                    if (at < line.size())
                        line.erase(at, 1);
                    break;
                case 3:
                    line.resize(at);
                    break;
                case 4:
                    line += std::string(",") + SourceLines[below(std::size(SourceLines))];
                    break;
                default:
                    if (below(8) == 0)
                        line += std::string(200 + below(100), '9');
                    break;
            }
        }
        input += line;
        input += below(3) == 0 ? "\n" : "\r\n";
    }
    return input;
}

struct RowsRun {
    std::string rows;
    NavState state;
    int blocks = 0;
};

// The rows of `input` from the start state of the tool, on one thread or two.
RowsRun RowsOf(const std::string& input, const RowOptions& options, bool pipelined,
               size_t blockLines = PipelineBlockLines, int failAfter = -1) {
    navState = NavState{};
    navState.geoidSeparation = 48;
    navState.targetColat = 90.0 - 48.1;
    navState.targetWest = -11.6;
    gnssSky = GnssSky{};
    acceptedTalkers = options.gnssSky ? ParseTalkerList("GN,GL,GA,GB") : TalkerSet{};
    // Exactly the input's bytes on the heap, so that the address sanitizer sees a read past
    // the last line (the lines are parsed where the reader holds them).
    const std::vector<char> bytes(input.begin(), input.end());
    LineFile file;
    file.openMemory(bytes.data(), bytes.size());
    StringSink sink;
    sink.failAfter = failAfter;
    if (pipelined)
        WriteRowsPipelined(file, sink, options, blockLines);
    else
        WriteRows(file, sink, options);
    RowsRun run{sink.text, navState, sink.blocks};
    acceptedTalkers = TalkerSet{};
    return run;
}

class NmeaPipelineTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitDegToRad(); }
};

TEST_F(NmeaPipelineTest, TwoThreadsWriteTheRowsOfOneOnALargeDamagedInput) {
    const std::string input = DamagedInput(60000, 28);
    const RowOptions optionSets[] = {
        {},
        {.withTarget = true},
        {.withTarget = true, .withOwn = true},
        {.withOwn = true, .gnssSky = true},
    };
    for (const RowOptions& options : optionSets) {
        SCOPED_TRACE(testing::Message() << "target " << options.withTarget << " own "
                                        << options.withOwn << " gnss " << options.gnssSky);
        const RowsRun single = RowsOf(input, options, false);
        ASSERT_GT(single.rows.size(), 4 * RowWriter::BlockSize);
        // Blocks of the tool's size, and of a few lines, so that the queue fills and empties.
        for (const size_t blockLines : {PipelineBlockLines, size_t{64}}) {
            SCOPED_TRACE(testing::Message() << blockLines << " lines a block");
            const RowsRun two = RowsOf(input, options, true, blockLines);
            EXPECT_TRUE(two.rows == single.rows) << "the rows differ";
            EXPECT_TRUE(two.state == single.state) << "every line was parsed";
        }
    }
}

TEST_F(NmeaPipelineTest, BlocksOfOneLineGiveTheSameRows) {
    const std::string input = DamagedInput(3000, 11);
    const RowOptions options{.withTarget = true, .withOwn = true};
    EXPECT_EQ(RowsOf(input, options, true, 1).rows, RowsOf(input, options, false).rows);
}

TEST_F(NmeaPipelineTest, ShortInputsGiveTheSameRows) {
    const std::string input = DamagedInput(300, 5);
    // Shorter than a block, one block exactly, one line more, and nothing at all.
    for (const size_t blockLines : {size_t{4096}, size_t{300}, size_t{299}}) {
        const RowOptions options{.withTarget = true, .withOwn = true};
        EXPECT_EQ(RowsOf(input, options, true, blockLines).rows,
                  RowsOf(input, options, false).rows);
    }
    EXPECT_EQ(RowsOf("", {}, true).rows, RowsOf("", {}, false).rows);
    EXPECT_EQ(RowsOf("no line end", {}, true).rows, RowsOf("no line end", {}, false).rows);
}

TEST_F(NmeaPipelineTest, AFailedSinkGetsTheBlocksOfOneThreadAndNoMore) {
    const std::string input = DamagedInput(60000, 3);
    const RowsRun single = RowsOf(input, {}, false, PipelineBlockLines, 2);
    ASSERT_EQ(single.blocks, 3);
    for (const size_t blockLines : {PipelineBlockLines, size_t{16}}) {
        const RowsRun two = RowsOf(input, {}, true, blockLines, 2);
        EXPECT_EQ(two.blocks, 3) << "no block after the failed one";
        EXPECT_TRUE(two.rows == single.rows) << "the blocks before it are those of one thread";
    }
}

}  // namespace
}  // namespace marvenna::nmea
