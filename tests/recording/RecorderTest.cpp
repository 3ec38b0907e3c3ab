// The recorder: one recording at a time, what each kind writes and leaves out, new file and
// append (cut back to a boundary), sharing, and writes that fail.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/TrackFile.h"
#include "recording/Recorder.h"
#include "recording/TraceFilter.h"
#include "tests/recording/FileLimits.h"
#include "tests/support/TempDir.h"

namespace marvenna::recording {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;

constexpr const char* Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
constexpr const char* Rmc =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
constexpr const char* Gsa = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
constexpr const char* Gsv =
    "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n";
constexpr const char* Vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";
// Not a sentence from the receiver but a positions line, passed in below as SentenceCode::Position
// to show that it is left out.
constexpr const char* Hom = "$GPHOM,01131.0000,E,4807.0380,N,545,0,0,0*12\r\n";

// Each test gets an empty folder, an idle recorder and a filter in its starting state, which keeps
// GGA and RMC.
class RecorderTest : public ::testing::Test {
  protected:
    std::string path(const char* name) const { return dir.file(name); }
    test::TempDir dir;
    Recorder recorder;
    TraceFilter filter;
};

TEST(TraceFilterTest, StartsWithGgaAndRmcAndTogglesOnlyTheFiveTypes) {
    TraceFilter f;
    struct Row {
        SentenceCode code;
        bool kept;
    };
    for (const Row& row :
         {Row{SentenceCode::Gga, true}, Row{SentenceCode::Rmc, true}, Row{SentenceCode::Gsa, false},
          Row{SentenceCode::Gsv, false}, Row{SentenceCode::Vtg, false},
          Row{SentenceCode::Position, false}, Row{SentenceCode::Other, false}}) {
        // Eight satellites put the satellite rule out of play, so only the filter decides here.
        // The next check uses zero, which must win over the filter even for the types it keeps.
        EXPECT_EQ(TraceKeeps(f, row.code, 8), row.kept) << static_cast<int>(row.code);
        EXPECT_FALSE(TraceKeeps(f, row.code, 0)) << "no satellites in use";
    }
    f.toggle(SentenceCode::Gsa);
    f.toggle(SentenceCode::Gga);
    f.toggle(SentenceCode::Position);  // not a receiver type: nothing changes
    // GSA went on and GGA off, while RMC, VTG and GSV kept their starting values. The toggle for
    // Position left no trace.
    EXPECT_EQ(f, (TraceFilter{.gga = false, .vtg = false, .gsa = true, .gsv = false, .rmc = true}));
    // A code outside the five types has no flag, which callers see as a null pointer they must
    // test before use.
    EXPECT_EQ(f.flagOf(SentenceCode::Route), nullptr);
}

TEST_F(RecorderTest, OnlyOneRecordingRunsAtATime) {
    ASSERT_EQ(recorder.start(RecordingKind::Track, path("a.trk"), StartMode::NewFile), 0);
    // A second start is refused whatever its kind, and the check on Track below shows that the
    // refusal does not disturb the running recording.
    EXPECT_EQ(recorder.start(RecordingKind::Trace, path("b.trc"), StartMode::NewFile), EALREADY);
    EXPECT_EQ(recorder.start(RecordingKind::Log, path("c.log"), StartMode::NewFile), EALREADY);
    EXPECT_TRUE(recorder.isRecording(RecordingKind::Track));
    EXPECT_FALSE(recorder.isRecording(RecordingKind::Trace));
    // The hooks may be called regardless of what is running: one that belongs to another kind
    // reports Skipped, which is not a failure.
    EXPECT_EQ(recorder.recordTrace(SentenceCode::Gga, Gga, 8, filter), WriteResult::Skipped);
    EXPECT_EQ(recorder.recordLog(Gga, 10), WriteResult::Skipped);
    EXPECT_EQ(recorder.stop(), 0);
    EXPECT_FALSE(recorder.active().has_value());
    // The same recorder can be used again once stopped.
    EXPECT_EQ(recorder.start(RecordingKind::Trace, path("b.trc"), StartMode::NewFile), 0);
}

TEST_F(RecorderTest, TrackGrowsBySixteenBytesPerGgaWithSatellitesInUse) {
    ASSERT_EQ(recorder.start(RecordingKind::Track, path("t.trk"), StartMode::NewFile), 0);
    const std::string file = path("t.trk");
    struct Row {
        const char* legend;
        SentenceCode code;
        int32_t sats;
        bool written;
    };
    const TrackPoint fix{41.9, -11.5};
    // Grows by 16 for each row marked written, so the file should measure 16, 16, 16, 16 and
    // finally 32 bytes.
    uint64_t expected = 0;
    for (const Row& row : {Row{"GGA with satellites", SentenceCode::Gga, 8, true},
                           Row{"GGA without satellites", SentenceCode::Gga, 0, false},
                           Row{"RMC", SentenceCode::Rmc, 8, false},
                           Row{"own positions line", SentenceCode::Position, 8, false},
                           Row{"one satellite", SentenceCode::Gga, 1, true}}) {
        // Two conditions must both hold: the sentence is a GGA and at least one satellite is in
        // use. The RMC row has eight satellites and is still skipped.
        const WriteResult result = recorder.recordTrack(row.code, row.sats, fix);
        EXPECT_EQ(result, row.written ? WriteResult::Written : WriteResult::Skipped) << row.legend;
        if (row.written)
            expected += TrackRecordBytes;
        // Straight through to the file: no buffer of ours holds it back.
        EXPECT_EQ(ReadWholeFile(file).size(), expected) << row.legend;
    }
    ASSERT_EQ(recorder.stop(), 0);
    std::vector<TrackPoint> points;
    DecodeTrackRecords(ReadWholeFile(file), points);
    // Two rows were written, so the same point comes back twice, and decoding must return the
    // exact values that went in.
    EXPECT_EQ(points, (std::vector<TrackPoint>{fix, fix}));
}

TEST_F(RecorderTest, TraceKeepsTheFilteredSentencesAsReceivedWhileSatellitesAreInUse) {
    ASSERT_EQ(recorder.start(RecordingKind::Trace, path("t.trc"), StartMode::NewFile), 0);
    // Offers all six sentences in a fixed order, so the file shows both which were kept and that
    // their order was kept.
    auto feed = [&](int32_t sats) {
        recorder.recordTrace(SentenceCode::Gga, Gga, sats, filter);
        recorder.recordTrace(SentenceCode::Gsa, Gsa, sats, filter);
        recorder.recordTrace(SentenceCode::Gsv, Gsv, sats, filter);
        recorder.recordTrace(SentenceCode::Rmc, Rmc, sats, filter);
        recorder.recordTrace(SentenceCode::Vtg, Vtg, sats, filter);
        recorder.recordTrace(SentenceCode::Position, Hom, sats, filter);
    };
    feed(8);
    feed(0);  // no satellites in use: nothing
    filter.toggle(SentenceCode::Gsa);
    feed(8);
    ASSERT_EQ(recorder.stop(), 0);
    // The first round leaves GGA and RMC, the second nothing. After the toggle the third leaves
    // GGA, GSA and RMC, with GSA in the place where it arrived.
    EXPECT_EQ(ReadWholeFile(path("t.trc")), std::string(Gga) + Rmc + Gga + Gsa + Rmc);
}

TEST_F(RecorderTest, LogKeepsEveryByteZerosIncludedAndNothingElse) {
    ASSERT_EQ(recorder.start(RecordingKind::Log, path("r.log"), StartMode::NewFile), 0);
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first of them.
    const std::string chunk("\xB5\x62\x01\x07\x00\x5C$GPGGA,1\0\r\n", 16);
    EXPECT_EQ(recorder.recordLog(chunk.data(), chunk.size()), WriteResult::Written);
    EXPECT_EQ(recorder.recordTrack(SentenceCode::Gga, 8, {1, 2}), WriteResult::Skipped);
    EXPECT_EQ(recorder.recordTrace(SentenceCode::Gga, Gga, 8, filter), WriteResult::Skipped);
    // An empty chunk is skipped without ending the recording, as the write after it shows.
    EXPECT_EQ(recorder.recordLog(chunk.data(), 0), WriteResult::Skipped);
    EXPECT_EQ(recorder.recordLog("AB", 2), WriteResult::Written);
    ASSERT_EQ(recorder.stop(), 0);
    // The chunks follow each other directly: a log adds no separator or line end of its own.
    EXPECT_EQ(ReadWholeFile(path("r.log")), chunk + "AB");
}

TEST_F(RecorderTest, NewFileReplacesTheContentsAndAppendKeepsThemInFront) {
    struct Row {
        StartMode mode;
        std::string expected;
    };
    for (const Row& row :
         {Row{StartMode::NewFile, Rmc}, Row{StartMode::Append, std::string(Gga) + Rmc}}) {
        // Written afresh for each row, so both modes start from a file holding just the GGA
        // sentence.
        WriteWholeFile(path("t.trc"), Gga);
        ASSERT_EQ(recorder.start(RecordingKind::Trace, path("t.trc"), row.mode), 0);
        recorder.recordTrace(SentenceCode::Rmc, Rmc, 8, filter);
        ASSERT_EQ(recorder.stop(), 0);
        EXPECT_EQ(ReadWholeFile(path("t.trc")), row.expected);
    }
}

TEST_F(RecorderTest, AppendStartsOnARecordOrLineBoundary) {
    const auto record = EncodeTrackRecord({10.0, 20.0});
    // Built with an explicit size because a record is binary and may hold zero bytes.
    const std::string whole(record.data(), record.size());
    struct Row {
        const char* legend;
        RecordingKind kind;
        std::string former;
        std::string kept;  // what of `former` stays in front
    };
    const std::string cutSentence = "$GPRMC,1235";
    // The first track is 35 bytes long, two records of 16 and 3 stray bytes, and is cut back to
    // 32. For a trace, an unfinished last line is removed when it is the start of a sentence, as
    // "$GPRMC,1235" is, while "notes" stays and the new sentence follows it directly. A log has no
    // boundaries, so nothing is cut.
    const Row rows[] = {
        {"track cut mid-record", RecordingKind::Track, whole + whole + "\x01\x02\x03",
         whole + whole},
        {"whole track", RecordingKind::Track, whole, whole},
        {"trace with a sentence cut short", RecordingKind::Trace, std::string(Gga) + cutSentence,
         Gga},
        {"trace that is only a cut sentence", RecordingKind::Trace, cutSentence, ""},
        {"trace ending in some other text", RecordingKind::Trace, std::string(Gga) + "notes",
         std::string(Gga) + "notes"},
        {"trace ending in a line feed", RecordingKind::Trace, Gga, Gga},
        {"log keeps every byte", RecordingKind::Log, "\x01\x02\x03", "\x01\x02\x03"},
    };
    for (const Row& row : rows) {
        WriteWholeFile(path("f"), row.former);
        ASSERT_EQ(recorder.start(row.kind, path("f"), StartMode::Append), 0) << row.legend;
        std::string added;
        // Each kind takes data only through its own hook, so the added part has to be made to
        // match the kind.
        switch (row.kind) {
            case RecordingKind::Track:
                recorder.recordTrack(SentenceCode::Gga, 8, {1.0, 2.0});
                added = std::string(EncodeTrackRecord({1.0, 2.0}).data(), TrackRecordBytes);
                break;
            case RecordingKind::Trace:
                recorder.recordTrace(SentenceCode::Rmc, Rmc, 8, filter);
                added = Rmc;
                break;
            case RecordingKind::Log:
                recorder.recordLog("xy", 2);
                added = "xy";
                break;
        }
        ASSERT_EQ(recorder.stop(), 0);
        // What stayed in front and what was added must meet without a gap; in the first row that
        // gives 32 + 16 = 48 bytes.
        EXPECT_EQ(ReadWholeFile(path("f")), row.kept + added) << row.legend;
    }
}

TEST_F(RecorderTest, TrackAndLogKeepTheirFileToThemselvesATraceShares) {
    struct Row {
        RecordingKind kind;
        bool othersMayOpen;
    };
    for (const Row& row : {Row{RecordingKind::Track, false}, Row{RecordingKind::Log, false},
                           Row{RecordingKind::Trace, true}}) {
        ASSERT_EQ(recorder.start(row.kind, path("f"), StartMode::NewFile), 0);
        // A second recorder in the same process is enough for this test, since flock treats two
        // separate opens of a file as rivals even within one process.
        Recorder other;
        // The second recorder asks for a trace in each row, the kind that shares, so a refusal
        // comes from the lock the first one holds. Append leaves the contents alone.
        EXPECT_EQ(other.start(RecordingKind::Trace, path("f"), StartMode::Append),
                  row.othersMayOpen ? 0 : EBUSY);
        // A reader of ours (shared lock) likewise.
        const int fd = open(path("f").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // LOCK_NB makes a refused lock return at once; without it the test would wait forever on a
        // track or log. Two shared locks can exist together, which is why the trace lets the
        // reader in.
        EXPECT_EQ(flock(fd, LOCK_SH | LOCK_NB) == 0, row.othersMayOpen);
        close(fd);
        other.stop();
        // Needed before the next row, whose start would otherwise fail with EALREADY.
        recorder.stop();
    }
}

TEST_F(RecorderTest, WhatCannotBeRecordedIntoIsRefused) {
    // Opening a pipe for writing normally waits until someone reads from it. The start has to come
    // back with EINVAL instead of hanging.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    struct Row {
        const char* legend;
        std::string file;
        int error;
    };
    for (const Row& row :
         {Row{"a folder", dir.path().string(), EISDIR}, Row{"a pipe", path("pipe"), EINVAL},
          Row{"a missing folder", path("gone/x.trc"), ENOENT}}) {
        EXPECT_EQ(recorder.start(RecordingKind::Trace, row.file, StartMode::NewFile), row.error)
            << row.legend;
        // A refused start leaves the recorder idle. The next row relies on this, as it would
        // otherwise see EALREADY in place of its own error.
        EXPECT_FALSE(recorder.active().has_value()) << row.legend;
    }
}

TEST_F(RecorderTest, AFullDeviceStopsTheRecordingWithItsError) {
    // /dev/full opens normally and fails only when written to, so the start succeeds and the error
    // first shows in the hook.
    ASSERT_EQ(recorder.start(RecordingKind::Log, "/dev/full", StartMode::NewFile), 0);
    EXPECT_EQ(recorder.recordLog("abc", 3), WriteResult::Failed);
    EXPECT_FALSE(recorder.active().has_value());
    // The kind and the error remain readable after the recording has ended, so a caller can still
    // report what went wrong.
    EXPECT_EQ(recorder.failure().kind, RecordingKind::Log);
    EXPECT_EQ(recorder.failure().error, ENOSPC);
    // Stopped: later hooks write nothing, and a new recording may start.
    EXPECT_EQ(recorder.recordLog("abc", 3), WriteResult::Skipped);
    // Stopping an idle recorder is no error, and the earlier failure is not reported a second
    // time.
    EXPECT_EQ(recorder.stop(), 0);
    EXPECT_EQ(recorder.start(RecordingKind::Log, "/dev/null", StartMode::NewFile), 0);
    EXPECT_EQ(recorder.recordLog("abc", 3), WriteResult::Written);
    EXPECT_EQ(recorder.stop(), 0);
}

// A failed write may already have put part of a record or sentence into the file. For tracks and
// traces that part is taken off again, so the file stays readable up to the last whole entry.
TEST_F(RecorderTest, AWriteCutShortLeavesTheFileOnItsLastBoundary) {
    const auto record = EncodeTrackRecord({10.0, 20.0});
    struct Row {
        const char* legend;
        RecordingKind kind;
        uint64_t limit;
        size_t expectedSize;
    };
    // The device fills up 8 bytes into the second record or sentence.
    const size_t gga = std::string(Gga).size();
    // A track record has 16 bytes, so a limit of 24 lets the first one through and 8 bytes of the
    // second, and the file must end at 16. The GGA sentence has 67 bytes: with a limit of 75 the
    // trace goes back to 67, while the log keeps all 75.
    for (const Row& row :
         {Row{"track", RecordingKind::Track, 24, 16},
          Row{"trace", RecordingKind::Trace, gga + 8, gga},
          Row{"log keeps what reached it", RecordingKind::Log, gga + 8, gga + 8}}) {
        ASSERT_EQ(recorder.start(row.kind, path("f"), StartMode::NewFile), 0);
        // Both results are kept outside the block, so the expectations and the reading of the file
        // run with the limit already lifted.
        WriteResult first;
        WriteResult second;
        {
            test::FileSizeLimit limit(row.limit);
            // Writes one entry through the hook of the row's kind; the same entry is sent twice,
            // and the limit decides that only the first fits.
            auto once = [&] {
                switch (row.kind) {
                    case RecordingKind::Track:
                        return recorder.recordTrack(SentenceCode::Gga, 8, {10.0, 20.0});
                    case RecordingKind::Trace:
                        return recorder.recordTrace(SentenceCode::Gga, Gga, 8, filter);
                    case RecordingKind::Log:
                        return recorder.recordLog(Gga, gga);
                }
                // Reached only for a value outside the three kinds; it gives the lambda a result
                // on every path.
                return WriteResult::Skipped;
            };
            first = once();
            second = once();
        }
        EXPECT_EQ(first, WriteResult::Written) << row.legend;
        EXPECT_EQ(second, WriteResult::Failed) << row.legend;
        // The limit shows as EFBIG, unlike the ENOSPC of a full device, and the recorder passes on
        // the system's error as it is.
        EXPECT_EQ(recorder.failure().error, EFBIG) << row.legend;
        EXPECT_FALSE(recorder.active().has_value()) << row.legend;
        const std::string bytes = ReadWholeFile(path("f"));
        EXPECT_EQ(bytes.size(), row.expectedSize) << row.legend;
        if (row.kind == RecordingKind::Track) {
            // The right size alone could hide damage, so the 16 bytes left are compared with the
            // first record as encoded.
            EXPECT_EQ(bytes, std::string(record.data(), record.size()));
        }
    }
}

}  // namespace
}  // namespace marvenna::recording
