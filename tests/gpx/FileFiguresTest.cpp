// What a track file tells, with its elevation profile: a GPX track's heights over the
// distance along it, a track file of positions only, the demo flight as a trace, and files of
// another kind.

#include "gpx/FileFigures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/gpx/GpxFiles.h"

namespace marvenna::gpx {
namespace {

// Writes small files to the temporary folder, reads each with ReadFileFigures and checks the
// totals and the elevation profile, or the message when the file is refused. Scratch builds the
// paths: it falls back to /tmp when TMPDIR is unset or empty, and puts the process id in the name
// so that test runs side by side don't share files. The same name gives the same path again within
// a process, so each file here has a name of its own.
std::string Scratch(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/marvenna-figures-test-" +
           std::to_string(::getpid()) + "-" + name;
}

TEST(FileFigures, AGpxTracksHeightsOverItsDistance) {
    const std::string path = Scratch("climb.gpx");
    // Four points on one meridian, 0.01 degrees of latitude apart, the third without a height.
    gpxtest::WriteWhole(path,
                        "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
                        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
                        "<trkpt lat=\"48.0\" lon=\"10.0\"><ele>500</ele></trkpt>"
                        "<trkpt lat=\"48.01\" lon=\"10.0\"><ele>560</ele></trkpt>"
                        "<trkpt lat=\"48.02\" lon=\"10.0\"></trkpt>"
                        "<trkpt lat=\"48.03\" lon=\"10.0\"><ele>540</ele></trkpt>"
                        "</trkseg></trk></gpx>");
    std::string message;
    const std::optional<FileFigures> read = ReadFileFigures(path, message);
    ::unlink(path.c_str());
    // The file is already removed here, so a failed assertion that ends the test leaves nothing
    // behind.
    ASSERT_TRUE(read.has_value()) << message;
    EXPECT_EQ(read->figures.points, 4u);
    ASSERT_EQ(read->profile.size(), 3u);  // the point without a height is no sample
    // One leg is measured and the others are taken as equal to it, so the whole track should be
    // three legs long. The wider tolerance of 1e-3 allows for the difference between that product
    // and the sum of the legs.
    const double step = SurfaceDistance(48.0, 10.0, 48.01, 10.0);
    EXPECT_DOUBLE_EQ(read->profile[0].distance, 0.0);
    EXPECT_NEAR(read->profile[1].distance, step, 1e-6);
    // Sample 2 is the fourth point, as the third gave no sample.
    EXPECT_NEAR(read->profile[2].distance, 3 * step, 1e-3);  // the distance goes on past it
    EXPECT_EQ(read->profile[1].elevation, 560.0);
    EXPECT_NEAR(read->figures.length2d, 3 * step, 1e-3);
}

TEST(FileFigures, ATrackFileHasPositionsOnlyAndTheDemoFlightIsATrace) {
    const std::string trk = Scratch("flown.trk");
    std::string records;
    // Records are built by hand as colatitude, then longitude west, each a double in the machine's
    // byte order. Colatitude 40 is latitude 50 N, and -10 west is 10 E.
    for (const double colat : {40.0, 40.01, 40.02}) {
        char record[16];
        const double west = -10.0;
        std::memcpy(record, &colat, 8);
        std::memcpy(record + 8, &west, 8);
        records.append(record, 16);
    }
    gpxtest::WriteWhole(trk, records);
    std::string message;
    const std::optional<FileFigures> track = ReadFileFigures(trk, message);
    ::unlink(trk.c_str());
    ASSERT_TRUE(track.has_value()) << message;
    EXPECT_EQ(track->figures.points, 3u);
    EXPECT_FALSE(track->figures.timed);
    EXPECT_FALSE(track->figures.elevated);
    // Samples need a height, so a file of positions has an empty profile but is still read
    // successfully.
    EXPECT_TRUE(track->profile.empty());

    const std::string trace = Scratch("demo.trc");
    // The demo is copied under a .trc name because the reader accepts files by extension, and
    // .nmea is not one it takes.
    gpxtest::WriteWhole(trace, gpxtest::ReadWhole(std::string(MARVENNA_SOURCE_DIR) +
                                                  "/data/demo/demo-flight.nmea"));
    const std::optional<FileFigures> demo = ReadFileFigures(trace, message);
    ::unlink(trace.c_str());
    ASSERT_TRUE(demo.has_value()) << message;
    EXPECT_EQ(demo->figures.points, 532u);
    EXPECT_NEAR(demo->figures.length2d, 18520, 5);  // as marvenna-convert info says
    // Every fix of the demo has a height, so there are as many samples as points.
    EXPECT_EQ(demo->profile.size(), 532u);
    EXPECT_LE(demo->profile.size(), ProfileSampleLimit);
}

TEST(FileFigures, OtherFilesAreRefusedWithTheirReason) {
    std::string message;
    // The extension alone decides here, so the file need not exist.
    EXPECT_FALSE(ReadFileFigures("/tmp/route.wpt", message).has_value());
    EXPECT_EQ(message, "/tmp/route.wpt: not a .gpx, .trc or .trk file");
    EXPECT_FALSE(ReadFileFigures("/nonexistent/a.gpx", message).has_value());
    // rfind from position 0 is a "starts with" test: the path in front is fixed, the wording of
    // the reason is left open.
    EXPECT_EQ(message.rfind("/nonexistent/a.gpx: ", 0), 0u) << message;
    const std::string bad = Scratch("bad.gpx");
    // Well-formed XML with the right extension but the wrong root element, so the refusal has to
    // come from the content.
    gpxtest::WriteWhole(bad, "<html></html>");
    EXPECT_FALSE(ReadFileFigures(bad, message).has_value());
    ::unlink(bad.c_str());
    EXPECT_EQ(message.rfind(bad + ": ", 0), 0u) << message;
}

}  // namespace
}  // namespace marvenna::gpx
