// marvenna-convert as a user runs it: conversions by extension, `info`, and its exit status
// and messages on bad input and usage errors.
#include <gtest/gtest.h>

#include "tests/gpx/GpxFiles.h"

namespace marvenna::gpx {
namespace {

using namespace gpxtest;

// Runs the converter as a separate command and judges it by its exit status, its printed text and
// the files it leaves. The first test chains conversions, each output being the next input, and
// compares bytes where a chain comes back to a format it started from or passed through. The
// second runs a table of failing commands, then checks that they left the disk as it was.
class ConvertTool : public ScratchFolder {
  protected:
    // The arguments are pasted into one command line as they are, so a caller puts each path in
    // single quotes itself.
    int convert(const std::string& args, std::string* out = nullptr) {
        return RunCommand(std::string(MARVENNA_CONVERT) + " " + args, out);
    }
};

TEST_F(ConvertTool, ConvertsByExtensionBothWays) {
    WriteWhole(at("d.trc"), ReadWhole(MARVENNA_SOURCE_DIR "/data/demo/demo-flight.nmea"));
    WriteWhole(at("home.pos"), ReadWhole(MARVENNA_SOURCE_DIR "/data/demo/threshold.pos"));
    std::string out;
    ASSERT_EQ(convert("'" + at("d.trc") + "' '" + at("d.gpx") + "'", &out), 0) << out;
    ASSERT_EQ(convert("'" + at("d.gpx") + "' '" + at("d.trk") + "'", &out), 0) << out;
    // A track record is two doubles, 16 bytes, so the 532 fixes of the demo give 8512 bytes.
    EXPECT_EQ(std::filesystem::file_size(at("d.trk")), 532u * 16);
    ASSERT_EQ(convert("'" + at("d.trk") + "' '" + at("t.gpx") + "'", &out), 0) << out;
    ASSERT_EQ(convert("'" + at("t.gpx") + "' '" + at("t.trk") + "'", &out), 0) << out;
    // The trace has no way back from GPX, so the comparison starts at the first .trk. Equal bytes
    // mean each double came through its decimal text in GPX unchanged.
    EXPECT_EQ(ReadWhole(at("t.trk")), ReadWhole(at("d.trk")));
    ASSERT_EQ(convert("'" + at("home.pos") + "' '" + at("home.gpx") + "'", &out), 0) << out;
    ASSERT_EQ(convert("'" + at("home.gpx") + "' '" + at("back.pos") + "'", &out), 0) << out;
    EXPECT_EQ(ReadWhole(at("back.pos")), ReadWhole(at("home.pos")));
    // The route names its position file by full path, so home.pos has to be there before the route
    // is converted.
    WriteWhole(at("r.wpt"), "$GPRT,1,200,0*12\r\n$GPWPT,home," + at("home.pos") + "*12\r\n");
    ASSERT_EQ(convert("'" + at("r.wpt") + "' '" + at("r.gpx") + "'", &out), 0) << out;
    ASSERT_EQ(convert("'" + at("r.gpx") + "' '" + at("in.wpt") + "'", &out), 0) << out;
    // Importing a route to in.wpt puts the position files of its waypoints in a folder named after
    // it, here in/.
    EXPECT_EQ(ReadWhole(at("in/home.pos")), ReadWhole(at("home.pos")));
    for (const char* gpx : {"d.gpx", "t.gpx", "home.gpx", "r.gpx"}) ExpectSchemaValid(at(gpx));
    ASSERT_EQ(convert("info '" + at("d.gpx") + "'", &out), 0) << out;
    // The text stops at the 2D length because this track carries heights and times. The .trk below
    // has neither, so its 3D length equals the 2D one.
    EXPECT_NE(out.find("points: 532\nlength 2D: 18.520 km\n"), std::string::npos) << out;
    ASSERT_EQ(convert("info '" + at("d.trk") + "'", &out), 0) << out;
    EXPECT_NE(out.find("points: 532\nlength 2D: 18.520 km\nlength 3D: 18.520 km\n"
                       "duration: no times\n"),
              std::string::npos)
        << out;
}

TEST_F(ConvertTool, BadInputIsStatusOneAndUsageTwo) {
    WriteWhole(at("no.gpx"), "$GPRT,1,200,0*12\r\n");
    WriteWhole(at("keep.trk"), "sixteen bytes!!!");
    std::filesystem::create_directory(at("folder.trk"));
    WriteWhole(at("empty.gpx"), "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><rte/></gpx>");
    // Status 1 is for input that can't be used, 2 for a wrong command line. The usage cases also
    // fix the order of checks: a.trk doesn't exist and no.gpx is malformed, yet both give 2, so
    // the arguments are judged before a file is read.
    struct Case {
        const char* legend;
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"not GPX", "'" + at("no.gpx") + "' '" + at("keep.trk") + "'", 1,
         at("no.gpx") + ": not well-formed (invalid token) at line 1"},
        {"missing", "'" + at("none.trk") + "' '" + at("x.gpx") + "'", 1,
         "can't open " + at("none.trk") + ": No such file or directory"},
        {"a folder", "'" + at("folder.trk") + "' '" + at("x.gpx") + "'", 1,
         "can't open " + at("folder.trk") + ": Is a directory"},
        {"route of no points", "'" + at("empty.gpx") + "' '" + at("e.wpt") + "'", 1,
         ": the route has no points"},
        {"info of no track", "info '" + at("no.gpx") + "'", 1, "not well-formed"},
        {"one file", "'" + at("no.gpx") + "'", 2, "two files are needed"},
        {"no conversion", "'" + at("a.trk") + "' '" + at("b.wpt") + "'", 2,
         "no conversion from .trk to .wpt"},
        {"bad -n", "-n 0 '" + at("no.gpx") + "' '" + at("b.trk") + "'", 2,
         "-n takes a number from 1"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(convert(c.args, &out), c.status) << c.legend << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.legend << "\n" << out;
    }
    // keep.trk was the target of the "not GPX" case: a failed conversion must leave an existing
    // file as it was.
    EXPECT_EQ(ReadWhole(at("keep.trk")), "sixteen bytes!!!");
    EXPECT_FALSE(std::filesystem::exists(at("e.wpt")));
}

}  // namespace
}  // namespace marvenna::gpx
