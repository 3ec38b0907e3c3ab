// The rows of marvenna-nmea: the fixed-point form of the reals against the C library's, and
// rows whose columns are kept as text between rows, after the changes that must show.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "tests/tools/StringRowSink.h"
#include "tools/NmeaRows.h"

namespace marvenna::nmea {
namespace {

// Checks the text rows written for parsed sentences, from single numbers up to blocks handed to a
// sink. The number formatter is held against snprintf, first on chosen edges and then on random
// bits. The row tests parse sentences into the global navState and let a RowWriter print it, so
// parsing must come before the row, and the state is reset before each test. The last tests count
// the blocks a sink receives, also when it fails.
std::string Fixed9(double v) {
    char room[Fixed9Room];
    const char* end = FormatFixed9(v, room);
    return std::string(room, static_cast<size_t>(end - room));
}

// 400 bytes hold the longest text: a sign, 309 digits, the point and 9 decimals make 320, plus the
// closing zero.
std::string Printf9(double v) {
    char room[400];
    const int n = std::snprintf(room, sizeof room, "%.9f", v);
    return std::string(room, static_cast<size_t>(n));
}

// Formatter and C library are both compared with the written text, so a failure shows which of the
// two departs from it.
TEST(FormatFixed9, WritesWhatPrintfWritesAtTheEdges) {
    struct Case {
        const char* legend;
        double value;
        const char* text;  // printf's "%.9f" in the "C" locale (glibc)
    } const cases[] = {
        {"zero", 0.0, "0.000000000"},
        {"negative zero keeps its sign", -0.0, "-0.000000000"},
        {"negative value rounding to zero keeps its sign", -1e-10, "-0.000000000"},
        {"half a unit below 1e-9 rounds up: it lies above the tie", 0.5e-9, "0.000000001"},
        {"exact tie 2^-10 = 0.0009765625 rounds to even", 0.0009765625, "0.000976562"},
        {"exact tie 3 * 2^-10 = 0.0029296875 rounds to even", 0.0029296875, "0.002929688"},
        {"exact tie 5 * 2^-10 = 0.0048828125 rounds to even", 0.0048828125, "0.004882812"},
        {"negative exact tie", -0.0048828125, "-0.004882812"},
        {"colatitude of a fix", 41.6812, "41.681200000"},
        {"west longitude of a fix", -10.4527, "-10.452700000"},
        {"beyond the digits a double holds", 123456789.123456789, "123456789.123456791"},
        {"1e23 is not exact", 1e23, "99999999999999991611392.000000000"},
        {"the smallest subnormal", DBL_TRUE_MIN, "0.000000000"},
        {"infinity", INFINITY, "inf"},
        {"negative infinity", -INFINITY, "-inf"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "nan"},
        {"negative not a number", std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0),
         "-nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(Fixed9(c.value), c.text);
        EXPECT_EQ(Printf9(c.value), c.text) << "the C library itself";
    }
    // The longest texts: all 309 digits of the largest double.
    for (double v : {DBL_MAX, -DBL_MAX, 1e300}) EXPECT_EQ(Fixed9(v), Printf9(v));
}

TEST(FormatFixed9, WritesWhatPrintfWritesOnAnyBits) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20261220);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = random();
        double v;
        if (i % 3 == 0) {
            std::memcpy(&v, &bits, sizeof v);  // any double at all
        } else if (i % 3 == 1) {
            // Any double of the size of an angle or an altitude: every mantissa, exponents
            // from 2^-40 to 2^20.
            const uint64_t exponent = 1023 - 40 + (bits >> 52) % 61;
            // Puts the value together from its fields: 52 mantissa bits, the biased exponent (983
            // to 1043, for 2^-40 to 2^20) and the sign on top. The sign is taken from the lowest
            // mantissa bit, so both signs occur.
            const uint64_t sized =
                (bits & ((uint64_t{1} << 52) - 1)) | exponent << 52 | (bits & 1) << 63;
            std::memcpy(&v, &sized, sizeof v);
        } else {
            // Binary fractions with up to 40 fraction bits: many exact ties at 9 decimals.
            v = static_cast<double>(static_cast<int64_t>(bits >> 20)) /
                static_cast<double>(uint64_t{1} << (bits % 41));
        }
        // The first mismatch ends the test. The word printed is the generator's; it is the value
        // itself only in the first of the three kinds, the others are derived from it.
        ASSERT_EQ(Fixed9(v), Printf9(v)) << "bits " << std::hex << bits;
    }
}

// Parses `line` and writes its row with the parser's change mask, as the tool does.
void ParseAndRow(RowWriter& writer, const char* line) {
    // A fresh mask for each line, so that the writer is told only of what this sentence changed.
    ParseChanges changed = 0;
    const SentenceCode code = ParseSentence(line, changed);
    writer.row(code, changed);
}

class RowWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // navState is global and would carry one test's fix into the next. The separation of 48
        // then shows in rows until a sentence brings another.
        navState = NavState{};
        navState.geoidSeparation = 48;
    }

    // The rows of `lines` (no header), each parsed first.
    static std::vector<std::string> Rows(const std::vector<std::string>& lines) {
        StringSink sink;
        std::vector<std::string> rows;
        // One writer serves all the lines, since the text it keeps from row to row is what is
        // being tested; a new writer for each line would hide a stale column.
        RowWriter writer(sink, false, false);
        for (const std::string& line : lines) {
            ParseAndRow(writer, line.c_str());
            // Flushing after each line leaves exactly one row in the sink, which is taken and
            // cleared before the next.
            writer.flush();
            rows.push_back(sink.text);
            sink.text.clear();
        }
        return rows;
    }

    // The satellite column of a row: after the eleventh tab.
    static std::string Satellites(const std::string& row) {
        size_t at = 0;
        // Each pass steps just behind the next tab. The satellites are the last column here, as
        // Rows() writes neither target nor own columns, so only the line end is cut off.
        for (int tab = 0; tab < 11; ++tab) at = row.find('\t', at) + 1;
        return row.substr(at, row.size() - at - 1);
    }
};

TEST_F(RowWriterTest, ARowHasEveryColumnInOrder) {
    const std::vector<std::string> rows = Rows({
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
        "$GPGSV,1,1,02,03,03,111,00,04,15,270,41*74\r\n",
        "$GPGSA,A,3,04,,,,,,,,,,,,2.5,1.3,2.1*39\r\n",
    });
    ASSERT_EQ(rows.size(), 4u);
    // Positions are printed as colatitude and west longitude: 48 degrees 7.038 minutes north is
    // 48.1173, and 90 - 48.1173 = 41.8827; east comes out negative.
    EXPECT_EQ(rows[0], "1\t12:35:19\t8\t41.882700000\t-11.516666667\t499\t46\t0\t0\t\t\t\n");
    // Speed arrives in knots: 22.4 * 1.852 = 41.48, shown as 41 km/h. What RMC does not carry,
    // such as the satellite count, stays from the GGA before it.
    EXPECT_EQ(rows[1], "5\t12:35:19\t8\t41.882700000\t-11.516666667\t499\t46\t41\t84\t\t\t\n");
    EXPECT_EQ(rows[2],
              "4\t12:35:19\t8\t41.882700000\t-11.516666667\t499\t46\t41\t84\t\t\t"
              "3,3,111,0,0 4,15,270,41,0\n");
    // The last number of a satellite tells whether GSA lists it: 4 is listed and turns to 1, 3 is
    // not.
    EXPECT_EQ(rows[3],
              "3\t12:35:19\t8\t41.882700000\t-11.516666667\t499\t46\t41\t84\t1.3\t2.1\t"
              "3,3,111,0,0 4,15,270,41,1\n");
}

TEST_F(RowWriterTest, TheSatelliteColumnFollowsEveryChangeOfTheTable) {
    const std::vector<std::string> rows = Rows({
        "$GPGSV,2,1,05,01,10,100,30,02,20,200,31,03,30,300,32,04,40,40,33*00\r\n",
        "$GPGSV,2,2,05,05,50,50,34*00\r\n",
        "$GPGSA,A,3,02,05,,,,,,,,,,,1.0,1.0,1.0*00\r\n",
        "$GPRMC,123519,A,4807.038,N,01131.000,E,000.0,084.4,230394,003.1,W*6A\r\n",
        // A new cycle: the entries beyond the first message are gone until filled again.
        "$GPGSV,2,1,05,01,10,100,30,02,20,200,31,03,30,300,32,04,40,40,35*00\r\n",
        // The same satellites in other places.
        "$GPGSV,1,1,03,04,40,40,35,01,10,100,30,02,20,200,31*00\r\n",
        "$GPGSA,A,3,,,,,,,,,,,,,1.0,1.0,1.0*00\r\n",
        // Negative numbers and the most negative one.
        "$GPGSV,1,1,01,-7,-90,123456,2147483648*00\r\n",
    });
    // The fourth row follows an RMC, which leaves the table alone, so the column repeats. In the
    // sixth, the mark stays with the second place, now held by satellite 1, until the next GSA
    // clears it.
    const char* const expected[] = {
        "1,10,100,30,0 2,20,200,31,0 3,30,300,32,0 4,40,40,33,0",
        "1,10,100,30,0 2,20,200,31,0 3,30,300,32,0 4,40,40,33,0 5,50,50,34,0",
        "1,10,100,30,0 2,20,200,31,1 3,30,300,32,0 4,40,40,33,0 5,50,50,34,1",
        "1,10,100,30,0 2,20,200,31,1 3,30,300,32,0 4,40,40,33,0 5,50,50,34,1",
        "1,10,100,30,0 2,20,200,31,1 3,30,300,32,0 4,40,40,35,0",
        "4,40,40,35,0 1,10,100,30,1 2,20,200,31,0",
        "4,40,40,35,0 1,10,100,30,0 2,20,200,31,0",
        "-7,-90,123456,-2147483648,0",  // 2^31 narrowed as atoi does
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Satellites(rows[i]), expected[i]);
    }
}

TEST_F(RowWriterTest, TheUtcColumnIsPrintedAsUtf8AndEscaped) {
    const std::vector<std::string> rows = Rows({
        "$GPGGA,123519,,,,,0,00,,,M,,M,,*66\r\n",
        "$GPGGA,1\\\xB0\x80\t9,,,,,0,00,,,M,,M,,*66\r\n",
        "$GPGGA,12345,,,,,0,00,,,M,,M,,*66\r\n",  // too short: kept
        "$GPGGA,235959.99,,,,,0,00,,,M,,M,,*66\r\n",
    });
    // The colons go in after the second and fourth byte of the raw field, before bytes become
    // UTF-8 and escapes, so the longer output does not shift them.
    const char* const expected[] = {
        "12:35:19",
        "1\\\\:\xC2\xB0\xE2\x82\xAC:\\t9",  // backslash, degree sign, euro sign, tab
        "1\\\\:\xC2\xB0\xE2\x82\xAC:\\t9",
        "23:59:59",
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The code of a GGA row is the single digit 1, so the column starts at index 2. It ends at
        // the next raw tab; a tab left unescaped would cut it short.
        EXPECT_EQ(rows[i].substr(2, rows[i].find('\t', 2) - 2), expected[i]);
    }
}

TEST_F(RowWriterTest, OwnAndTargetColumnsFollowTheirSentences) {
    StringSink sink;
    {
        // The inner scope matters: rows still held by the writer reach the sink when it is
        // destroyed, before the text is compared.
        RowWriter writer(sink, true, true);
        writer.header();
        for (const char* line : {
                 "$GPHOM,01131.0000,E,4807.0380,N,545,46,1,275*12\r\n",
                 "$GPWPT,Threshold\t27,C:\\pos\\27.pos*12\r\n",
                 "$GPRT,1,250,1*12\r\n",
                 "$GPMT,48.25,north.cal*\r\n",
                 "$GPMAP,caf\xE9*12\r\n",
             }) {
            ParseAndRow(writer, line);
        }
    }
    const std::string head =
        "#code\tutc\tsats\tfixColat\tfixWest\taltitude\tgeoidSep\tspeedKmh\tcourse\thdop\tvdop"
        "\tsatellites\ttargetDistance\ttargetCourse\tposColat\tposWest\tposAltitude\tposObsFlag"
        "\tposObsCourse\trouteToNext\trouteRadius\trouteLoop\twptTitle\twptPath\tcalMapName"
        "\tmapTop\tmapBottom\tmapLeft\tmapRight\tmapTopNeighbour\tmapBottomNeighbour"
        "\tmapLeftNeighbour\tmapRightNeighbour\n";
    // Everything before the own columns: no fix, no target computed.
    const std::string lead = "\t\t0\t0.000000000\t0.000000000\t0\t48\t0\t0\t\t\t\t0\t0\t";
    // The altitude is 545 - 46 = 499. HOM fills these columns only; the fix columns in the lead
    // remain zero and the separation there remains 48.
    const std::string pos = "41.882700000\t-11.516666667\t499\t1\t275\t";
    const std::string zeros = "0.000000000\t0.000000000\t0.000000000\t0.000000000";
    // Each row repeats what earlier sentences set and adds its own. The top edge 48.25 becomes 90
    // - 48.25 = 41.75, and the byte E9 in the map name becomes C3 A9.
    const std::string expected =
        head +                                                                       //
        "254" + lead + pos + "0\t0\t0\t\t\t\t" + zeros + "\t\t\t\t\n" +              //
        "248" + lead + pos + "0\t0\t0\tThreshold\\t27\tC:\\\\pos\\\\27.pos\t\t" +    //
        zeros + "\t\t\t\t\n" +                                                       //
        "247" + lead + pos + "1\t250\t1\tThreshold\\t27\tC:\\\\pos\\\\27.pos\t\t" +  //
        zeros + "\t\t\t\t\n" +                                                       //
        "250" + lead + pos + "1\t250\t1\tThreshold\\t27\tC:\\\\pos\\\\27.pos\t\t" +  //
        "41.750000000\t0.000000000\t0.000000000\t0.000000000\tnorth.cal\t\t\t\n" +   //
        "249" + lead + pos + "1\t250\t1\tThreshold\\t27\tC:\\\\pos\\\\27.pos\tcaf\xC3\xA9\t" +
        "41.750000000\t0.000000000\t0.000000000\t0.000000000\tnorth.cal\t\t\t\n";
    EXPECT_EQ(sink.text, expected);
}

TEST_F(RowWriterTest, RowsGoToTheSinkInWholeBlocksInOrder) {
    StringSink sink;
    std::string expected;
    size_t rows = 0;
    {
        RowWriter writer(sink, false, false);
        // Parsed after the writer was made, and the rows below pass an empty change mask, so the
        // first row must show the satellites without being told of them.
        ParseSentence("$GPGSV,1,1,02,03,03,111,00,04,15,270,41*74\r\n");
        // Rows of two lengths, more than three blocks of them.
        while (expected.size() < 3 * RowWriter::BlockSize + 100) {
            // The codes 1 and 255 differ by two characters, so row ends fall at varying distances
            // from the block limit.
            const bool gga = rows % 3 == 0;
            writer.row(gga ? SentenceCode::Gga : SentenceCode::Other, 0);
            expected += std::string(gga ? "1" : "255") +
                        "\t\t0\t0.000000000\t0.000000000\t0\t48\t0\t0\t\t\t"
                        "3,3,111,0,0 4,15,270,41,0\n";
            ++rows;
        }
        EXPECT_EQ(sink.blocks, 3) << "only full blocks before the end";
    }
    EXPECT_EQ(sink.blocks, 4) << "the rest when the writer goes";
    EXPECT_EQ(sink.text, expected);
}

TEST_F(RowWriterTest, AFailedSinkGetsNoMoreBlocks) {
    StringSink sink;
    // The sink takes one block and fails on the second, which it still counts.
    sink.failAfter = 1;
    {
        RowWriter writer(sink, false, false);
        while (sink.blocks < 2) writer.row(SentenceCode::Other, 0);
        // Neither these further rows nor the writer's end may bring the count to three.
        for (int i = 0; i < 10000; ++i) writer.row(SentenceCode::Other, 0);
    }
    EXPECT_TRUE(sink.failed());
    EXPECT_EQ(sink.blocks, 2) << "the failed one was the last";
    ASSERT_FALSE(sink.text.empty());
    EXPECT_EQ(sink.text.back(), '\n') << "the first block holds whole rows";
}

}  // namespace
}  // namespace marvenna::nmea
