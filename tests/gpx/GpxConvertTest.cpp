// Our files -> GPX -> our files, the same bytes; GPX of other programs into our files; every
// GPX written valid against the GPX 1.1 schema and read back by gpsbabel with the same points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/LineFile.h"
#include "core/TrackFile.h"
#include "gpx/GpxConvert.h"
#include "gpx/GpxReader.h"
#include "gpx/GpxText.h"
#include "platform/io/Files.h"
#include "route/RouteFile.h"
#include "route/RouteGpx.h"
#include "tests/gpx/GpxFiles.h"
#include "tests/support/NmeaBuilder.h"

namespace marvenna::gpx {
namespace {

using namespace gpxtest;

// Converts tracks, positions, routes and traces to GPX and back in a scratch folder, and compares
// the files byte for byte. TrackBytes builds the expected track files with the program's own
// encoder, while BabelPoints and GdalPoints let gpsbabel and GDAL read the same GPX as independent
// witnesses. Those checks are left out where the tool is not installed. Failing conversions are
// checked for their message and for what they leave on disk. An index passed to a conversion
// counts from 0, but the messages count from 1.
std::string TrackBytes(const std::vector<TrackPoint>& points) {
    std::string bytes;
    for (const TrackPoint& p : points) {
        const auto r = EncodeTrackRecord(p);
        bytes.append(r.data(), r.size());
    }
    return bytes;
}

// The points gpsbabel reads from a GPX file, as "lat,lon" rows of its unicsv output.
// `kind` "-t" for tracks, "-r" for routes, "" for waypoints.
std::vector<std::pair<double, double>> BabelPoints(const std::string& gpx,
                                                   const std::string& kind = "-t") {
    std::string out;
    // A fatal ASSERT can't be used in a function that returns a value. After a failure the
    // function goes on and returns the rows it could read, so the caller's own comparison may fail
    // as well.
    EXPECT_EQ(RunCommand("gpsbabel " + kind + " -i gpx -f '" + gpx + "' -o unicsv -F -", &out), 0)
        << out;
    std::vector<std::pair<double, double>> points;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);  // the header: No,Latitude,Longitude,...
    while (std::getline(lines, line)) {
        double no, lat, lon;
        // The leading row number is read just to get past it; a row without three numbers is
        // passed over.
        if (std::sscanf(line.c_str(), "%lf,%lf,%lf", &no, &lat, &lon) == 3)
            points.emplace_back(lat, lon);
    }
    return points;
}

// The points GDAL's GPX driver reads from a layer ("track_points", "route_points",
// "waypoints") of a GPX file, as (lat, lon).
std::vector<std::pair<double, double>> GdalPoints(const std::string& gpx,
                                                  const std::string& layer) {
    std::string out;
    // The rows come through standard output, and error output is dropped so that warnings don't
    // mix with them. AS_XY puts the coordinates in the leading columns, where the parsing below
    // expects them.
    EXPECT_EQ(RunCommand("ogr2ogr -f CSV /vsistdout/ '" + gpx + "' " + layer +
                             " -lco GEOMETRY=AS_XY 2>/dev/null",
                         &out),
              0)
        << out;
    std::vector<std::pair<double, double>> points;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);  // X,Y,...
    while (std::getline(lines, line)) {
        // X is the longitude and Y the latitude. They are swapped when stored, so both helpers
        // return (lat, lon).
        double x, y;
        if (std::sscanf(line.c_str(), "%lf,%lf", &x, &y) == 2)
            points.emplace_back(y, x);
    }
    return points;
}

class GpxConvert : public ScratchFolder {};

TEST_F(GpxConvert, TrackRoundTripIsTheSameBytes) {
    // A fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> colat(0.0, 180.0), west(-180.0, 180.0);
    // Points are colatitude and longitude west, both in degrees. These are the edges that random
    // values would hardly hit.
    std::vector<TrackPoint> points = {
        {41.6815983333333, -10.45270},  // the demo field
        {1e-9, -0.0},                   // near the pole, on the meridian east of it (-0)
        {0.0, 0.0},                     // the pole, west zero
        {180.0, 180.0},                 // south pole, the antimeridian
        {90.0, -179.99999999999997},    // just inside it
    };
    for (int i = 0; i < 500; ++i) points.push_back({colat(random), west(random)});
    const std::string original = TrackBytes(points);
    WriteWhole(at("t.trk"), original);
    const ConvertResult out = TrackToGpx(at("t.trk"), at("t.gpx"));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.points, points.size());
    const ConvertResult back = GpxToTrack(at("t.gpx"), at("back.trk"));
    ASSERT_TRUE(back.ok) << back.message;
    // Comparing bytes is stricter than comparing doubles: -0.0 == 0.0 holds, but their bytes
    // differ, so a lost sign would show here.
    EXPECT_EQ(ReadWhole(at("back.trk")), original);
    ExpectSchemaValid(at("t.gpx"));
    if (HaveTool("gpsbabel")) {
        const auto babel = BabelPoints(at("t.gpx"));
        ASSERT_EQ(babel.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            // Latitude is 90 minus the colatitude, and longitude east is the negated west value:
            // 41.6815983 and -10.4527 become 48.3184017 N, 10.4527 E. The tolerance is one unit of
            // the sixth decimal, which is as far as gpsbabel prints.
            EXPECT_NEAR(babel[i].first, 90 - points[i].colat, 1e-6) << i;
            EXPECT_NEAR(babel[i].second, -points[i].west, 1e-6) << i;
        }
    }
    if (HaveTool("ogr2ogr")) {
        // GDAL prints fifteen significant digits.
        const auto gdal = GdalPoints(at("t.gpx"), "track_points");
        ASSERT_EQ(gdal.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            // Fifteen digits leave twelve decimals for a longitude of three whole digits, hence
            // 1e-12.
            EXPECT_NEAR(gdal[i].first, 90 - points[i].colat, 1e-12) << i;
            EXPECT_NEAR(gdal[i].second, -points[i].west, 1e-12) << i;
        }
    }
}

TEST_F(GpxConvert, TrackPointsGpxCannotHoldAreLeftOutAndCounted) {
    // Three of the six can't be written: the NaN, colatitude 190 (beyond 180) and longitude 200
    // west (beyond 180).
    const std::vector<TrackPoint> points = {{10, 10},  {std::nan(""), 0}, {190, 0},
                                            {10, 200}, {20, -180},        {30, 30}};
    // The three extra bytes are less than a 16-byte record, as when a recording was cut off. They
    // are ignored and not counted as a skipped point, so the count below stays at 3.
    WriteWhole(at("t.trk"), TrackBytes(points) + "cut");
    const ConvertResult out = TrackToGpx(at("t.trk"), at("t.gpx"));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.points, 3u);
    EXPECT_EQ(out.skipped, 3u);
    ASSERT_TRUE(GpxToTrack(at("t.gpx"), at("back.trk")).ok);
    // -180 W is written as 180 W, the same meridian.
    EXPECT_EQ(ReadWhole(at("back.trk")), TrackBytes({{10, 10}, {20, 180}, {30, 30}}));
    ExpectSchemaValid(at("t.gpx"));
}

TEST_F(GpxConvert, PositionsFilesRoundTripInBothForms) {
    // The captured form keeps the altitude with a decimal and the geoid height after it. The typed
    // form has a whole altitude and ends in a flag and an approach course, the flag telling
    // whether the course counts.
    struct Case {
        const char* legend;
        const char* line;
    } cases[] = {
        {"captured", "$GPHOM,01027.1620,E,4819.1041,N,516.3,47.9,0,,0,*12\r\n"},
        {"captured, five decimals, S and W",
         "$GPHOM,07012.34567,W,3330.00001,S,-12.5,0.0,0,,0,*12\r\n"},
        {"captured, no altitude", "$GPHOM,00000.0000,E,0000.0000,N,,,0,,0,*12\r\n"},
        {"typed with OBS", "$GPHOM,01027.1620,E,4819.1041,N,516,0,1,258*12\r\n"},
        {"typed without OBS", "$GPHOM,17959.9999,W,8959.9999,S,-3,0,0,90*12\r\n"},
    };
    for (const Case& c : cases) {
        WriteWhole(at("p.pos"), c.line);
        const ConvertResult out = PositionsToGpx(at("p.pos"), at("p.gpx"));
        ASSERT_TRUE(out.ok) << c.legend << ": " << out.message;
        ExpectSchemaValid(at("p.gpx"));
        if (HaveTool("gpsbabel")) {
            // An empty kind makes gpsbabel list waypoints, and a positions file holds one.
            EXPECT_EQ(BabelPoints(at("p.gpx"), "").size(), 1u) << c.legend;
        }
        const ConvertResult back = GpxToPositions(at("p.gpx"), at("back.pos"));
        ASSERT_TRUE(back.ok) << c.legend << ": " << back.message;
        // The whole line is compared, so the form itself must survive: four or five decimals of
        // minutes, and an altitude left empty rather than turned into 0.
        EXPECT_EQ(ReadWhole(at("back.pos")), c.line) << c.legend;
    }
    // The demo's threshold, and the decimal degrees another program sees.
    WriteWhole(at("p.pos"), ReadWhole(MARVENNA_SOURCE_DIR "/data/demo/threshold.pos"));
    ASSERT_TRUE(PositionsToGpx(at("p.pos"), at("p.gpx")).ok);
    ASSERT_TRUE(GpxToPositions(at("p.gpx"), at("back.pos")).ok);
    EXPECT_EQ(ReadWhole(at("back.pos")), ReadWhole(at("p.pos")));
    WriteWhole(at("p.pos"), "$GPHOM,01027.1620,E,4819.1041,N,516,0,1,258*12\r\n");
    ASSERT_TRUE(PositionsToGpx(at("p.pos"), at("p.gpx")).ok);
    // Degrees and minutes run together in the file: 4819.1041 is 48 + 19.1041/60 = 48.3184017, and
    // 01027.1620 is 10 + 27.1620/60 = 10.4527.
    EXPECT_NE(ReadWhole(at("p.gpx")).find("<wpt lat=\"48.3184017\" lon=\"10.4527000\">"),
              std::string::npos)
        << ReadWhole(at("p.gpx"));
}

TEST_F(GpxConvert, AForeignWaypointBecomesTheTypedForm) {
    WriteWhole(
        at("w.gpx"),
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"-33.5\" lon=\"-70.205761\">"
        "<ele>545.6</ele><name>x</name></wpt><wpt lat=\"1\" lon=\"2\"/></gpx>");
    ASSERT_TRUE(GpxToPositions(at("w.gpx"), at("a.pos")).ok);
    // The decimal degrees become minutes of four decimals: 0.205761 * 60 = 12.34566, written
    // 12.3457, with the signs turned into W and S. The height 545.6 is rounded to 546, and with no
    // approach course given, the flag and the course are 0.
    EXPECT_EQ(ReadWhole(at("a.pos")), "$GPHOM,07012.3457,W,3330.0000,S,546,0,0,0*12\r\n");
    ASSERT_TRUE(GpxToPositions(at("w.gpx"), at("b.pos"), 1).ok);
    // A waypoint without a height gets altitude 0 in the typed form.
    EXPECT_EQ(ReadWhole(at("b.pos")), "$GPHOM,00200.0000,E,0100.0000,N,0,0,0,0*12\r\n");
    // Index 2 is one past the end. The message calls it waypoint 3, and no output file may appear.
    const ConvertResult none = GpxToPositions(at("w.gpx"), at("c.pos"), 2);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.message, at("w.gpx") + ": no waypoint 3 (the file has 2)");
    EXPECT_FALSE(std::filesystem::exists(at("c.pos")));
}

TEST_F(GpxConvert, SegmentsJoinAndFailuresChangeNothing) {
    // The file starts with a byte order mark and has CRLF line ends, as other programs write them.
    // The first track has a single point; the second has two segments.
    WriteWhole(at("s.gpx"),
               "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<gpx "
               "xmlns=\"http://www.topografix.com/GPX/1/1\">\r\n"
               "<trk><name>one</name><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>\r\n"
               "<trk><name>two</name><trkseg><trkpt lat=\"48.25\" lon=\"10.5\"/>"
               "<trkpt lat=\"48.5\" lon=\"10.5\"/></trkseg>\r\n"
               "<trkseg><trkpt lat=\"49\" lon=\"-11\"/></trkseg></trk></gpx>\r\n");
    ASSERT_TRUE(GpxToTrack(at("s.gpx"), at("t.trk"), 1).ok);
    // The segments of the chosen track are joined in file order, and the other track is left out.
    // Latitude 48.25 becomes colatitude 41.75, longitude -11 becomes 11 west.
    EXPECT_EQ(ReadWhole(at("t.trk")), TrackBytes({{41.75, -10.5}, {41.5, -10.5}, {41, 11}}));
    // The failing cases below all aim at this existing file, so any partial write would show as a
    // difference from these bytes.
    const std::string before = ReadWhole(at("t.trk"));
    // The damaged case keeps 300 of the file's 302 bytes, which cuts the last tag to "</gp". All
    // the points have been read by then, so this shows that nothing is written before the document
    // has ended properly.
    struct Case {
        const char* legend;
        std::string gpx;
        size_t index;
        std::string message;
    } cases[] = {
        {"no GPX", "$GPRT,1,200,0*12\r\n", 0, ": not well-formed (invalid token) at line 1"},
        {"one point", ReadWhole(at("s.gpx")), 0, ": the track has fewer than 2 points"},
        {"no such track", ReadWhole(at("s.gpx")), 2, ": no track 3 (the file has 2)"},
        {"damaged after the points", ReadWhole(at("s.gpx")).substr(0, 300), 1,
         ": unclosed token at line 5"},
    };
    for (const Case& c : cases) {
        WriteWhole(at("bad.gpx"), c.gpx);
        const ConvertResult r = GpxToTrack(at("bad.gpx"), at("t.trk"), c.index);
        EXPECT_FALSE(r.ok) << c.legend;
        EXPECT_EQ(r.message, at("bad.gpx") + c.message) << c.legend;
        EXPECT_EQ(ReadWhole(at("t.trk")), before) << c.legend;
    }
    // The three files are s.gpx, t.trk and bad.gpx.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3) << "no temporaries";
}

TEST_F(GpxConvert, AFileBeingRecordedIsNotReplaced) {
    // Good input with the two points a track needs, so the file in use is the one reason left to
    // refuse.
    WriteWhole(at("s.gpx"),
               "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/>"
               "<trkpt lat=\"3\" lon=\"4\"/></trkseg></trk></gpx>");
    WriteWhole(at("rec.trk"), TrackBytes({{10, 10}}));
    platform::File recording;  // as the track recording holds its file
    // The exclusive hold is what the conversion must notice. Replacing a file by name would
    // otherwise succeed on a POSIX system even while it is open.
    ASSERT_TRUE(recording.open(at("rec.trk"), platform::FileMode::Append,
                               platform::FileSharing::Exclusive));
    const ConvertResult r = GpxToTrack(at("s.gpx"), at("rec.trk"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "can't write " + at("rec.trk") + ": " + platform::ErrorText(EBUSY));
    // The recording goes on through its open handle. Had the path been given a new file, this
    // record would have gone to the old one and been missing when the path is read below.
    ASSERT_TRUE(recording.write(TrackBytes({{20, 20}})));
    recording.close();
    EXPECT_EQ(ReadWhole(at("rec.trk")), TrackBytes({{10, 10}, {20, 20}})) << "nothing lost";
}

TEST_F(GpxConvert, RouteRoundTrip) {
    WriteWhole(at("Start.pos"), "$GPHOM,01027.1620,E,4819.1041,N,516.3,47.9,0,,0,*12\r\n");
    WriteWhole(at("Hangar.pos"), "$GPHOM,01027.5000,E,4819.0000,N,520,0,1,258*12\r\n");
    // The numbers of the first line are tonext, radius and loop. The middle waypoint names a
    // position file that is never written, so the export has to step over it.
    const std::string route = "$GPRT,0,150,1*12\r\n$GPWPT,Start," + at("Start.pos") +
                              "*12\r\n$GPWPT,Gone," + at("Gone.pos") + "*12\r\n$GPWPT,Hangar," +
                              at("Hangar.pos") + "*12\r\n";
    WriteWhole(at("r.wpt"), route);
    std::vector<std::string> skipped;
    const ConvertResult out =
        RouteToGpx(at("r.wpt"), at("r.gpx"),
                   [&](const std::string& path, const std::string&) { skipped.push_back(path); });
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.points, 2u);
    // The callback is given the path of each position file left out, and the conversion still
    // succeeds with the other two.
    EXPECT_EQ(skipped, std::vector<std::string>{at("Gone.pos")});
    ExpectSchemaValid(at("r.gpx"));
    if (HaveTool("gpsbabel")) {
        // The pairs are compared exactly, which works because both sides are doubles parsed from
        // the same decimal text. gpsbabel rounds 48.3184017 to its six decimals, 48.318402.
        EXPECT_EQ(
            BabelPoints(at("r.gpx"), "-r"),
            (std::vector<std::pair<double, double>>{{48.318402, 10.4527}, {48.316667, 10.458333}}));
    }
    if (HaveTool("ogr2ogr")) {
        EXPECT_EQ(GdalPoints(at("r.gpx"), "route_points"),
                  (std::vector<std::pair<double, double>>{{48.3184017, 10.4527},
                                                          {48.3166667, 10.4583333}}));
    }
    // Importing to a folder of its own keeps the new position files apart from the originals they
    // are compared with.
    std::filesystem::create_directory(at("in"));
    const ConvertResult back = GpxToRoute(at("r.gpx"), at("in/r.wpt"));
    ASSERT_TRUE(back.ok) << back.message;
    // The first line and the order are kept, the waypoint left out on export is gone, and the
    // paths now lead to the new files in in/r/.
    EXPECT_EQ(ReadWhole(at("in/r.wpt")), "$GPRT,0,150,1*12\r\n$GPWPT,Start," +
                                             at("in/r/Start.pos") + "*12\r\n$GPWPT,Hangar," +
                                             at("in/r/Hangar.pos") + "*12\r\n");
    // Start is in the captured form and Hangar in the typed one, so both must come through a route
    // as they do through a positions file.
    EXPECT_EQ(ReadWhole(at("in/r/Start.pos")), ReadWhole(at("Start.pos")));
    EXPECT_EQ(ReadWhole(at("in/r/Hangar.pos")), ReadWhole(at("Hangar.pos")));
    // The program reads the imported route as it reads its own.
    LineFile lines;
    ASSERT_EQ(platform::OpenLines(at("in/r.wpt"), lines), 0);
    Route read;
    ASSERT_TRUE(ReadRouteLines(lines, u"r", read));
    ASSERT_EQ(read.count(), 2);
    EXPECT_TRUE(read.loop);
    // Hangar is now second, since the waypoint before it was left out. Its line ends in flag 1 and
    // course 258.
    EXPECT_EQ(read.at(1)->approachCourse, 258);
    EXPECT_TRUE(read.at(1)->hasApproachCourse);
}

TEST_F(GpxConvert, ForeignRouteNamesBecomeTitles) {
    // Longer than a title may be, to show where it is cut.
    std::string longName(300, 'L');
    WriteWhole(at("f.gpx"),
               "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><rte><name>x</name>"
               "<rtept lat=\"1\" lon=\"2\"><name>a,b*c/d \xE2\x82\xAC \xE2\x98\x83</name></rtept>"
               "<rtept lat=\"1\" lon=\"2\"><name>a,b*c/d \xE2\x82\xAC \xE2\x98\x83</name></rtept>"
               "<rtept lat=\"3\" lon=\"4\"/><rtept lat=\"5\" lon=\"6\"><name>" +
                   longName + "</name></rtept></rte><rte><name>empty</name></rte></gpx>");
    const ConvertResult r = GpxToRoute(at("f.gpx"), at("f.wpt"));
    ASSERT_TRUE(r.ok) << r.message;
    const std::string folder = at("f/");
    // Characters that would break the line or the file name (comma, asterisk, slash) become
    // underscores. The euro sign becomes the single byte 0x80 of Windows-1252, and the snowman,
    // which that code page lacks, an underscore. The repeated name gets " 2" so that its position
    // file doesn't overwrite the first, and the nameless third point is called WPT3 after its
    // place. The route gives no settings, so the first line holds 1, 200 and 0.
    EXPECT_EQ(ReadWhole(at("f.wpt")),
              "$GPRT,1,200,0*12\r\n"
              "$GPWPT,a_b_c_d \x80 _," +
                  folder +
                  "a_b_c_d \x80 _.pos*12\r\n"
                  "$GPWPT,a_b_c_d \x80 _ 2," +
                  folder +
                  "a_b_c_d \x80 _ 2.pos*12\r\n"
                  "$GPWPT,WPT3," +
                  folder +
                  "WPT3.pos*12\r\n"
                  "$GPWPT," +
                  longName.substr(0, RouteTitleRoom) + "," + folder +
                  longName.substr(0, RouteTitleRoom) + ".pos*12\r\n");
    WriteWhole(at("r.gpx"),
               "<gpx xmlns:mv=\"https://marvenna.org/xmlns/gpx/1\"><rte><extensions>"
               "<mv:route tonext=\"1\" radius=\"abc\" loop=\"0\"/></extensions>"
               "<rtept lat=\"1\" lon=\"2\"/></rte></gpx>");
    // A radius that is present but unreadable is an error; 200 is not put in its place.
    const ConvertResult radius = GpxToRoute(at("r.gpx"), at("e.wpt"));
    EXPECT_FALSE(radius.ok);
    EXPECT_EQ(radius.message,
              at("r.gpx") + ": the route's radius is no whole number a route file can carry");
    // A folder the route file cannot name: refused before anything is made.
    std::filesystem::create_directory(at("a,b"));
    // Fields of a route line are separated by commas, so a comma in the folder would split the
    // path of each position file. The empty folder shows that the check comes before the first
    // file is written.
    const ConvertResult comma = GpxToRoute(at("f.gpx"), at("a,b/c.wpt"));
    EXPECT_FALSE(comma.ok);
    EXPECT_TRUE(std::filesystem::is_empty(at("a,b"))) << comma.message;
    const ConvertResult empty = GpxToRoute(at("f.gpx"), at("e.wpt"), 1);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.message, at("f.gpx") + ": the route has no points");
    // Both the radius case and this one aimed at e.wpt, so neither the route file nor its folder e
    // may exist after the two failures.
    EXPECT_FALSE(std::filesystem::exists(at("e.wpt")));
    EXPECT_FALSE(std::filesystem::exists(at("e")));
}

TEST_F(GpxConvert, TraceBecomesATrackOfItsFixes) {
    WriteWhole(at("d.trc"), ReadWhole(MARVENNA_SOURCE_DIR "/data/demo/demo-flight.nmea"));
    const ConvertResult out = TraceToGpx(at("d.trc"), at("d.gpx"));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.points, 532u);  // one GGA a second, every one a fix
    ExpectSchemaValid(at("d.gpx"));
    const std::string gpx = ReadWhole(at("d.gpx"));
    // A GGA sentence has a time but no date, so the day must come from the RMC sentences. The
    // height and the geoid height are the GGA's own.
    EXPECT_NE(gpx.find("<ele>516.3</ele>\n        <time>2024-06-14T10:14:00.00Z</time>\n"
                       "        <geoidheight>47.9</geoidheight>"),
              std::string::npos);
    if (HaveTool("gpsbabel")) {
        EXPECT_EQ(BabelPoints(at("d.gpx")).size(), 532u);
    }
    if (HaveTool("ogr2ogr")) {
        EXPECT_EQ(GdalPoints(at("d.gpx"), "track_points").size(), 532u);
    }
    // Across midnight, a GGA before its RMC, a damaged checksum, no fix.
    WriteWhole(
        at("m.trc"),
        test::NmeaSentence("GPGGA,235959.00,4819.1041,N,01027.1620,E,1,10,0.9,516.3,M,47.9,M,,") +
            test::NmeaSentence("GPRMC,235959.00,A,4819.1041,N,01027.1620,E,0.0,258.0,311224,,,A") +
            test::NmeaSentence(
                "GPGGA,000000.00,4819.1041,N,01027.1620,E,1,10,0.9,516.3,M,47.9,M,,") +
            "$GPGGA,000001.00,4819.1041,N,01027.1620,E,1,10,0.9,516.3,M,47.9,M,,*00\r\n" +
            test::NmeaSentence("GPGGA,000002.00,4819.1041,N,01027.1620,E,0,00,,,M,,M,,") +
            test::NmeaSentence("GPRMC,000000.00,A,4819.1041,N,01027.1620,E,0.0,258.0,010125,,,A"));
    // Of the four GGA sentences, two give points: the one with the damaged checksum and the one
    // with fix quality 0 are dropped.
    const ConvertResult m = TraceToGpx(at("m.trc"), at("m.gpx"));
    ASSERT_TRUE(m.ok) << m.message;
    EXPECT_EQ(m.points, 2u);
    const std::string mg = ReadWhole(at("m.gpx"));
    EXPECT_NE(mg.find("2024-12-31T23:59:59.00Z"), std::string::npos) << mg;
    // This GGA comes before the RMC that carries the new date, while the last RMC read still says
    // 31 December. The date must move on with the time passing midnight, or the point would land
    // almost a day too early.
    EXPECT_NE(mg.find("2025-01-01T00:00:00.00Z"), std::string::npos) << mg;
}

TEST_F(GpxConvert, GpsbabelsOwnOutputImports) {
    if (!HaveTool("gpsbabel"))
        GTEST_SKIP() << "gpsbabel is not installed";
    const std::string demo = MARVENNA_SOURCE_DIR "/data/demo/demo-flight.nmea";
    // The two versions use different namespaces, and the import must take both.
    for (const char* version : {"1.0", "1.1"}) {
        std::string out;
        ASSERT_EQ(RunCommand("gpsbabel -i nmea -f '" + demo + "' -o gpx,gpxver=" + version +
                                 " -F '" + at("b.gpx") + "'",
                             &out),
                  0)
            << out;
        const ConvertResult r = GpxToTrack(at("b.gpx"), at("b.trk"));
        ASSERT_TRUE(r.ok) << r.message;
        // gpsbabel reads back its own file as the reference, so this tests the import alone and
        // none of the program's own GPX writing.
        const auto babel = BabelPoints(at("b.gpx"));
        std::vector<TrackPoint> points;
        DecodeTrackRecords(ReadWhole(at("b.trk")), points);
        ASSERT_EQ(points.size(), babel.size()) << version;
        // The tolerance 5e-7 is half a unit of the sixth decimal, the most that rounding in the
        // listing can add.
        for (size_t i = 0; i < points.size(); ++i) {
            // unicsv prints six decimals
            EXPECT_NEAR(90 - points[i].colat, babel[i].first, 5e-7) << i;
            EXPECT_NEAR(-points[i].west, babel[i].second, 5e-7) << i;
        }
    }
}

}  // namespace
}  // namespace marvenna::gpx
