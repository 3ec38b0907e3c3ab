// Positions files and track files: what the writers produce, and that the readers take it back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "core/PositionsFile.h"
#include "core/TrackFile.h"

using namespace marvenna;

namespace {

// The LineFile is local and ends before content does, so the bytes it was opened on outlive it.
bool ReadFirstLine(const std::string& content, PositionsRecord& out) {
    LineFile file;
    file.openMemory(content.data(), content.size());
    return ReadPositionsFile(file, out);
}

// Reading a positions file also works through navState, so a value left by one test could show up
// in the next test's record.
class PositionsFileTest : public ::testing::Test {
  protected:
    void SetUp() override { navState = NavState{}; }
};

}  // namespace

// Each received text already carries its hemisphere letter after a comma, so one argument fills
// two fields of the line.
TEST_F(PositionsFileTest, CapturedVariantKeepsTheReceivedTextsLongitudeFirst) {
    EXPECT_EQ(CapturedPositionsLine("01131.0000,E", "4807.0380,N", "545.4", "46.9"),
              "$GPHOM,01131.0000,E,4807.0380,N,545.4,46.9,0,,0,*12\r\n");
}

// 0.5167 * 60 = 31.002 minutes, hence 01131.0020. With the OBS flag off, the flag and the course
// are still written, as 0,0, so the number of fields stays the same.
TEST_F(PositionsFileTest, TypedVariantWritesWholeMetresAndTheObsCourseInBothCases) {
    // 48.1173 N, 11.5167 E: colatitude 41.8827, west -11.5167.
    EXPECT_EQ(TypedPositionsLine(41.8827, -11.5167, 545, true, 258),
              "$GPHOM,01131.0020,E,4807.0380,N,545,0,1,258*12\r\n");
    EXPECT_EQ(TypedPositionsLine(41.8827, -11.5167, -12, false, 0),
              "$GPHOM,01131.0020,E,4807.0380,N,-12,0,0,0*12\r\n");
}

// The altitude is the first height minus the second: 545 - 46 = 499 for the captured line, and 545
// - 0 = 545 for the typed one, whose second height is written as 0.
TEST_F(PositionsFileTest, BothVariantsReadBackIntoTheRecord) {
    PositionsRecord captured;
    ASSERT_TRUE(ReadFirstLine(CapturedPositionsLine("01131.0000,E", "4807.0380,N", "545.4", "46.9"),
                              captured));
    EXPECT_EQ(captured.code, SentenceCode::Position);
    EXPECT_NEAR(captured.colat, 90.0 - (48.0 + 7.038 / 60.0), 1e-9);
    EXPECT_NEAR(captured.west, -(11.0 + 31.0 / 60.0), 1e-9);
    EXPECT_EQ(captured.altitude, 499);  // whole numbers, read like atoi: 545 - 46
    EXPECT_FALSE(captured.obsFlag);

    PositionsRecord typed;
    ASSERT_TRUE(ReadFirstLine(TypedPositionsLine(41.8827, -11.5167, 545, true, 258), typed));
    EXPECT_EQ(typed.code, SentenceCode::Position);
    EXPECT_EQ(typed.altitude, 545);
    EXPECT_TRUE(typed.obsFlag);
    EXPECT_EQ(typed.obsCourse, 258);
    // The tolerance is wider than for the captured line because the writer cuts the minutes to
    // four decimals, which can lose up to 0.0001 / 60, about 0.0000017 degrees.
    EXPECT_NEAR(typed.colat, 41.8827, 1e-4);
}

// The three contents are an empty file, a line without its line ending, and a line longer than
// PositionsLineRoom. The 77 is a marker: it would change if any of them reached the parser.
TEST_F(PositionsFileTest, NoLineMeansNothingReadAndNothingParsed) {
    navState.posAltitude = 77;
    const std::string tooLong = "$GPHOM," + std::string(PositionsLineRoom, '1') + "*12\r\n";
    for (const std::string& content :
         {std::string(), std::string("$GPHOM,1,E,2,N,3,0,0,0*12"), tooLong}) {
        PositionsRecord record;
        EXPECT_FALSE(ReadFirstLine(content, record)) << content;
        EXPECT_EQ(navState.posAltitude, 77) << content;
    }
}

// A successful read means that a line was there, not that it held a position, so callers have to
// look at the code. The altitude of 77 comes from navState, since the route sentence brings none
// of its own.
TEST_F(PositionsFileTest, AFirstLineOfAnotherSentenceIsReportedWithItsCode) {
    navState.posAltitude = 77;
    PositionsRecord record;
    ASSERT_TRUE(ReadFirstLine("$GPRT,1,200,0*12\r\n", record));
    EXPECT_EQ(record.code, SentenceCode::Route);
    EXPECT_EQ(record.altitude, 77);
}

// The low byte comes first, so 0x4044C00000000000 ends in C0 44 40. The bytes are compared
// directly because a round trip alone would not notice a changed byte order.
TEST(TrackFile, RecordsAreLittleEndianColatitudeThenWest) {
    const auto record = EncodeTrackRecord({41.5, -11.25});
    // 41.5 = 0x4044C00000000000, -11.25 = 0xC026800000000000
    const unsigned char expected[16] = {0, 0, 0, 0, 0, 0xC0, 0x44, 0x40,
                                        0, 0, 0, 0, 0, 0x80, 0x26, 0xC0};
    EXPECT_EQ(std::memcmp(record.data(), expected, 16), 0);
}

TEST(TrackFile, DecodeTakesWholeRecordsAndIgnoresATrailingPart) {
    std::string bytes;
    const std::vector<TrackPoint> points{{41.5, -11.25}, {130.0, 179.999}, {0.0, -0.0}};
    for (const TrackPoint& p : points) {
        const auto record = EncodeTrackRecord(p);
        bytes.append(record.data(), record.size());
    }
    // Starts with a point that is not in the data, to show that decoding replaces the contents
    // instead of adding to them.
    std::vector<TrackPoint> read{{1.0, 1.0}};
    DecodeTrackRecords(bytes, read);
    EXPECT_EQ(read, points);
    // 47 bytes are two records of 16 and 15 bytes over, so the third point is dropped.
    DecodeTrackRecords(std::string_view(bytes).substr(0, 47), read);
    EXPECT_EQ(read, (std::vector<TrackPoint>{points[0], points[1]}));
    DecodeTrackRecords({}, read);
    EXPECT_TRUE(read.empty());
}

// The aligned length is the count times 16: 47 bytes hold 2 whole records, which end at byte 32.
// The rows sit on and just below the record boundaries, where an error of one would show.
TEST(TrackFile, CountsAndAlignmentFollowWholeRecords) {
    struct Row {
        uint64_t length, count, aligned;
    };
    for (const Row& r : {Row{0, 0, 0}, Row{15, 0, 0}, Row{16, 1, 16}, Row{31, 1, 16},
                         Row{32, 2, 32}, Row{47, 2, 32}}) {
        EXPECT_EQ(TrackPointCount(r.length), r.count) << r.length;
        EXPECT_EQ(AlignedTrackLength(r.length), r.aligned) << r.length;
    }
}
