// The calibration file: the writer's five lines, the reader taking them back (any order,
// neighbours, incomplete files), the file name rule, names that a line cannot carry, the
// atomic replacement, and the calibration from two reference points.

#include <filesystem>
#include <iterator>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/Sha256.h"
#include "map/CalibrationFile.h"
#include "platform/io/ReplaceFile.h"
#include "tests/support/TempDir.h"

namespace marvenna::map {
namespace {

// Fills in the size alone; edges, names and scales keep their defaults, so a test sees just what
// the reader or the calibration puts there.
SlotGeometry Image(int width, int height) {
    SlotGeometry s;
    s.width = width;
    s.height = height;
    return s;
}

// The slot goes both in and out: its width and height must be set before the call, since the
// reader works the degrees per pixel out from them, and fields whose lines are missing keep what
// the caller left there.
CalibrationRead ReadText(const std::string& text, SlotGeometry& slot) {
    LineFile file;
    file.openMemory(text.data(), text.size());
    return ReadCalibration(file, slot);
}

// The worked example: top-left at image pixel (100, 50), 50 N 10 E; bottom-right at
// (300, 250), 49 N 12 E, on an image of 400 x 300.
struct Example {
    // Latitude is held as colatitude, 90 minus the north latitude, and longitude with west
    // positive. So 50 N 10 E becomes 40 and -10, and colatitude grows downwards as image rows do.
    ReferencePoint topLeft{true, 100, 50, 40.0, -10.0};
    ReferencePoint bottomRight{true, 300, 250, 41.0, -12.0};
};

TEST(CalibrationFromPoints, WorkedExampleGivesTheEdgesAndTheFileBytes) {
    const Example e;
    ASSERT_TRUE(InCalibrationOrder(e.topLeft, e.bottomRight));
    SlotGeometry slot = Image(400, 300);
    CalibrateFromPoints(slot, e.topLeft, e.bottomRight);
    // The points lie 200 columns and 2 degrees apart, which gives 2 / 200 = 0.01; down the image
    // it is 1 degree over 200 rows, 0.005.
    EXPECT_DOUBLE_EQ(slot.degPerPixelX, 0.01);
    EXPECT_DOUBLE_EQ(slot.degPerPixelY, 0.005);
    // Each edge is carried on from a point to the image border: top 40 - 50 * 0.005 = 39.75,
    // bottom 41 + 50 * 0.005 = 41.25, left -10 + 100 * 0.01 = -9, right -12 - 100 * 0.01 = -13.
    EXPECT_DOUBLE_EQ(slot.top, 39.75);
    EXPECT_DOUBLE_EQ(slot.bottom, 41.25);
    EXPECT_DOUBLE_EQ(slot.left, -9.0);
    EXPECT_DOUBLE_EQ(slot.right, -13.0);

    const std::string text = CalibrationText("city.jpg", slot);
    // The file holds north and east positive degrees, so the writer turns the signs back: top 90 -
    // 39.75 = 50.25, left 9. Line order, five decimals and CR LF are all pinned here byte for
    // byte.
    EXPECT_EQ(text,
              "$GPMAP,city.jpg*\r\n$GPML,9.00000*\r\n$GPMR,13.00000*\r\n"
              "$GPMT,50.25000*\r\n$GPMB,48.75000*\r\n");

    // A fresh slot with the image size alone: the file carries no scale, so the 0.01 and 0.005
    // expected below must come from the edges read, 4 degrees over 400 columns and 1.5 over 300
    // rows.
    SlotGeometry back = Image(400, 300);
    const CalibrationRead read = ReadText(text, back);
    EXPECT_TRUE(read.complete());
    EXPECT_TRUE(read.name);
    EXPECT_EQ(back.name, u"city.jpg");
    EXPECT_NEAR(back.top, 39.75, 1e-12);
    EXPECT_NEAR(back.bottom, 41.25, 1e-12);
    EXPECT_NEAR(back.left, -9.0, 1e-12);
    EXPECT_NEAR(back.right, -13.0, 1e-12);
    EXPECT_NEAR(back.degPerPixelX, 0.01, 1e-12);
    EXPECT_NEAR(back.degPerPixelY, 0.005, 1e-12);
}

// Zero is the plainest check of the two conversions: 90 - 0 is exactly 90, and a negated zero
// still compares equal to 0. The other two edges are missing, yet the lines present are taken.
TEST(CalibrationReader, EquatorAndPrimeMeridianAreColatitude90AndWest0) {
    SlotGeometry slot = Image(200, 200);
    ReadText("$GPMT,0.00000*\r\n$GPML,0.00000*\r\n", slot);
    EXPECT_EQ(slot.top, 90.0);
    EXPECT_EQ(slot.left, 0.0);
}

TEST(CalibrationOrder, EachOfTheFourChecksRefuses) {
    const Example e;
    struct Case {
        const char* what;
        // Each case spoils one field of the sound point (300, 250, 41, -12). Colatitude 39 lies
        // north of 40, and -9 is 9 E, west of 10 E. The equal values show that the comparisons are
        // strict: a zero distance would leave no scale to work out.
        ReferencePoint bottomRight;
    } cases[] = {
        {"same row", {true, 300, 50, 41.0, -12.0}},
        {"same column", {true, 100, 250, 41.0, -12.0}},
        {"north of the top-left", {true, 300, 250, 39.0, -12.0}},
        {"west of the top-left", {true, 300, 250, 41.0, -9.0}},
        {"same latitude", {true, 300, 250, 40.0, -12.0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(InCalibrationOrder(e.topLeft, c.bottomRight)) << c.what;
    }
}

TEST(CalibrationReader, TakesLinesInAnyOrderWithNeighboursAndTheLastOfAKind) {
    SlotGeometry slot = Image(100, 100);
    const CalibrationRead read = ReadText(
        "$GPMB,48.00000*\r\n"
        "$GPMT,40.00000*\r\n"
        "$GPGGA,not,a,map,line*\r\n"
        "$GPMT,49.00000,north.jpg*\r\n"
        "$GPMR,11.00000,east.jpg*\r\n"
        "$GPML,10.00000*\r\n"
        "$GPMAP,here.jpg*\r\n",
        slot);
    EXPECT_TRUE(read.complete());
    // The later top line wins: 90 - 49 = 41, where the first one, 40 N, would have given 50. A
    // neighbour's name is the second field of an edge line.
    EXPECT_NEAR(slot.top, 41.0, 1e-12);
    EXPECT_NEAR(slot.bottom, 42.0, 1e-12);
    EXPECT_NEAR(slot.left, -10.0, 1e-12);
    EXPECT_NEAR(slot.right, -11.0, 1e-12);
    EXPECT_EQ(slot.edge(Edge::Top).neighbourName, u"north.jpg");
    EXPECT_EQ(slot.edge(Edge::Right).neighbourName, u"east.jpg");
    EXPECT_EQ(slot.edge(Edge::Left).neighbourName, u"");
    EXPECT_EQ(slot.name, u"here.jpg");
    EXPECT_NEAR(slot.degPerPixelX, 0.01, 1e-12);
    EXPECT_NEAR(slot.degPerPixelY, 0.01, 1e-12);
}

// Edges are stored as they are read, not held back until the file proves complete. Here left
// becomes -10 while right stays at the former -7.5, so a caller must look at complete() before
// using the slot as a calibration.
TEST(CalibrationReader, IncompleteFileKeepsTheFormerEdgesAndTheName) {
    SlotGeometry slot = Image(100, 100);
    slot.right = -7.5;
    slot.name = u"before";
    const CalibrationRead read =
        ReadText("$GPMT,49.00000*\r\n$GPMB,48.00000*\r\n$GPML,10.00000*\r\n", slot);
    EXPECT_FALSE(read.complete());
    EXPECT_FALSE(read.name);
    EXPECT_EQ(slot.right, -7.5);
    EXPECT_EQ(slot.name, u"before");
    EXPECT_NEAR(slot.left, -10.0, 1e-12);
}

TEST(CalibrationReader, EdgesThatAreNoNumbersOrHaveNoExtentAreNoCalibration) {
    // Each case: the four lines of a sound 1-degree map with one line replaced.
    const std::string sound[EdgeCount] = {"$GPMT,50.0*\r\n", "$GPMR,11.0*\r\n", "$GPMB,49.0*\r\n",
                                          "$GPML,10.0*\r\n"};
    struct Case {
        const char* what;
        Edge edge;
        const char* line;
        // False where the value itself is refused. The last two cases have good numbers that fail
        // only as a pair: right 10.0 equals left 10.0, so the width is zero, and complete() must
        // say no although all four edges were read.
        bool read;  // the edge counts as read (a number, in range)
    } cases[] = {
        {"NaN latitude", Edge::Top, "$GPMT,nan*\r\n", false},
        {"NaN longitude", Edge::Left, "$GPML,NAN*\r\n", false},
        {"infinite longitude", Edge::Right, "$GPMR,inf*\r\n", false},
        {"minus infinite latitude", Edge::Bottom, "$GPMB,-infinity*\r\n", false},
        {"overflowing number", Edge::Right, "$GPMR,1e309*\r\n", false},
        {"1e308 latitude", Edge::Top, "$GPMT,1e308*\r\n", false},
        {"1e308 longitude", Edge::Left, "$GPML,-1e308*\r\n", false},
        {"latitude beyond the pole", Edge::Top, "$GPMT,90.5*\r\n", false},
        {"longitude beyond a turn", Edge::Left, "$GPML,-360.5*\r\n", false},
        {"no width", Edge::Right, "$GPMR,10.0*\r\n", true},
        {"no height", Edge::Bottom, "$GPMB,50.0*\r\n", true},
    };
    for (const Case& c : cases) {
        std::string text;
        // The sound lines are indexed by the Edge value, so they must stand in the enum's order;
        // otherwise a case would drop one edge's line and give another edge twice.
        for (int e = 0; e < EdgeCount; ++e)
            text += e == static_cast<int>(c.edge) ? c.line : sound[e];
        SlotGeometry slot = Image(100, 100);
        // None of the sound lines converts to 7 (they give 40, -11, 41 and -10), so a 7 found
        // afterwards proves that the refused line wrote nothing.
        slot.top = slot.bottom = slot.left = slot.right = 7.0;  // the former values
        const CalibrationRead read = ReadText(text, slot);
        EXPECT_FALSE(read.complete()) << c.what;
        EXPECT_EQ(read.edge[static_cast<int>(c.edge)], c.read) << c.what;
        if (!c.read) {
            const double kept = c.edge == Edge::Top      ? slot.top
                                : c.edge == Edge::Bottom ? slot.bottom
                                : c.edge == Edge::Left   ? slot.left
                                                         : slot.right;
            EXPECT_EQ(kept, 7.0) << c.what << ": the former value stays";
        }
    }
    // The limits themselves are places: the whole globe, and across the date line.
    for (const char* text : {"$GPMT,90*\r\n$GPMB,-90*\r\n$GPML,-180*\r\n$GPMR,180*\r\n",
                             "$GPMT,1*\r\n$GPMB,0*\r\n$GPML,170*\r\n$GPMR,360*\r\n"}) {
        // The limits are inclusive: 90 and 360 pass where 90.5 and -360.5 were refused above. In
        // the second text left is -170 and right -360, an extent of 190 degrees, which is why
        // longitudes past 180 must be let through.
        SlotGeometry slot = Image(100, 100);
        EXPECT_TRUE(ReadText(text, slot).complete()) << text;
    }
}

TEST(CalibrationReader, LongLineIsSkippedWholeAndAnUnendedLastLineIsNotRead) {
    SlotGeometry slot = Image(100, 100);
    const std::string longName(300, 'x');
    // The first line is too long for the line reader. It must be dropped up to its end, with no
    // remainder taken for a line of its own, so that the top line after it is still read.
    const CalibrationRead read =
        ReadText("$GPMAP," + longName + "*\r\n$GPMT,49.00000*\r\n$GPMB,48.00000*", slot);
    EXPECT_FALSE(read.name);
    EXPECT_TRUE(read.edge[static_cast<int>(Edge::Top)]);
    // The bottom line has its star but no line end, and does not count. A file cut off in
    // mid-write could otherwise pass a shortened number as an edge.
    EXPECT_FALSE(read.edge[static_cast<int>(Edge::Bottom)]);
}

TEST(CalibrationWriter, NamesTheLineCannotCarryAreMadeToReadBack) {
    // A sound map one degree each way, so complete() can fail below only through what the name
    // does to the text.
    SlotGeometry slot = Image(10, 10);
    slot.top = 40;
    slot.bottom = 41;
    slot.left = -10;
    slot.right = -11;
    struct Case {
        // Comma and star have a meaning in the line, and CR and LF end it, so each becomes one
        // underscore; that is why the CR LF pair reads back as two. A name over
        // CalibrationNameRoom is cut to that length, and the edge lines after it must still be
        // read.
        std::string name;
        std::u16string readBack;
    } cases[] = {
        {"a name of more than twenty-nine characters.jpg",
         u"a name of more than twenty-nine characters.jpg"},
        {"odd,name*with\r\nstops.jpg", u"odd_name_with__stops.jpg"},
        {std::string(400, 'n'), std::u16string(CalibrationNameRoom, u'n')},
    };
    for (const Case& c : cases) {
        const std::string text = CalibrationText(c.name, slot);
        SlotGeometry back = Image(10, 10);
        const CalibrationRead read = ReadText(text, back);
        EXPECT_TRUE(read.name) << c.name;
        EXPECT_TRUE(read.complete()) << c.name;
        EXPECT_EQ(back.name, c.readBack) << c.name;
    }
}

// One bad edge empties the whole text, not just its own line, so a caller must take an empty
// result as a refusal and not write it over a file. 1e300 is finite, but written out with its
// decimals it takes more than 300 digits.
TEST(CalibrationWriter, EdgeThatIsNoNumberWritesNothing) {
    SlotGeometry slot = Image(10, 10);
    slot.left = std::numeric_limits<double>::infinity();
    EXPECT_EQ(CalibrationText("m", slot), "");
    slot.left = 1e300;  // a line far beyond the reader's room
    EXPECT_EQ(CalibrationText("m", slot), "");
}

// The dot is looked for after the last slash: in /maps.old/scan the folder's dot does not count
// and .cal is added. A dot at the very end is replaced too, so "city." does not become
// "city..cal".
TEST(CalibrationFileName, EverythingAfterTheLastDotOfTheFileName) {
    struct Case {
        const char* image;
        const char* calibration;
    } cases[] = {
        {"/maps/city.jpeg", "/maps/city.cal"},
        {"/maps/city.v2.bmp", "/maps/city.v2.cal"},
        {"/maps/city.", "/maps/city.cal"},
        {"/maps.old/scan", "/maps.old/scan.cal"},
        {"scan", "scan.cal"},
        {"/maps/.gif", "/maps/.cal"},
    };
    for (const Case& c : cases) EXPECT_EQ(CalibrationFileName(c.image), c.calibration) << c.image;
}

// The two values come in as arguments, so no case depends on the environment of the test run.
// Unset, empty and relative values of the first all fall back to home; when home is missing or
// relative too, the empty result means there is no folder. A trailing slash must not be doubled.
TEST(UserCalibration, FolderFollowsXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/u", "/data/marvenna/calibrations"},
        {"/data/", "/home/u", "/data/marvenna/calibrations"},
        {nullptr, "/home/u", "/home/u/.local/share/marvenna/calibrations"},
        {"", "/home/u", "/home/u/.local/share/marvenna/calibrations"},
        {"rel/data", "/home/u", "/home/u/.local/share/marvenna/calibrations"},  // not absolute
        {nullptr, "/", "/.local/share/marvenna/calibrations"},
        {nullptr, nullptr, ""},
        {nullptr, "home", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserCalibrationFolder(c.xdg, c.home), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

// Whatever the image's path, its file stays right inside the folder, within the 255 bytes
// of a file name, and images of one name in different folders get different files.
TEST(UserCalibration, FileNamesStayInTheFolderAndTellFoldersApart) {
    const std::string folder = "/home/u/.local/share/marvenna/calibrations";
    // The paths are picked to strain the name: one folder apart, letter case apart, leading dots,
    // a name already 255 bytes long, bytes that are not valid UTF-8 beside a valid two-byte
    // letter, and a line break.
    const std::string paths[] = {
        "/media/card/maps/plan.jpg",
        "/media/card/old/plan.jpg",
        "/media/card/maps/plan.JPG",
        "/media/card/maps/..jpg",
        "/media/card/maps/.hidden.jpg",
        "/media/card/maps/" + std::string(255, 'n'),
        "/media/card/maps/" + std::string(40, 'x') + std::string(20, '\xE4') + "\xC3\xA4.jpg",
        "/media/card/maps/line\nbreak.jpg",
        "/plan.jpg",
    };
    std::set<std::string> names;
    for (const std::string& path : paths) {
        const std::string file = UserCalibrationFileName(folder, path);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        ASSERT_EQ(file.rfind(folder + "/", 0), 0u) << path;
        const std::string name = file.substr(folder.size() + 1);
        EXPECT_EQ(name.find('/'), std::string::npos) << path;
        EXPECT_NE(name[0], '.') << path;
        // The dash, the 64 hex digits and .cal take 69 bytes, which leaves 186 for the image's own
        // name; the 255-byte one has to be shortened.
        EXPECT_LE(name.size(), 255u) << path;
        EXPECT_TRUE(name.ends_with(".cal")) << path;
        for (char c : name) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << path;
        // The name must depend on nothing but folder and path, or a calibration saved once would
        // not be found again.
        EXPECT_EQ(UserCalibrationFileName(folder, path), file) << "the same for the same image";
        names.insert(name);
    }
    // A set drops duplicates, so equal sizes mean that no two paths share a file, the three
    // plan.jpg among them.
    EXPECT_EQ(names.size(), std::size(paths));
    // The hash covers the whole path, not the file name, and that keeps the folders apart.
    // Changing this form would orphan the files users already have.
    EXPECT_EQ(UserCalibrationFileName(folder, "/media/card/maps/plan.jpg"),
              folder + "/plan.jpg-" + Sha256Hex("/media/card/maps/plan.jpg") + ".cal");
}

TEST(UserCalibration, CanonicalPathTakesOutDotsAndLinks) {
    test::TempDir dir;
    // The temporary folder may itself be reached through a link, so the root is resolved first;
    // the expected paths would not match otherwise.
    const std::string root = std::filesystem::canonical(dir.path()).string();
    std::filesystem::create_directory(root + "/maps");
    std::filesystem::create_directory_symlink(root + "/maps", root + "/link");
    // Neither x nor plan.jpg exists here: missing parts must be resolved by their text instead of
    // failing. Two spellings of one image then give one path, and so one hashed file name.
    EXPECT_EQ(CanonicalImagePath(root + "/maps/./x/../plan.jpg"), root + "/maps/plan.jpg");
    EXPECT_EQ(CanonicalImagePath(root + "/link/plan.jpg"), root + "/maps/plan.jpg");
    EXPECT_EQ(CanonicalImagePath(root + "/gone/../maps/plan.jpg"), root + "/maps/plan.jpg");
    EXPECT_EQ(CanonicalImagePath("plan.jpg"),
              (std::filesystem::canonical(".") / "plan.jpg").string());
}

TEST(CalibrationFile, ReplacesAtomicallyAndAFailedWriteLeavesTheFormerFile) {
    test::TempDir dir;
    const std::string path = dir.file("city.cal");
    test::WriteWholeFile(path, "former");
    ASSERT_EQ(ReplaceFileAtomically(path, "new lines\r\n"), 0);
    EXPECT_EQ(test::ReadWholeFile(path), "new lines\r\n");

    // A folder standing where the file should go: the rename fails, nothing is left behind.
    const std::string folder = dir.file("taken.cal");
    // A rename cannot put a plain file over a folder, so this fails at the last step, after the
    // new content was written. The file inside shows that the folder was not cleared to make room.
    std::filesystem::create_directory(folder);
    test::WriteWholeFile(folder + "/inside", "kept");
    EXPECT_NE(ReplaceFileAtomically(folder, "x"), 0);
    EXPECT_EQ(test::ReadWholeFile(folder + "/inside"), "kept");
    // Here the parent folder is missing, so the write fails at its start; the parent must not be
    // created either, or the count below would be 3.
    EXPECT_NE(ReplaceFileAtomically(dir.file("missing/city.cal"), "x"), 0);
    int entries = 0;
    // Counts everything in the folder, so a temporary file left behind by one of the failed writes
    // would show up.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2);  // city.cal and the folder
}

TEST(PixelUnderCentre, ColumnAndRowOfTheCentreInIntegerArithmetic) {
    SlotGeometry slot = Image(400, 300);
    ViewAll(slot);
    int column = -1, row = -1;
    ASSERT_TRUE(PixelUnderCentre(slot, column, row));
    EXPECT_EQ(column, 200);
    EXPECT_EQ(row, 150);

    // A source and drawn rectangle that do not divide evenly, with the drawn one starting left of
    // the area, to show the rounding and the offset.
    slot.srcRect = {10, 20, 7, 5};
    slot.dstRect = {-3, 4, 9, 11};
    ASSERT_TRUE(PixelUnderCentre(slot, column, row));
    // The centre is 120, so it lies 120 + 3 = 123 from the drawn left edge: 123 * 7 / 9 = 95,
    // column 105. The product must come before the division, as 7 / 9 alone is 0. The row is 20 +
    // 580 / 11 = 72.
    EXPECT_EQ(column, 10 + 123 * 7 / 9);
    EXPECT_EQ(row, 20 + 116 * 5 / 11);
}

TEST(PixelUnderCentre, DrawnRectangleWithoutWidthOrHeightSetsNothing) {
    SlotGeometry slot = Image(400, 300);
    slot.srcRect = {0, 0, 400, 300};
    // Either zero would be a divisor. Both must be checked before anything is stored: with the
    // height alone at zero the column could still be worked out, yet it has to stay 7.
    for (const PixelBox dst : {PixelBox{0, 0, 0, 240}, PixelBox{0, 0, 240, 0}}) {
        slot.dstRect = dst;
        int column = 7, row = 8;
        EXPECT_FALSE(PixelUnderCentre(slot, column, row));
        EXPECT_EQ(column, 7);
        EXPECT_EQ(row, 8);
    }
}

}  // namespace
}  // namespace marvenna::map
