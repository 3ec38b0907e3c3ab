// Route files: the writer's exact bytes, the reader's header rules, skipped and missing lines,
// what the writer refuses so that everything written reads back, waypoints made from their
// positions files, and the atomic replacement of a saved file.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "core/Windows1252.h"
#include "platform/io/Files.h"
#include "platform/io/ReplaceFile.h"
#include "route/RouteFile.h"
#include "tests/support/TempDir.h"

using namespace marvenna;
using test::ReadWholeFile;
using test::WriteWholeFile;

namespace {

// The demo runway threshold, with an OBS course, and a position without one.
constexpr const char* ThresholdLine = "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12\r\n";
// The 0 before the course marks it as absent, so the waypoint made from this line has
// hasApproachCourse false. The S puts it south of the equator.
constexpr const char* PlainLine = "$GPHOM,01130.0000,E,4715.0000,S,700,0,0,0*12\r\n";

std::u16string Wide(const std::string& utf8) {
    return FromUtf8(utf8);
}

// Works below the screen, on the reader and the writer directly. Route files are mostly read from
// memory, while the positions files they name are real files in a temporary folder.
class RouteFileTest : public ::testing::Test {
  protected:
    // Positions files are read by way of the navigation state, so a blank one keeps the values of
    // an earlier test out of this one.
    void SetUp() override { navState = NavState{}; }

    std::string positions(const std::string& name, const std::string& line) {
        const std::string path = dir.file(name);
        WriteWholeFile(path, line);
        return path;
    }
    // Reads `bytes` as a route file; the paths of the waypoints kept unreadable go to
    // `missing`.
    bool read(const std::string& bytes, Route& route) {
        LineFile file;
        // Takes the length from the string and needs no file on disk. `bytes` stays alive through
        // the reading below because the caller holds it.
        file.openMemory(bytes.data(), bytes.size());
        const bool isRoute = ReadRouteLines(file, u"tour", route);
        // Adds to `missing` without emptying it first. A test that reads more than once has to
        // clear it in between if it compares the list.
        for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w)) {
            if (!w->readable)
                missing.push_back(w->path);
        }
        return isRoute;
    }
    std::vector<std::u16string> titles(const Route& route) {
        std::vector<std::u16string> out;
        for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w)) {
            // The number of titles gathered so far is the position of this waypoint, so any use of
            // this helper also proves that the indices run 0, 1, 2 without a gap.
            EXPECT_EQ(w->index, static_cast<int32_t>(out.size()));
            out.push_back(w->title);
        }
        return out;
    }

    test::TempDir dir;
    std::vector<std::u16string> missing;
};

// Makes a waypoint without opening anything, so writer tests can use paths that do not exist.
Waypoint Named(const std::u16string& title, const std::u16string& path) {
    Waypoint w;
    w.title = title;
    w.path = path;
    return w;
}

using Texts = std::vector<std::u16string>;

}  // namespace

TEST_F(RouteFileTest, TheExampleRouteIsExactlyItsThreeLines) {
    Route route;
    route.append(Named(u"Start", u"\\My Documents\\Start.pos"));
    route.append(Named(u"Hangar", u"\\My Documents\\Hangar.pos"));
    // The braces hold what the dialog's controls would give: to-next, the radius as text, and
    // loop.
    const RouteFileText text = RouteFileBytes({true, u"200", false}, route);
    ASSERT_EQ(text.fault, RouteTextFault::None);
    EXPECT_EQ(text.bytes,
              "$GPRT,1,200,0*12\r\n"
              "$GPWPT,Start,\\My Documents\\Start.pos*12\r\n"
              "$GPWPT,Hangar,\\My Documents\\Hangar.pos*12\r\n");

    int error = -1;
    const std::string file = dir.file("example.wpt");
    ASSERT_EQ(error = ReplaceFileAtomically(file, text.bytes), 0);
    EXPECT_EQ(error, 0);
    // Compares the file with the bytes in memory, so an addition or a line end changed on the way
    // to the disk would show.
    EXPECT_EQ(ReadWholeFile(file), text.bytes) << "no trailing empty line, no zero byte";
}

TEST_F(RouteFileTest, TheHeaderComesFromTheGivenControlsNotFromTheRoute) {
    // The route's own options are set to differ from the ones passed in: true, 500 and true
    // against false, "-1" and false. A writer that looked at the route would give a different
    // header.
    Route route;
    route.toNext = true;
    route.toNextRadius = 500;
    route.loop = true;
    route.append(Named(u"A", u"/a.pos"));
    EXPECT_EQ(RouteFileBytes({false, u"-1", false}, route).bytes,
              "$GPRT,0,-1,0*12\r\n$GPWPT,A,/a.pos*12\r\n");
    // The header line alone takes the radius text as it is, even an empty one. Refusing such a
    // text is the work of RouteFileBytes.
    EXPECT_EQ(RouteHeaderLine({true, u"", true}), "$GPRT,1,,1*12\r\n");
}

// Each row: a header line and what the route takes from it.
struct HeaderCase {
    const char* line;
    bool toNext;
    int32_t radius;
    bool loop;
};

// Combines the fixture's read() with a parameter, so each header row runs as a test of its own.
class RouteHeaders : public RouteFileTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(RouteHeaders, GiveToNextRadiusAndLoop) {
    const HeaderCase& c = GetParam();
    Route route;
    // The rows leave out the line end, which is added here because a header without its line feed
    // is not taken as a line.
    ASSERT_TRUE(read(std::string(c.line) + "\r\n", route)) << c.line;
    EXPECT_EQ(route.toNext, c.toNext) << c.line;
    EXPECT_EQ(route.toNextRadius, c.radius) << c.line;
    EXPECT_EQ(route.loop, c.loop) << c.line;
    // The name comes from the argument that read() passes along; nothing in the header sets it.
    EXPECT_EQ(route.name, u"tour");
    EXPECT_EQ(route.count(), 0);
}

// The number reader stops at the first character that does not fit, so "35x" gives 35 and "abc"
// gives 0. With to-next off the text is not used and the radius is -1. A header without fields
// counts as off for both options.
INSTANTIATE_TEST_SUITE_P(Cases, RouteHeaders,
                         ::testing::Values(HeaderCase{"$GPRT,1,200,0*12", true, 200, false},
                                           // to-next unchecked: no radius, whatever the text
                                           HeaderCase{"$GPRT,0,200,0*12", false, -1, false},
                                           HeaderCase{"$GPRT,0,-1,1*12", false, -1, true},
                                           // a radius that is no number reads 0
                                           HeaderCase{"$GPRT,1,abc,1*12", true, 0, true},
                                           // only the first character of the flags counts
                                           HeaderCase{"$GPRT,10,35x,1yes*12", true, 35, true},
                                           HeaderCase{"$GPRT*12", false, -1, false}));

TEST_F(RouteFileTest, ForeignLinesAreSkippedAndAMissingPositionsFileIsKeptInOrder) {
    const std::string a = positions("A.pos", ThresholdLine);
    const std::string c = positions("C.pos", PlainLine);
    const std::string gone = dir.file("moved.pos");
    const std::string bytes =
        "$GPRT,1,200,0*12\r\n"
        "\r\n"
        "$GPWPT,A," +
        a + "*12\r\n" + ThresholdLine + "$GPWPT,B," + gone +
        "*12\r\n"
        "garbage without a dollar\r\n"
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
        "$GPWPT,C," +
        c +
        "*12\r\n"
        "$GPWPT,D," +
        a + "*12";  // no line feed: not a line
    Route route;
    ASSERT_TRUE(read(bytes, route));
    // D is missing because its line never ends, although A's file, which it names, is readable.
    // The empty line, the positions line, the text and the receiver's sentence leave no trace in
    // the indices.
    EXPECT_EQ(titles(route), (Texts{u"A", u"B", u"C"}));
    EXPECT_EQ(missing, Texts{Wide(gone)});
    EXPECT_EQ(route.at(0)->path, Wide(a));
    EXPECT_TRUE(route.at(0)->readable);
    EXPECT_TRUE(route.at(2)->readable);
    // Saved again, the route keeps the waypoint it could not read.
    const RouteFileText text = RouteFileBytes({true, u"200", false}, route);
    ASSERT_EQ(text.fault, RouteTextFault::None);
    // Only the presence of B's line is checked. Losing it would mean that saving a route while a
    // file is away drops the waypoint for good.
    EXPECT_NE(text.bytes.find("$GPWPT,B," + gone + "*12\r\n"), std::string::npos);
}

TEST_F(RouteFileTest, AFileWhoseFirstLineIsNoRouteHeaderIsNoRouteFile) {
    const std::string a = positions("A.pos", ThresholdLine);
    // Four ways to fail: a waypoint line before the header, an empty line before it, no content at
    // all, and a header without its line end. The reader does not search further down for a
    // header.
    for (const std::string& bytes :
         {"$GPWPT,A," + a + "*12\r\n$GPRT,1,200,0*12\r\n", std::string("\r\n$GPRT,1,200,0*12\r\n"),
          std::string(""), std::string("$GPRT,1,200,0*12")}) {
        Route route;
        route.append(Named(u"old", u"/old.pos"));
        route.name = u"before";
        EXPECT_FALSE(read(bytes, route)) << bytes;
        // The waypoints are dropped before the header is judged, but the name is set only once it
        // is accepted, so "before" stays.
        EXPECT_EQ(route.count(), 0) << "emptied all the same";
        EXPECT_EQ(route.name, u"before");
    }
    EXPECT_TRUE(missing.empty());
}

TEST_F(RouteFileTest, WaypointsTakeTheirPositionsFilesValues) {
    const std::string a = positions("A.pos", ThresholdLine);
    const std::string b = positions("B.pos", PlainLine);
    Route route;
    ASSERT_TRUE(
        read("$GPRT,0,1,0*12\r\n$GPWPT,A," + a + "*12\r\n$GPWPT,B," + b + "*12\r\n", route));
    ASSERT_EQ(route.count(), 2);
    const Waypoint& wa = *route.at(0);
    // Latitude is kept as the distance from the North Pole: 48° 19.104' N is 48.3184 degrees,
    // stored as 90 - 48.3184 = 41.6816.
    EXPECT_NEAR(wa.latitude, 90.0 - (48.0 + 19.104 / 60.0), 1e-9);
    // East is negative: 10° 27.162' E is stored as -10.4527.
    EXPECT_NEAR(wa.longitude, -(10.0 + 27.162 / 60.0), 1e-9);
    EXPECT_EQ(wa.altitude, 468);
    EXPECT_TRUE(wa.hasApproachCourse);
    EXPECT_EQ(wa.approachCourse, 258);
    const Waypoint& wb = *route.at(1);
    // South of the equator the value passes 90: 47° 15' S gives 90 + 47.25 = 137.25.
    EXPECT_NEAR(wb.latitude, 90.0 + 47.25, 1e-9);
    EXPECT_EQ(wb.altitude, 700);
    EXPECT_FALSE(wb.hasApproachCourse);
}

// Files that are no positions file make no waypoint, and a route naming one keeps it
// unreadable: never at the position the waypoint before it left in the navigation state.
TEST_F(RouteFileTest, AFileThatIsNoPositionsFileIsNoWaypoint) {
    // Built by length, since the content is mostly zero bytes and a plain literal would end at the
    // first of them.
    std::string track(32, '\0');  // two track records of zeros: no line at all
    track[0] = '\x40';
    const struct {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"a route file", "$GPRT,1,200,0*12\r\n"},
        {"a track", track},
        {"a receiver's sentence",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
        {"a positions line without its line feed",
         "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12"},
    };
    const std::string a = positions("A.pos", ThresholdLine);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string other = positions("other.pos", row.bytes);
        // Tried first on its own and then through a route, because the two callers treat a failure
        // differently: here there is no waypoint, there it is kept and marked.
        EXPECT_FALSE(MakeWaypoint(Wide(other), u"other"));
        // read() only adds to the list, so without this the paths of the rows before would be
        // compared too.
        missing.clear();
        Route route;
        // A comes first on purpose. Reading it leaves a real position in the navigation state,
        // which X would take over if the reader did not notice that X's file gave none.
        ASSERT_TRUE(read(
            "$GPRT,1,200,0*12\r\n$GPWPT,A," + a + "*12\r\n$GPWPT,X," + other + "*12\r\n", route));
        ASSERT_EQ(route.count(), 2);
        EXPECT_TRUE(route.at(0)->readable);
        const Waypoint& x = *route.at(1);
        EXPECT_FALSE(x.readable);
        EXPECT_EQ(x.title, u"X");
        EXPECT_EQ(x.path, Wide(other));
        // An unreadable waypoint keeps the zeros it was created with.
        EXPECT_EQ(x.latitude, 0.0) << "not A's position";
        EXPECT_EQ(x.altitude, 0);
        EXPECT_EQ(missing, Texts{Wide(other)});
    }
    // The route file naming itself.
    const std::string self = dir.file("self.wpt");
    WriteWholeFile(self,
                   "$GPRT,1,200,0*12\r\n$GPWPT,A," + a + "*12\r\n$GPWPT,self," + self + "*12\r\n");
    LineFile file;
    // Opened from disk this time, so the file is still open as a route when its own last line asks
    // for it as a positions file.
    ASSERT_EQ(platform::OpenLines(self, file), 0);
    Route route;
    ASSERT_TRUE(ReadRouteLines(file, u"self", route));
    ASSERT_EQ(route.count(), 2);
    EXPECT_FALSE(route.at(1)->readable);
}

TEST_F(RouteFileTest, OnlyRegularFilesMakeWaypointsAndNothingBlocks) {
    EXPECT_FALSE(MakeWaypoint(Wide(dir.file("missing.pos")), u"missing"));
    // A folder can be opened for reading on Linux, so success in opening is not enough to tell a
    // file from a folder.
    EXPECT_FALSE(MakeWaypoint(Wide(dir.path().string()), u"folder"));
    const std::string fifo = dir.file("pipe.pos");
    // Without a writer an ordinary open of this pipe would wait for ever; the test would then hang
    // rather than fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(MakeWaypoint(Wide(fifo), u"pipe")) << "a named pipe without writer";
    // It opens and reads without error but has no end and no line feed, so a reader looking for
    // either would not return.
    EXPECT_FALSE(MakeWaypoint(u"/dev/zero", u"zero")) << "a device that never ends";
    EXPECT_FALSE(MakeWaypoint(u"", u""));
}

TEST_F(RouteFileTest, LongTitlesAndPathsAndEightBitCharactersReadBackWhole) {
    // A folder chain making the path far longer than a 104-byte line, a 25-character title,
    // and a name with characters of the code page beyond ASCII.
    std::filesystem::path folder = dir.path();
    // Twelve folder names of 27 or 28 characters with their separators come to 338 characters,
    // which carries the path past the 300 required below.
    for (int i = 0; i < 12; ++i) folder /= "a-rather-long-folder-name-" + std::to_string(i);
    std::filesystem::create_directories(folder);
    const std::string deep = (folder / "Threshold.pos").string();
    WriteWholeFile(deep, ThresholdLine);
    const std::string umlaut = positions("Flugplatz Ö-Süd €.pos", PlainLine);
    ASSERT_GT(deep.size(), 300u);

    Route route;
    route.append(Named(u"Twenty-five characters ok", Wide(deep)));
    route.append(Named(u"Flugplatz \u00D6-S\u00FCd \u20AC", Wide(umlaut)));
    const RouteFileText text = RouteFileBytes({true, u"200", true}, route);
    ASSERT_EQ(text.fault, RouteTextFault::None);
    // In Windows-1252 Ö is D6, ü is FC and the euro sign is 80, one byte each. The literal is
    // split before the d, which would otherwise be read as part of the hex escape \xFC.
    EXPECT_NE(text.bytes.find("\xD6-S\xFC"
                              "d \x80"),
              std::string::npos)
        << "written in the 8-bit code page";
    const std::string file = dir.file("long.wpt");
    int error = 0;
    ASSERT_EQ(error = ReplaceFileAtomically(file, text.bytes), 0);

    Route back;
    LineFile lines;
    ASSERT_EQ(platform::OpenLines(file, lines), 0);
    ASSERT_TRUE(ReadRouteLines(lines, u"long", back));
    EXPECT_EQ(titles(back),
              (Texts{u"Twenty-five characters ok", u"Flugplatz \u00D6-S\u00FCd \u20AC"}));
    // Compared as UTF-16 text, so the path has been turned into the code page by the writer and
    // back again by the reader.
    EXPECT_EQ(back.at(0)->path, Wide(deep));
    EXPECT_EQ(back.at(1)->path, Wide(umlaut));
    EXPECT_EQ(back.at(0)->altitude, 468);
    EXPECT_EQ(back.at(1)->altitude, 700);
    EXPECT_TRUE(back.toNext && back.loop);
    EXPECT_EQ(back.toNextRadius, 200);
}

// Each row: a text and why it cannot go into a route file.
struct TextCase {
    std::u16string text;
    RouteTextFault fault;
};

class RouteTexts : public ::testing::TestWithParam<TextCase> {};

// CheckRouteText gives the reason and not just a yes or no, so a text refused on the wrong grounds
// fails here too.
TEST_P(RouteTexts, AreRefusedWhenTheyWouldNotReadBack) {
    EXPECT_EQ(CheckRouteText(GetParam().text), GetParam().fault) << ToUtf8(GetParam().text);
}

// The zero character needs the explicit length of 9, four letters, the zero and four more, since
// the text would otherwise end at "zero". An empty text passes here; refusing an empty radius is a
// check of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteTexts,
    ::testing::Values(TextCase{u"/home/pilot/Start.pos", RouteTextFault::None},
                      TextCase{u"", RouteTextFault::None},
                      TextCase{u"caf\u00E9 \u20AC \u0178 ? $", RouteTextFault::None},
                      TextCase{u"a,b", RouteTextFault::Separator},
                      TextCase{u"200*", RouteTextFault::Separator},
                      TextCase{u"two\nlines", RouteTextFault::LineEnd},
                      TextCase{u"cr\r", RouteTextFault::LineEnd},
                      TextCase{std::u16string(u"zero\0byte", 9), RouteTextFault::LineEnd},
                      TextCase{u"\u0141\u00F3d\u017A", RouteTextFault::NotInCodePage},
                      TextCase{u"\uFFFD", RouteTextFault::NotInCodePage},
                      TextCase{u"\U0001F6E9", RouteTextFault::NotInCodePage}));

// A radius is written as typed and read back as a number: only a text that reads back as the
// number it shows is taken. Each row: the text, and whether it is one.
TEST_F(RouteFileTest, OnlyAWholeNumberIsARadius) {
    // The limits are those of a 32-bit signed number, and one step beyond either is refused.
    // Leading zeros are allowed, but a plus sign, spaces and trailing letters are not.
    const struct {
        const char16_t* text;
        bool whole;
    } rows[] = {
        {u"200", true},
        {u"0", true},
        {u"-1", true},
        {u"007", true},
        {u"2147483647", true},
        {u"-2147483648", true},
        {u"2147483648", false},
        {u"-2147483649", false},
        {u"99999999999999999999", false},
        {u"abc", false},
        {u"1,5", false},
        {u"1.5", false},
        {u"", false},
        {u"-", false},
        {u" 5", false},
        {u"5 ", false},
        {u"+5", false},
        {u"35x", false},
        {u"\u0665", false},  // an Arabic-Indic five: a digit, but not one the reader knows
    };
    Route route;
    route.append(Named(u"A", u"/a.pos"));
    for (const auto& row : rows) {
        const std::string shown = ToUtf8(row.text);
        EXPECT_EQ(IsWholeNumberText(row.text), row.whole) << shown;
        const RouteFileText text = RouteFileBytes({true, row.text, false}, route);
        // The writer has to agree with IsWholeNumberText on each row, so the two can't drift
        // apart.
        EXPECT_EQ(text.fault, row.whole ? RouteTextFault::None : RouteTextFault::NotAWholeNumber)
            << shown;
        if (!row.whole)
            continue;
        // Whatever is taken reads back as the number it shows.
        Route back;
        ASSERT_TRUE(read(text.bytes, back)) << shown;
        // The comparison is by value and not by text: "007" reads back as 7.
        EXPECT_EQ(back.toNextRadius, std::stoi(shown)) << shown;
    }
}

TEST_F(RouteFileTest, TheWriterRefusesWhatWouldNotReadBackAndNamesTheCulprit) {
    Route route;
    route.append(Named(u"A", u"/a.pos"));
    route.append(Named(u"B", u"/b*.pos"));
    RouteFileText text = RouteFileBytes({true, u"200", false}, route);
    EXPECT_EQ(text.fault, RouteTextFault::Separator);
    // The pointer is to the route's own waypoint, not a copy, so a caller can name it in a
    // message. It holds only as long as the route keeps that waypoint.
    EXPECT_EQ(text.faulty, route.at(1));
    // A fault in the second waypoint leaves no bytes at all, not even the header and the first
    // line, so a partial route can't be written by mistake.
    EXPECT_TRUE(text.bytes.empty());

    // Mends the path, so that the radius is the one fault left for the next call to find.
    route.at(1)->path = u"/b.pos";
    text = RouteFileBytes({true, u"2,0", false}, route);
    EXPECT_EQ(text.fault, RouteTextFault::NotAWholeNumber);
    EXPECT_EQ(text.faulty, nullptr) << "the radius text";
    EXPECT_TRUE(text.bytes.empty());

    text = RouteFileBytes({true, std::u16string(RouteLineRoom, u'9'), false}, route);
    // As long as the whole line may be, and still reported as no number: that check comes before
    // any question of length.
    EXPECT_EQ(text.fault, RouteTextFault::NotAWholeNumber);

    // The longest waypoint line the reader takes, and one character more.
    const size_t longest = RouteLineRoom - (7 + 1 + 5 + 1);
    EXPECT_EQ(CheckWaypointTexts(u"t", std::u16string(longest - 1, u'p')), RouteTextFault::None);
    EXPECT_EQ(CheckWaypointTexts(u"t", std::u16string(longest, u'p')), RouteTextFault::TooLong);
    Route edge;
    // The slash counts as well, so this path again has longest - 1 characters.
    edge.append(Named(u"t", u"/" + std::u16string(longest - 2, u'p')));
    const RouteFileText edgeText = RouteFileBytes({false, u"0", false}, edge);
    ASSERT_EQ(edgeText.fault, RouteTextFault::None);
    // The line itself reads back (its positions file does not exist: kept unreadable).
    Route back;
    ASSERT_TRUE(read(edgeText.bytes, back));
    // The path comes back complete through `missing`, which shows that the reader's room matches
    // the writer's limit to the character.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], edge.at(0)->path);
}

TEST_F(RouteFileTest, ReplacingKeepsPermissionsFollowsLinksAndRefusesFolders) {
    const std::string file = dir.file("kept.wpt");
    WriteWholeFile(file, "old\r\n");
    // Set by hand to a mode that a new file would not get under the common umask of 022, which
    // gives 0644. The check below can then tell kept permissions from default ones.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    int error = 0;
    ASSERT_EQ(error = ReplaceFileAtomically(file, "new\r\n"), 0);
    EXPECT_EQ(ReadWholeFile(file), "new\r\n");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type, which st_mode holds in its upper bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A new file gets what any new file gets: 0666 less the umask.
    const mode_t mask = umask(027);
    const std::string fresh = dir.file("fresh.wpt");
    ASSERT_EQ(error = ReplaceFileAtomically(fresh, "fresh\r\n"), 0);
    umask(mask);
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Taken away again so that the count at the end covers only the file and the link.
    std::filesystem::remove(fresh);

    const std::string link = dir.file("link.wpt");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    // Renaming a new file onto the link's own path would replace the link. The link has to be
    // followed first, so that it survives and its target gets the new content.
    ASSERT_EQ(error = ReplaceFileAtomically(link, "through the link\r\n"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(file), "through the link\r\n");

    EXPECT_NE(error = ReplaceFileAtomically(dir.path().string(), "x"), 0);
    // The error number is passed through to the caller, which can tell a folder in the way from a
    // folder that does not exist.
    EXPECT_EQ(error, EISDIR);
    EXPECT_NE(error = ReplaceFileAtomically(dir.file("no-such-folder/a.wpt"), "x"), 0);
    EXPECT_EQ(error, ENOENT);
    // Nothing was left behind beside the files.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // kept.wpt and link.wpt. An unfinished file from one of the refused calls would make it three.
    EXPECT_EQ(entries, 2);
}

TEST_F(RouteFileTest, AFailedWriteLeavesTheFormerFileWhole) {
    const std::string file = dir.file("former.wpt");
    const std::string former = "$GPRT,1,200,0*12\r\n$GPWPT,A,/a.pos*12\r\n";
    WriteWholeFile(file, former);
    // A child whose files may not grow past 16 bytes: the write fails half-way, for root too.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of this signal ends the process. Ignored, it lets the write come back
        // with EFBIG, which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        int error = 0;
        // 200 bytes against a limit of 16, so the write can begin but not finish.
        error = ReplaceFileAtomically(file, std::string(200, 'x'));
        const bool ok = error == 0;
        // Leaves at once, without the exit handlers and buffered output copied from the parent.
        // Status 0 means that the replacement failed and did so with EFBIG.
        _exit(!ok && error == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a child that ended by itself from one killed by a signal, whose exit status would mean
    // nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed with EFBIG";
    // The new content goes to a file of its own and takes the former's place only when complete,
    // so the failure can't reach the old bytes.
    EXPECT_EQ(ReadWholeFile(file), former);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "the unfinished file was removed";
}
