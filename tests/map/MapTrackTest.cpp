// The loaded track: records from bytes and from files, the sizes refused, a file that may
// only be read (it loads) or not even that, the generation, and the view of its points.

#include <sys/stat.h>
#include <cstring>

#include <gtest/gtest.h>

#include "map/MapTrack.h"
#include "tests/platform_services/Unprivileged.h"
#include "tests/support/TempDir.h"

namespace marvenna::map {
namespace {

// Joins the encoded records with nothing before or between them. Each record takes 16 bytes, so
// three points give 48, and the size cases below cut that string at and beside the record borders.
std::string Records(std::initializer_list<TrackPoint> points) {
    std::string bytes;
    for (const TrackPoint& p : points) {
        const auto r = EncodeTrackRecord(p);
        // The length is passed because a record is binary and may hold zero bytes, at which a
        // plain C string would end.
        bytes.append(r.data(), r.size());
    }
    return bytes;
}

TEST(MapTrackRead, SizesGiveWholeRecordsAndFewerThanTwoAreRefused) {
    const std::string three = Records({{40, -10}, {41, -10.5}, {40.5, -10.25}});
    struct Case {
        size_t length;
        TrackReadResult result;
        int count;
    } cases[] = {
        {0, TrackReadResult::TooFewPoints, 0},  {16, TrackReadResult::TooFewPoints, 0},
        {31, TrackReadResult::TooFewPoints, 0}, {32, TrackReadResult::Loaded, 2},
        {47, TrackReadResult::Loaded, 2},       {48, TrackReadResult::Loaded, 3},
    };
    for (const Case& c : cases) {
        MapTrack track;
        // A cut record at the end is dropped, not refused: 47 bytes are two records and 15 bytes
        // over, so two points load. 31 bytes hold one whole record, which is too few, and the
        // count stays 0.
        EXPECT_EQ(ReadTrackBytes(std::string_view(three).substr(0, c.length), track), c.result)
            << c.length;
        EXPECT_EQ(track.count(), c.count) << c.length;
    }
}

TEST(MapTrackRead, ViewShowsABandOfOneByHalfADegreeWithQuarterMargins) {
    MapTrack track;
    ASSERT_EQ(ReadTrackBytes(Records({{40, -10}, {41, -10.5}}), track), TrackReadResult::Loaded);
    EXPECT_EQ(track.points[1], (TrackPoint{41, -10.5}));
    // The second coordinates run from -10 to -10.5, and 0.25 is added beyond each: -9.75 and
    // -10.75. The view is then 1 wide, as it is high; top and bottom get no margin.
    EXPECT_DOUBLE_EQ(track.view.viewLeft, -9.75);
    EXPECT_DOUBLE_EQ(track.view.viewRight, -10.75);
    EXPECT_DOUBLE_EQ(track.view.viewTop, 40);
    EXPECT_DOUBLE_EQ(track.view.viewBottom, 41);
}

TEST(MapTrackRead, EveryLoadAndCloseIsANewGeneration) {
    MapTrack track;
    const uint64_t g0 = track.generation;
    ReadTrackBytes(Records({{40, -10}, {41, -10.5}}), track);
    const uint64_t g1 = track.generation;
    EXPECT_NE(g1, g0);
    track.close();
    EXPECT_FALSE(track.loaded());
    EXPECT_NE(track.generation, g1);
    const uint64_t g2 = track.generation;
    track.close();  // nothing loaded: nothing changes
    EXPECT_EQ(track.generation, g2);
}

TEST(MapTrackFile, ReadsTheRecordsOfAFileThatMayOnlyBeReadAndRefusesWhatCannotBeOpened) {
    test::TempDir dir;
    const std::string path = dir.file("flight.trk");
    test::WriteWholeFile(path, Records({{40, -10}, {41, -10.5}}) + "partial");
    MapTrack track;
    EXPECT_EQ(ReadTrackFile(path, track), TrackReadResult::Loaded);
    EXPECT_EQ(track.count(), 2);

    // The track still holds the two points loaded above, so the check after this one shows that a
    // refusal empties it.
    EXPECT_EQ(ReadTrackFile(dir.file("missing.trk"), track), TrackReadResult::CannotOpen);
    EXPECT_FALSE(track.loaded());
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.trk")));  // not created
    EXPECT_EQ(ReadTrackFile(dir.path().string(), track), TrackReadResult::CannotOpen);

    const std::string small = dir.file("small.trk");
    test::WriteWholeFile(small, std::string(31, 'x'));
    EXPECT_EQ(ReadTrackFile(small, track), TrackReadResult::TooFewPoints);

    // Read-only to the reader (who is not its owner when the tests run as root): it loads.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The unprivileged reader needs search permission on the folder to reach the file, whatever
    // the file's own mode.
    chmod(dir.path().c_str(), 0777);
    int status = test::RunUnprivileged([&] {
        MapTrack t;
        return ReadTrackFile(path, t) == TrackReadResult::Loaded && t.count() == 2;
    });
    EXPECT_EQ(status, 0);
    // Not even readable: refused.
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    // Run without privileges because root may read a file whatever its mode bits say.
    status = test::RunUnprivileged([&] {
        MapTrack t;
        return ReadTrackFile(path, t) == TrackReadResult::CannotOpen && !t.loaded();
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace marvenna::map
