// The streaming reader on files of our own and of other programs' conventions, and the
// writer read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpx/GpxReader.h"
#include "gpx/GpxWriter.h"

namespace marvenna::gpx {
namespace {

// Everything the reader told, as one line per event.
class Recorder : public GpxHandler {
  public:
    // Kept in the order of the callbacks, so a comparison with a whole vector checks order and
    // count as well as content.
    std::vector<std::string> events;
    void waypoint(const Point& p) override { events.push_back("wpt " + Describe(p)); }
    void beginRoute(const RouteInfo& r) override {
        events.push_back("rte " + r.name + (r.own.present ? " own " + r.own.radius : ""));
    }
    void routePoint(const Point& p) override { events.push_back("rtept " + Describe(p)); }
    void endRoute() override { events.push_back("/rte"); }
    void beginTrack(const TrackInfo& t) override { events.push_back("trk " + t.name); }
    void beginSegment() override { events.push_back("trkseg"); }
    void trackPoint(const Point& p) override { events.push_back("trkpt " + Describe(p)); }
    void endTrack() override { events.push_back("/trk"); }

    // Starts with lat and lon as the strings the reader handed over, so a changed digit or a stray
    // blank shows up in a comparison. An empty field adds nothing: a bare point at 1, 2 gives
    // "1,2", and an elevation that was dropped leaves no " ele=".
    static std::string Describe(const Point& p) {
        std::string s = p.lat + "," + p.lon;
        if (!p.ele.empty())
            s += " ele=" + p.ele;
        if (!p.time.empty())
            s += " time=" + p.time;
        if (!p.geoidHeight.empty())
            s += " geoid=" + p.geoidHeight;
        if (!p.name.empty())
            s += " name=" + p.name;
        if (!p.desc.empty())
            s += " desc=" + p.desc;
        if (!p.sym.empty())
            s += " sym=" + p.sym;
        // captured decides first, and the course is then left out. Only a typed point shows it, as
        // in "own=typed,270".
        if (p.own.present)
            s += p.own.captured ? " own=captured" : " own=typed," + p.own.obsCourse;
        return s;
    }
};

// Returns the events that came before a failure too, with "refused" as the last entry. The list is
// therefore never empty for a refused file. The message is overwritten whether or not the read
// succeeded.
std::vector<std::string> Read(const std::string& bytes, std::string* message = nullptr) {
    Recorder r;
    const ReadResult result = ReadGpx(bytes, r);
    if (message)
        *message = result.message;
    if (!result.ok)
        r.events.push_back("refused");
    return r.events;
}

TEST(GpxReader, OtherProgramsConventions) {
    // What gpsbabel writes: GPX 1.0 namespace, metadata, bounds, cmt, extensions of others.
    const std::string babel =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<gpx version=\"1.0\" creator=\"GPSBabel\" xmlns=\"http://www.topografix.com/GPX/1/0\"\r\n"
        " xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">\r\n"
        "<time>2024-06-14T10:14:00Z</time><bounds minlat=\"1\" minlon=\"2\" maxlat=\"3\" "
        "maxlon=\"4\"/>\r\n"
        "<wpt lat=\" 48.318402 \" lon=\"10.452700\">\r\n  <ele>516.300</ele>\r\n"
        "  <name>A &amp; B</name><cmt>skipped</cmt><sym>Flag</sym>\r\n"
        "  "
        "<extensions><gpxx:WaypointExtension><gpxx:name>no</gpxx:name></gpxx:WaypointExtension></"
        "extensions>\r\n"
        "</wpt>\r\n"
        "<rte><name>R</name><rtept lat=\"1\" lon=\"2\"><name>one</name></rtept></rte>\r\n"
        "<trk><name>T</name><number>1</number><trkseg><trkpt lat=\"-1.5\" lon=\"-2.5\">"
        "<ele>1e3</ele><time>2024-06-14T10:14:01Z</time><speed>3</speed></trkpt></trkseg>"
        "<trkseg><trkpt lat=\"0\" lon=\"180\"/></trkseg></trk>\r\n</gpx>\r\n";
    // The byte order mark, the blanks around lat, and the file's own time and bounds leave no
    // trace here. Neither do cmt, number and speed, nor the foreign gpxx:name, which must not
    // replace "A & B". Recorder logs no end of a segment, so the second "trkseg" alone marks the
    // boundary between the two.
    EXPECT_EQ(Read(babel),
              (std::vector<std::string>{"wpt 48.318402,10.452700 ele=516.300 name=A & B sym=Flag",
                                        "rte R", "rtept 1,2 name=one", "/rte", "trk T", "trkseg",
                                        // an ele that is no decimal is none
                                        "trkpt -1.5,-2.5 time=2024-06-14T10:14:01Z", "trkseg",
                                        "trkpt 0,180", "/trk"}));
}

TEST(GpxReader, NamespacesPrefixesAndEncodings) {
    // A prefixed GPX namespace, a foreign element of the same local name, Latin-1 text.
    const std::string prefixed =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" xmlns:x=\"urn:x\">"
        "<x:wpt lat=\"9\" lon=\"9\"/><g:wpt lat=\"1\" lon=\"2\"><g:name>M\xFCnchen</g:name>"
        "<x:name>no</x:name></g:wpt></g:gpx>";
    // Byte FC is U+00FC in Latin-1, which is C3 BC in UTF-8. The x:wpt at 9, 9 gives no event, and
    // x:name does not overwrite the name read just before it.
    EXPECT_EQ(Read(prefixed), (std::vector<std::string>{"wpt 1,2 name=M\xC3\xBCnchen"}));
    const std::string cp1252 =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><gpx><wpt lat=\"1\" lon=\"2\">"
        "<name>\x80</name></wpt></gpx>";
    // Byte 80 tells the two encodings apart: it is the euro sign U+20AC in windows-1252, E2 82 AC
    // in UTF-8, but a control character in Latin-1. The gpx element has no namespace here and is
    // still accepted.
    EXPECT_EQ(Read(cp1252), (std::vector<std::string>{"wpt 1,2 name=\xE2\x82\xAC"}));
}

TEST(GpxReader, VeryLongNamesAreCutAtACharacter) {
    std::string name;
    // Gives 6 * TextRoom bytes, well past the limit.
    for (size_t i = 0; i < 3 * TextRoom; ++i)
        name += "\xC3\xA9";  // two bytes each, so TextRoom falls inside none
    const std::string file = "<gpx><wpt lat=\"1\" lon=\"2\"><name>" + name + "</name></wpt></gpx>";
    Recorder r;
    // Keeps the bare name instead of an event line. Each waypoint overwrites it, so the same
    // object serves both reads.
    struct Keep : Recorder {
        std::string name;
        void waypoint(const Point& p) override { name = p.name; }
    } keep;
    // An overlong name is shortened, not refused.
    ASSERT_TRUE(ReadGpx(file, keep).ok);
    EXPECT_EQ(keep.name, name.substr(0, TextRoom));
    const std::string odd = "<gpx><wpt lat=\"1\" lon=\"2\"><name>x" + name + "</name></wpt></gpx>";
    ASSERT_TRUE(ReadGpx(odd, keep).ok);
    // The leading x shifts each two-byte character by one, so the limit now falls inside one. That
    // character is dropped whole: 1 + (TextRoom - 2) bytes remain, one short of the limit, instead
    // of half a character that would be broken UTF-8.
    EXPECT_EQ(keep.name, "x" + name.substr(0, TextRoom - 2));
}

TEST(GpxReader, RefusedFiles) {
    struct Case {
        const char* legend;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "no element found at line 1"},
        {"no XML", "$GPRT,1,200,0*12\r\n", "not well-formed (invalid token) at line 1"},
        {"another root", "<kml/>", "not a GPX file: the root element is no gpx at line 1"},
        {"cut short", "<gpx><wpt lat=\"1\" lon=\"2\">", "no element found at line 1"},
        {"lat missing", "<gpx>\n<wpt lon=\"2\"/></gpx>",
         "a point without a valid lat and lon at line 2"},
        {"lat beyond the pole",
         "<gpx><trk><trkseg><trkpt lat=\"90.5\" lon=\"2\"/></trkseg></trk></gpx>",
         "a point without a valid lat and lon at line 1"},
        {"lon with exponent", "<gpx><rte><rtept lat=\"1\" lon=\"2e1\"/></rte></gpx>",
         "a point without a valid lat and lon at line 1"},
    };
    for (const Case& c : cases) {
        std::string message;
        const std::vector<std::string> events = Read(c.bytes, &message);
        // Only the last entry counts, as events may have been reported before the fault was met.
        EXPECT_EQ(events.back(), "refused") << c.legend;
        EXPECT_EQ(message, c.message) << c.legend;
    }
}

TEST(GpxWriter, WritesWhatTheReaderReadsBack) {
    std::string out;
    // The sink returns 0 for success and an error number otherwise. It holds a reference to out,
    // which is therefore declared before the writer.
    GpxWriter w([&out](std::string_view b) {
        out.append(b);
        return 0;
    });
    w.begin();
    Point p;
    p.lat = "48.25";
    p.lon = "-0.5";
    p.ele = "516.3";
    p.geoidHeight = "47.9";
    p.name = "<A & \"B\">\r\n\x01\xFF";  // markup, a line end, a control byte, no UTF-8
    p.own.present = true;
    p.own.obsCourse = "270";
    p.own.obsFlag = true;
    w.waypoint(p);
    RouteInfo r;
    r.name = "R";
    r.own = {true, true, "200", false};
    w.beginRoute(r);
    Point q;
    q.lat = "1";
    q.lon = "2";
    w.routePoint(q);
    w.endRoute();
    w.beginTrack({"T", ""});
    w.beginSegment();
    // Set only now, so the same point went into the route without a time and goes into the track
    // with one.
    q.time = "2024-06-14T10:14:00Z";
    w.trackPoint(q);
    w.endSegment();
    w.endTrack();
    // Comes before out is examined, since the reader refuses a document that is cut short.
    ASSERT_EQ(w.end(), 0);
    // The line end has to be written as character references, because an XML parser turns a
    // literal CR LF into a single LF. Byte 01 is not allowed in XML 1.0 even as a reference, and
    // FF never occurs in UTF-8, so each becomes U+FFFD, EF BF BD.
    EXPECT_NE(
        out.find("<name>&lt;A &amp; &quot;B&quot;&gt;&#13;&#10;\xEF\xBF\xBD\xEF\xBF\xBD</name>"),
        std::string::npos)
        << out;
    EXPECT_EQ(Read(out),
              (std::vector<std::string>{"wpt 48.25,-0.5 ele=516.3 geoid=47.9 name=<A & \"B\">\r\n"
                                        "\xEF\xBF\xBD\xEF\xBF\xBD own=typed,270",
                                        "rte R own 200", "rtept 1,2", "/rte", "trk T", "trkseg",
                                        "trkpt 1,2 time=2024-06-14T10:14:00Z", "/trk"}));
}

TEST(GpxWriter, AFailedWriteEndsTheFile) {
    int calls = 0;
    GpxWriter w([&calls](std::string_view) {
        ++calls;
        return 28;  // ENOSPC
    });
    w.begin();
    Point p;
    p.lat.assign(1, '1');
    p.lon.assign(1, '2');
    // Many points, so that output would still be due long after the first failure.
    for (int i = 0; i < 10000; ++i) w.trackPoint(p);
    // The sink's error number is kept through all later calls and comes back unchanged at the end.
    EXPECT_EQ(w.end(), 28);
    // After the failure the sink is not called again, neither for the remaining points nor by end.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace marvenna::gpx
