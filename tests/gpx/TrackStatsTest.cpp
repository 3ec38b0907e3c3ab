// What a track tells, against hand-computed values and against gpxinfo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gpx/GpxConvert.h"
#include "gpx/TrackStats.h"
#include "tests/gpx/GpxFiles.h"

namespace marvenna::gpx {
namespace {

using namespace gpxtest;

// One minute of arc of a meridian on the sphere of EarthRadius [m].
const double Minute = EarthRadius * 3.14159265358979323846 / (180 * 60);

TEST(TrackStats, HandComputed) {
    // Along a meridian, one minute of latitude (1855.3 m) a step, 100 s a step; elevations
    // with noise of 3 m (never counted), a climb of 100 m and a descent of 40 m; a stop.
    struct Row {
        double latMinutes, ele, time;
    } rows[] = {
        {0, 100, 0},   {1, 103, 100}, {2, 100, 200},
        {3, 200, 300}, {3, 197, 400},  // stopped: no distance, the time is not moving
        {4, 160, 500},
    };
    TrackStatistics s;
    for (const Row& r : rows) s.add({r.latMinutes / 60, 10, r.ele, r.time});
    const TrackFigures f = s.figures();
    EXPECT_EQ(f.points, 6u);
    EXPECT_NEAR(f.length2d, 4 * Minute, 1e-6);
    const double d3 =
        std::hypot(Minute, 3) * 2 + std::hypot(Minute, 100) + 3 + std::hypot(Minute, 37);
    EXPECT_NEAR(f.length3d, d3, 1e-6);
    EXPECT_EQ(f.duration, 500);
    EXPECT_EQ(f.movingTime, 400);  // the 3 m of the stop in 100 s are 0.03 m/s, below 1 km/h
    EXPECT_NEAR(f.averageSpeed, (d3 - 3) / 400, 1e-9);
    EXPECT_NEAR(f.maxSpeed, std::hypot(Minute, 100) / 100, 1e-9);
    EXPECT_EQ(f.climb, 100);   // 100 -> 200; the 3 m up and down before are noise
    EXPECT_EQ(f.descent, 40);  // 200 -> 160; 197 was within the band
    EXPECT_EQ(f.minEle, 100);
    EXPECT_EQ(f.maxEle, 200);
}

TEST(TrackStats, SegmentsAndMissingValues) {
    TrackStatistics s;
    s.add({0, 0, std::nullopt, std::nullopt});
    s.add({0, 1, std::nullopt, std::nullopt});
    s.beginSegment();
    s.add({50, 50, std::nullopt, std::nullopt});  // no step across the segments' gap
    const TrackFigures f = s.figures();
    EXPECT_NEAR(f.length2d, 60 * Minute, 1e-6);
    EXPECT_EQ(f.length3d, f.length2d);
    EXPECT_FALSE(f.timed);
    EXPECT_FALSE(f.elevated);
    // The antipodes are half the circumference.
    EXPECT_NEAR(SurfaceDistance(0, 0, 0, 180), EarthRadius * 3.14159265358979323846, 1e-6);
}

// The number after `label` (and after `then`, when given, further on) in `text`.
double Figure(const std::string& text, const std::string& label, const std::string& then = "") {
    size_t at = text.find(label);
    if (at != std::string::npos && !then.empty())
        at = text.find(then, at + label.size());
    EXPECT_NE(at, std::string::npos) << label << " " << then << " in\n" << text;
    if (at == std::string::npos)
        return -1;
    return std::strtod(text.c_str() + at + (then.empty() ? label : then).size(), nullptr);
}

// gpxinfo prints lengths in km to three decimals, times in whole seconds (with -s), speeds
// to two decimals; ours must agree within that rounding.
TEST(TrackStats, AgreeWithGpxinfoOnTheDemoFlight) {
    if (!HaveTool("gpxinfo"))
        GTEST_SKIP() << "gpxinfo is not installed";
    char dir[] = "/tmp/marvenna-stats-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string trace = std::string(dir) + "/demo.trc";
    const std::string gpx = std::string(dir) + "/demo.gpx";
    WriteWhole(trace, ReadWhole(MARVENNA_SOURCE_DIR "/data/demo/demo-flight.nmea"));
    ASSERT_TRUE(TraceToGpx(trace, gpx).ok);
    std::string theirs, ours;
    ASSERT_EQ(RunCommand("gpxinfo -s '" + gpx + "'", &theirs), 0) << theirs;
    ASSERT_EQ(RunCommand(std::string(MARVENNA_CONVERT) + " info '" + gpx + "'", &ours), 0) << ours;
    std::filesystem::remove_all(dir);
    EXPECT_NEAR(Figure(ours, "length 2D: "), Figure(theirs, "Length 2D: "), 0.0015);
    EXPECT_NEAR(Figure(ours, "length 3D: "), Figure(theirs, "Length 3D: "), 0.0015);
    EXPECT_NEAR(Figure(ours, "moving time: ", "("), Figure(theirs, "Moving time: "), 1);
    EXPECT_NEAR(Figure(ours, "maximum speed: "), Figure(theirs, "Max speed: ", "(raw: "), 0.011);
    EXPECT_NEAR(Figure(ours, "average speed: "), Figure(theirs, "Avg speed: "), 0.011);
    EXPECT_EQ(Figure(ours, "duration: ", "("), 531);  // 10:14:00 .. 10:22:51
}

}  // namespace
}  // namespace marvenna::gpx
