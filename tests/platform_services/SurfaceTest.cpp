/*
 * Checks, pixel by pixel, what drawing on a small in-memory surface sets and what it leaves alone.
 * A test picks a pen or brush in a colour of its own, draws, then reads back the pixels of that
 * colour and compares them with a list worked out by hand. This rests on a new surface being
 * black, so anything still black was not drawn on. Copies and stretches are read as rows of red
 * values instead, and random stretches are compared with a slow model built from pixel() and
 * setPixel(). That model depends on outside reads and writes being harmless and on copy() working,
 * which have tests of their own.
 */
#include "platform/drawing/Surface.h"

#include "PixelSet.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace marvenna::platform {
namespace {

// Black doubles as the mark of an untouched pixel, because a new surface is black. Pen, brush and
// other test colours must differ from it and from one another, or outline, fill and background
// could not be told apart.
constexpr ColourRef Black = MakeColour(0, 0, 0);
constexpr ColourRef PenColour = MakeColour(255, 0, 0);
constexpr ColourRef BrushColour = MakeColour(0, 0, 255);
constexpr ColourRef Other = MakeColour(10, 200, 30);

struct LineCase {
    const char* legend;
    Point from;
    Point to;
    int width;
    std::vector<Point> pixels;  // every pixel the line sets, nothing else
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. A failing case is then reported by its legend instead of by a dump of the struct's
// bytes.
void PrintTo(const LineCase& row, std::ostream* out) { *out << row.legend; }

class SurfaceLineTest : public ::testing::TestWithParam<LineCase> {};

// The pen must be selected and the start set with moveTo() before lineTo() draws. The position
// afterwards is the end point as given, even though that pixel is not drawn and even where it lies
// far outside the surface.
TEST_P(SurfaceLineTest, SetsExactlyTheRulePixels) {
    const LineCase& c = GetParam();
    Surface surface(12, 12);
    surface.selectPen(Pen {PenColour, c.width});
    surface.moveTo(c.from.x, c.from.y);
    surface.lineTo(c.to.x, c.to.y);
    // The cases list their pixels in drawing order, for instance right to left for a reversed
    // line, so they are sorted before the comparison.
    EXPECT_EQ(PixelsOf(surface, PenColour), Sorted(c.pixels));
    EXPECT_EQ(surface.currentPosition(), c.to);
}

// Block takes both corners as inclusive, so a line from (0,0) to (5,0) is Block(0,0,4,0). In the
// shallow line to (4,2), x = 1 gives y = 0.5 and x = 3 gives 1.5, which become 1 and 2 in either
// direction. The steep line does the same with x: at y = 2 it is 1.5 and becomes 2. Test names use
// the index because the legends contain spaces and punctuation, which GoogleTest does not accept
// in names.
INSTANTIATE_TEST_SUITE_P(
    Rules, SurfaceLineTest,
    ::testing::Values(
        LineCase {"horizontal: end pixel (5,0) not drawn", {0, 0}, {5, 0}, 1, Block(0, 0, 4, 0)},
        LineCase {"leftwards: start drawn, end (0,0) not", {5, 0}, {0, 0}, 1, Block(1, 0, 5, 0)},
        LineCase {"vertical", {0, 0}, {0, 3}, 1, Block(0, 0, 0, 2)},
        LineCase {"diagonal", {0, 0}, {3, 3}, 1, {{0, 0}, {1, 1}, {2, 2}}},
        LineCase {"shallow: halves round down the screen", {0, 0}, {4, 2}, 1,
                  {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        LineCase {"shallow reversed: halves still round towards larger y", {4, 2}, {0, 0}, 1,
                  {{4, 2}, {3, 2}, {2, 1}, {1, 1}}},
        LineCase {"steep", {1, 0}, {2, 4}, 1, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
        LineCase {"zero length draws nothing", {2, 2}, {2, 2}, 1, {}},
        LineCase {"width 0 draws like width 1", {0, 1}, {3, 1}, 0, Block(0, 1, 2, 1)},
        LineCase {"width 2 adds right and below", {2, 5}, {4, 5}, 2, Block(2, 5, 4, 6)},
        LineCase {"width 3 adds one pixel all round", {2, 5}, {5, 5}, 3, Block(1, 4, 5, 6)},
        LineCase {"far outside on both ends: clipped to the surface", {-1000000000, 3},
                  {1000000000, 3}, 1, Block(0, 3, 11, 3)},
        LineCase {"leaving the surface", {9, 9}, {20, 9}, 1, Block(9, 9, 11, 9)},
        LineCase {"entirely outside", {-5, -1}, {20, -1}, 1, {}}),
    [](const ::testing::TestParamInfo<LineCase>& row) { return "Case" + std::to_string(row.index); });

// A line leaves out its end pixel, and the next one starts by drawing it. The last line back to
// (1,1) leaves out a pixel that the first one drew, so the ring has no gap.
TEST(SurfaceLines, ClosedPathDrawsEveryCornerOnce) {
    Surface surface(8, 8);
    surface.selectPen(Pen {PenColour, 1});
    // moveTo() returns the position it replaces, which is (0,0) on a new surface.
    EXPECT_EQ(surface.moveTo(1, 1), (Point {0, 0}));
    surface.lineTo(4, 1);
    surface.lineTo(4, 4);
    surface.lineTo(1, 4);
    surface.lineTo(1, 1);
    std::vector<Point> ring;
    for (const Point& p : Block(1, 1, 4, 4)) {
        // Keeps the border of the 4 x 4 block: 16 pixels less the inner 4 gives 12.
        if (p.x == 1 || p.x == 4 || p.y == 1 || p.y == 4) ring.push_back(p);
    }
    EXPECT_EQ(PixelsOf(surface, PenColour), Sorted(ring));
}

// A rectangle is left, top, right, bottom: {2, 3, 5, 4} covers columns 2 to 4 of row 3. An
// inverted one draws nothing; it is not turned round, as ellipse() does with its box.
TEST(SurfaceFill, RectangleIsRightAndBottomExclusive) {
    struct Case {
        const char* legend;
        Rect rect;
        std::vector<Point> pixels;
    };
    const std::vector<Case> cases = {
        {"one row", {2, 3, 5, 4}, Block(2, 3, 4, 3)},
        {"empty width", {5, 5, 5, 9}, {}},
        {"inverted", {6, 6, 2, 2}, {}},
        {"clipped at the edges", {-3, -3, 2, 1}, Block(0, 0, 1, 0)},
        {"larger than the surface", {-100, -100, 100, 100}, Block(0, 0, 7, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Surface surface(8, 8);
        surface.fillRect(c.rect, Brush {BrushColour});
        EXPECT_EQ(PixelsOf(surface, BrushColour), Sorted(c.pixels));
        // fillRect() paints with the brush it is handed and must not select it. White is the brush
        // a new surface starts with.
        EXPECT_EQ(surface.brush().colour, MakeColour(255, 255, 255)) << "selected brush kept";
    }
}

// Four corners are enough: polygon() draws the side from the last corner back to the first itself.
// The outline covers columns and rows 2 and 8, and being drawn over the fill it takes row 2 and
// column 2 from it, which leaves 3 to 7 for the brush.
TEST(SurfacePolygon, SquareFillsInsideAndPenDrawsAllFourSides) {
    Surface surface(12, 12);
    surface.selectPen(Pen {PenColour, 1});
    surface.selectBrush(Brush {BrushColour});
    const Point square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    surface.polygon(square);
    std::vector<Point> outline;
    for (const Point& p : Block(2, 2, 8, 8)) {
        if (p.x == 2 || p.x == 8 || p.y == 2 || p.y == 8) outline.push_back(p);
    }
    EXPECT_EQ(PixelsOf(surface, PenColour), Sorted(outline));
    EXPECT_EQ(PixelsOf(surface, BrushColour), Block(3, 3, 7, 7));
}

// The fill alone, seen where the outline is drawn in the brush's colour: pixels whose centre
// lies inside the triangle (0,0) (10,0) (0,10), i.e. x + y + 1 < 10, plus the outline.
TEST(SurfacePolygon, TriangleFillsPixelsWhoseCentreIsInside) {
    Surface surface(12, 12);
    surface.selectPen(Pen {Other, 1});
    surface.selectBrush(Brush {BrushColour});
    const Point triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    surface.polygon(triangle);
    std::vector<Point> inside;
    for (const Point& p : Block(0, 0, 11, 11)) {
        // The centre of pixel (x, y) is (x + 0.5, y + 0.5), hence the 1 in the sum. The comparison
        // is strict: pixels with x + y = 9 have their centre exactly on the slanted edge and are
        // not filled. Skipping the outline's colour drops row 0 and column 0, where the pen covers
        // the fill.
        if (p.x + p.y + 1 < 10 && surface.pixel(p.x, p.y) != Other) inside.push_back(p);
    }
    EXPECT_EQ(PixelsOf(surface, BrushColour), inside);
    EXPECT_EQ(surface.pixel(4, 4), BrushColour);
    EXPECT_EQ(surface.pixel(6, 5), Black) << "centre (6.5, 5.5) lies outside";
}

// The corners are listed so that the sides cross. The fill goes by the even-odd rule: a point in
// the middle is enclosed twice and stays empty, while the spikes are enclosed once and are filled.
// A non-zero winding rule would fill the middle too.
TEST(SurfacePolygon, SelfCrossingStarLeavesCentreEmpty) {
    Surface surface(21, 21);
    surface.selectPen(Pen {PenColour, 1});
    surface.selectBrush(Brush {BrushColour});
    const Point star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    surface.polygon(star);
    EXPECT_EQ(surface.pixel(10, 11), Black) << "inner pentagon is covered twice: outside";
    EXPECT_EQ(surface.pixel(10, 4), BrushColour) << "top spike";
    EXPECT_EQ(surface.pixel(3, 8), BrushColour) << "left spike";
}

// Each coordinate fits a 32-bit int, but the difference between two corners is 4000000000, above
// the maximum of 2147483647, so edge arithmetic needs a wider type. The outline lies wholly off
// the surface, so the brush covers all 100 pixels.
TEST(SurfacePolygon, FarCornersAreClippedNotOverflowed) {
    Surface surface(10, 10);
    surface.selectPen(Pen {PenColour, 1});
    surface.selectBrush(Brush {BrushColour});
    const Point huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000},
                          {2000000000, 2000000000}, {-2000000000, 2000000000}};
    surface.polygon(huge);
    EXPECT_EQ(PixelsOf(surface, BrushColour), Block(0, 0, 9, 9));
}

// The box {0, 0, 10, 10} spans columns and rows 0 to 9. One loop variable serves as row for column
// 10 and as column for row 10.
TEST(SurfaceEllipse, BoxRightAndBottomAreExclusive) {
    Surface surface(12, 12);
    surface.selectPen(Pen {PenColour, 1});
    surface.selectBrush(Brush {BrushColour});
    surface.ellipse(Rect {0, 0, 10, 10});
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(surface.pixel(10, y), Black) << "column 10, row " << y;
        EXPECT_EQ(surface.pixel(y, 10), Black) << "row 10, column " << y;
    }
    EXPECT_EQ(surface.pixel(9, 4), PenColour);
    EXPECT_EQ(surface.pixel(9, 5), PenColour);
    EXPECT_EQ(surface.pixel(0, 4), PenColour);
    EXPECT_EQ(surface.pixel(4, 0), PenColour);
    EXPECT_EQ(surface.pixel(4, 9), PenColour);
    EXPECT_EQ(surface.pixel(0, 0), Black);
    EXPECT_EQ(surface.pixel(4, 4), BrushColour);
    EXPECT_EQ(surface.pixel(5, 5), BrushColour);
    // Symmetric about the box's centre (4.5, 4.5).
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // With ten columns numbered 0 to 9, the mirror image of x is 9 - x; a mirror at 10 - x
            // would be one pixel off.
            EXPECT_EQ(surface.pixel(x, y), surface.pixel(9 - x, y)) << x << "," << y;
            EXPECT_EQ(surface.pixel(x, y), surface.pixel(x, 9 - y)) << x << "," << y;
        }
    }
}

// The two loops together fix the ring's shape: the first shows that no fill pixel touches the
// background, so the ring has no gap, and the second that no pen pixel is buried, so it is no
// thicker than needed. The box covers columns 3 to 26 and rows 5 to 20 of a 30 x 30 surface, so
// every neighbour read is on the surface and cannot come back as InvalidColour, which would pass
// for "not black".
TEST(SurfaceEllipse, OutlineIsOneClosedRingAroundTheFill) {
    Surface surface(30, 30);
    surface.selectPen(Pen {PenColour, 1});
    surface.selectBrush(Brush {BrushColour});
    surface.ellipse(Rect {3, 5, 27, 21});
    // Every brush pixel has shape pixels on all four sides; every shape pixel on the border
    // of the shape is a pen pixel.
    for (const Point& p : PixelsOf(surface, BrushColour)) {
        for (const Point d : {Point {1, 0}, Point {-1, 0}, Point {0, 1}, Point {0, -1}}) {
            EXPECT_NE(surface.pixel(p.x + d.x, p.y + d.y), Black) << p.x << "," << p.y;
        }
    }
    for (const Point& p : PixelsOf(surface, PenColour)) {
        bool touchesOutside = false;
        for (const Point d : {Point {1, 0}, Point {-1, 0}, Point {0, 1}, Point {0, -1}}) {
            // Only the four direct neighbours count. A pen pixel that met the outside just at a
            // corner would fail here.
            touchesOutside = touchesOutside || surface.pixel(p.x + d.x, p.y + d.y) == Black;
        }
        EXPECT_TRUE(touchesOutside) << p.x << "," << p.y;
    }
    EXPECT_EQ(surface.pixel(3, 12), PenColour);
    EXPECT_EQ(surface.pixel(26, 12), PenColour);
    EXPECT_EQ(surface.pixel(15, 5), PenColour);
    EXPECT_EQ(surface.pixel(15, 20), PenColour);
    EXPECT_EQ(surface.pixel(15, 21), Black);
}

// An inverted box is put in order first, so {3, 3, 0, 0} gives the same ring as {0, 0, 3, 3}. An
// empty width draws neither pen nor brush. In the 2 x 2 box every pixel borders on the outside, so
// nothing is left for the brush.
TEST(SurfaceEllipse, SmallAndDegenerateBoxes) {
    struct Case {
        const char* legend;
        Rect box;
        int penWidth;
        std::vector<Point> pen;
        std::vector<Point> brush;
    };
    const std::vector<Case> cases = {
        {"one pixel", {3, 3, 4, 4}, 1, {{3, 3}}, {}},
        {"empty width", {2, 2, 2, 8}, 1, {}, {}},
        {"two by two: all outline", {1, 1, 3, 3}, 1, Block(1, 1, 2, 2), {}},
        // Corner centres (0.5, 0.5) lie at 0.94 of the radius 1.5 from the centre: inside.
        {"three by three: a ring around one brush pixel", {0, 0, 3, 3}, 1,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}, {{1, 1}}},
        {"inverted box draws as the normal one", {3, 3, 0, 0}, 1,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}, {{1, 1}}},
        // Corner centres of a 4 x 4 box lie at 1.06 of the radius 2: outside.
        {"wide pen fills a small circle wholly", {0, 0, 4, 4}, 3,
         {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
          {1, 3}, {2, 3}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Surface surface(10, 10);
        surface.selectPen(Pen {PenColour, c.penWidth});
        surface.selectBrush(Brush {BrushColour});
        surface.ellipse(c.box);
        EXPECT_EQ(PixelsOf(surface, PenColour), Sorted(c.pen));
        EXPECT_EQ(PixelsOf(surface, BrushColour), Sorted(c.brush));
    }
}

// A wide line spreads to both sides of its path, but a wide ellipse outline grows inwards only:
// column 20 must stay black, and the fill starts at column 3.
TEST(SurfaceEllipse, WidePenLiesInsideTheBox) {
    Surface surface(24, 24);
    surface.selectPen(Pen {PenColour, 3});
    surface.selectBrush(Brush {BrushColour});
    surface.ellipse(Rect {0, 0, 20, 20});
    // Centre row 9: three outline pixels at each end, inside the box 0..19.
    for (int x : {0, 1, 2, 17, 18, 19}) EXPECT_EQ(surface.pixel(x, 9), PenColour) << x;
    EXPECT_EQ(surface.pixel(3, 9), BrushColour);
    EXPECT_EQ(surface.pixel(16, 9), BrushColour);
    EXPECT_EQ(surface.pixel(20, 9), Black);
}

// ColourRef and Qt's QRgb hold red and blue at opposite ends: red is the low byte here, but bits
// 16 to 23 in QRgb. Three different channel values make a swap show up.
TEST(SurfacePixels, ColourReferencesKeepRedInTheLowByte) {
    Surface surface(4, 4);
    surface.setPixel(1, 2, MakeColour(1, 2, 3));
    EXPECT_EQ(surface.pixel(1, 2), MakeColour(1, 2, 3));
    EXPECT_EQ(surface.image().pixel(1, 2), qRgb(1, 2, 3));
    surface.fillRect(Rect {0, 0, 1, 1}, Brush {0x0000FF});
    EXPECT_EQ(surface.image().pixel(0, 0), qRgb(255, 0, 0)) << "0x0000FF is red";
    EXPECT_EQ(surface.image().format(), QImage::Format_RGB32);
}

TEST(SurfacePixels, OutsideReadsInvalidAndWritesNothing) {
    Surface surface(4, 4);
    // One point just past each edge. On rows of four pixels, an unchecked write to (4,0) would
    // land on (0,1), which the search for Other below would find.
    for (const Point p : {Point {-1, 0}, Point {0, -1}, Point {4, 0}, Point {0, 4}}) {
        EXPECT_EQ(surface.pixel(p.x, p.y), InvalidColour);
        surface.setPixel(p.x, p.y, Other);
    }
    EXPECT_TRUE(PixelsOf(surface, Other).empty());
    EXPECT_EQ(PixelsOf(surface, Black).size(), 16u) << "a new surface is black";
}

// The first call of each kind also pins down what a new surface starts with: a pen of width 1, a
// white brush, the font "System", black text on a white background, and opaque mode.
TEST(SurfaceSelect, EachSelectionReturnsThePreviousObject) {
    Surface surface(2, 2);
    EXPECT_EQ(surface.selectPen(Pen {PenColour, 2}).width, 1);
    const Pen previousPen = surface.selectPen(Pen {Other, 3});
    EXPECT_EQ(previousPen.colour, PenColour);
    EXPECT_EQ(previousPen.width, 2);
    EXPECT_EQ(surface.selectBrush(Brush {BrushColour}).colour, MakeColour(255, 255, 255));
    EXPECT_EQ(surface.selectBrush(Brush {Other}).colour, BrushColour);
    const Font previousFont = surface.selectFont(Font {"Tahoma", 18, true});
    EXPECT_STREQ(previousFont.face, "System");
    EXPECT_EQ(surface.selectFont(Font {}).pixelHeight, 18);
    EXPECT_EQ(surface.setTextColour(Other), Black);
    EXPECT_EQ(surface.setTextColour(Black), Other);
    EXPECT_EQ(surface.setTextBackground(Other), MakeColour(255, 255, 255));
    EXPECT_EQ(surface.setBackgroundMode(BackgroundMode::Transparent), BackgroundMode::Opaque);
}

// Source: one row 1 2 3 4 5 (red values), or 2 x 2 blocks for the stretches.
Surface Row(std::initializer_list<uint8_t> reds) {
    Surface s(static_cast<int>(reds.size()), 1);
    int x = 0;
    for (uint8_t r : reds) s.setPixel(x++, 0, MakeColour(r, 0, 0));
    return s;
}

// A pixel that was never drawn on reads as 0, so the expected rows can show untouched places as
// zeros.
std::vector<int> RedsOf(const Surface& s, int y = 0) {
    std::vector<int> reds;
    for (int x = 0; x < s.width(); ++x) reds.push_back(RedOf(s.pixel(x, y)));
    return reds;
}

// Clipping one side must shift the other by the same amount. With dstX = -2, source columns 0 and
// 1 fall off the left edge, so columns 2 and 3 arrive at 0 and 1, giving 3 4 0 0 0.
TEST(SurfaceCopy, CopiesClippedOnBothSides) {
    struct Case {
        const char* legend;
        int dstX, width, srcX;
        std::vector<int> result;  // destination row of 5, started as zeros
    };
    const std::vector<Case> cases = {
        {"plain", 1, 3, 0, {0, 1, 2, 3, 0}},
        {"destination beyond the right edge", 3, 4, 0, {0, 0, 0, 1, 2}},
        {"destination left of the surface", -2, 4, 0, {3, 4, 0, 0, 0}},
        {"source partly outside: those pixels untouched", 0, 4, 3, {4, 5, 0, 0, 0}},
        {"zero width", 0, 0, 0, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        const Surface source = Row({1, 2, 3, 4, 5});
        Surface target(5, 1);
        target.copy(c.dstX, 0, c.width, 1, source, c.srcX, 0);
        EXPECT_EQ(RedsOf(target), c.result);
    }
}

TEST(SurfaceCopy, OverlappingCopyWithinOneSurfaceReadsTheOriginal) {
    Surface s = Row({1, 2, 3, 4, 5});
    // Copying in place from left to right would read pixels it had just written and give 1 1 1 1
    // 1.
    s.copy(1, 0, 4, 1, s, 0, 0);
    EXPECT_EQ(RedsOf(s), (std::vector<int> {1, 1, 2, 3, 4}));
}

TEST(SurfaceCopy, TransparentCopyLeavesTheKeyColoursPixelsAndClipsLikeCopy) {
    struct Case {
        const char* legend;
        int dstX, width, srcX;
        std::vector<int> result;  // destination row of 5, started as 9s
    };
    // Source 1 0 3 0 5, key red 0: the zeros stay 9.
    const std::vector<Case> cases = {
        {"plain", 0, 5, 0, {1, 9, 3, 9, 5}},
        {"shifted right, clipped at the right edge", 2, 5, 0, {9, 9, 1, 9, 3}},
        {"left of the surface", -2, 5, 0, {3, 9, 5, 9, 9}},
        {"source partly outside", 0, 4, 2, {3, 9, 5, 9, 9}},
        {"source left of its surface", 0, 3, -1, {9, 1, 9, 9, 9}},
        {"zero width", 0, 0, 0, {9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        const Surface source = Row({1, 0, 3, 0, 5});
        // The target starts at 9, not 0, so that a skipped pixel can be told from a copied key
        // colour.
        Surface target = Row({9, 9, 9, 9, 9});
        target.copyTransparent(c.dstX, 0, c.width, 1, source, c.srcX, 0, MakeColour(0, 0, 0));
        EXPECT_EQ(RedsOf(target), c.result);
    }
    // Within one surface it reads the original, as copy() does.
    Surface s = Row({1, 2, 0, 4, 5});
    // Column 3 would receive the 0 from column 2. That is the key, so its own 4 stays; column 4
    // then takes the original 4.
    s.copyTransparent(1, 0, 4, 1, s, 0, 0, MakeColour(0, 0, 0));
    EXPECT_EQ(RedsOf(s), (std::vector<int>{1, 1, 2, 4, 4}));
}

// Destination column i takes source column (2i + 1) * srcW / (2 * dstW), rounded down. Three onto
// two gives 3/4 and 9/4, so columns 0 and 2, values 1 and 3. Clipping must not restart i: with
// dstX = -3 the first visible column is i = 3, which gives 21/12, column 1, value 2. A negative
// source width draws nothing; it does not mirror.
TEST(SurfaceStretch, NearestNeighbourByDestinationPixelCentres) {
    struct Case {
        const char* legend;
        int dstX, dstW, srcX, srcW;
        std::vector<int> result;  // destination row of 6
    };
    const std::vector<Case> cases = {
        {"double", 0, 6, 0, 3, {1, 1, 2, 2, 3, 3}},
        {"halve: centres pick columns 1 and 3", 0, 2, 0, 4, {2, 4, 0, 0, 0, 0}},
        {"same size is a copy", 1, 3, 2, 3, {0, 3, 4, 5, 0, 0}},
        {"three onto two", 0, 2, 0, 3, {1, 3, 0, 0, 0, 0}},
        {"destination partly outside", -3, 6, 0, 3, {2, 3, 3, 0, 0, 0}},
        {"huge zoom only visits visible columns", -500000, 1000000, 0, 5,
         {3, 3, 3, 3, 3, 3}},
        {"zero destination width", 0, 0, 0, 3, {0, 0, 0, 0, 0, 0}},
        {"negative source width", 0, 6, 3, -3, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        const Surface source = Row({1, 2, 3, 4, 5});
        Surface target(6, 1);
        target.stretch(c.dstX, 0, c.dstW, 1, source, c.srcX, 0, c.srcW, 1);
        EXPECT_EQ(RedsOf(target), c.result);
    }
}

TEST(SurfaceStretch, RowsFollowTheSameRule) {
    Surface source(1, 2);
    source.setPixel(0, 0, MakeColour(7, 0, 0));
    source.setPixel(0, 1, MakeColour(9, 0, 0));
    Surface target(2, 4);
    target.stretch(0, 0, 2, 4, source, 0, 0, 1, 2);
    // Rows 0 and 1 come from 2/8 and 6/8, source row 0; rows 2 and 3 from 10/8 and 14/8, source
    // row 1.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(RedsOf(target, y), (std::vector<int>(2, y < 2 ? 7 : 9))) << y;
    }
}

// Every destination pixel (x, y) of a stretch takes the source pixel under its centre,
// srcX + (2i+1) * srcW / 2dstW (and the same for rows), written out pixel by pixel here for
// random rectangles: growing and shrinking, partly outside either surface, and a stretch of a
// surface onto itself (which reads the surface as it was).
Surface Clone(const Surface& s) {
    Surface out(s.width(), s.height());
    out.copy(0, 0, s.width(), s.height(), s, 0, 0);
    return out;
}

TEST(SurfaceStretch, EveryPixelFollowsTheRuleInBothDirections) {
    // The fixed seed repeats the same rounds on every run of one build. Another standard library
    // may yield other rectangles, since the standard does not fix how uniform_int_distribution
    // maps its numbers.
    std::mt19937 random(5);
    auto in = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 300; ++round) {
        Surface source(in(1, 23), in(1, 17));
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                // Red tells the column and green the row, so a wrong source pixel cannot go
                // unnoticed. The largest values, 221 for x = 22 and 161 for y = 16, fit a byte.
                // The constant blue keeps source pixels apart from the black target.
                source.setPixel(x, y, MakeColour(static_cast<uint8_t>(x * 10 + 1),
                                                 static_cast<uint8_t>(y * 10 + 1), 7));
            }
        }
        const bool self = round % 10 == 0;  // the source stretched onto itself
        Surface target(in(1, 31), in(1, 29));
        target.fillRect(Rect{0, 0, target.width(), target.height()}, Brush{0});
        Surface& into = self ? source : target;
        // Taken before the stretch, because in a self round the source is also what gets drawn on.
        // The expected picture starts from the surface drawn on, so pixels outside the stretch
        // must keep their colour.
        const Surface before = Clone(source);
        const int dstX = in(-10, 20), dstY = in(-10, 20), dstW = in(1, 40), dstH = in(1, 40);
        const int srcX = in(-5, 15), srcY = in(-5, 15), srcW = in(1, 30), srcH = in(1, 30);
        Surface expected = Clone(into);
        for (int j = 0; j < dstH; ++j) {
            for (int i = 0; i < dstW; ++i) {
                // srcX is added after the division. The divided number is then never negative, and
                // integer division rounds down even when srcX is -5.
                const int64_t sx = srcX + (2 * int64_t{i} + 1) * srcW / (2 * int64_t{dstW});
                const int64_t sy = srcY + (2 * int64_t{j} + 1) * srcH / (2 * int64_t{dstH});
                const ColourRef c = before.pixel(static_cast<int>(sx), static_cast<int>(sy));
                // Clipping needs no code here: pixel() answers InvalidColour outside the source,
                // and setPixel() ignores places outside the target.
                if (c != InvalidColour) expected.setPixel(dstX + i, dstY + j, c);
            }
        }
        into.stretch(dstX, dstY, dstW, dstH, source, srcX, srcY, srcW, srcH);
        for (int y = 0; y < into.height(); ++y) {
            for (int x = 0; x < into.width(); ++x) {
                // ASSERT ends the whole test at the first wrong pixel, so one bad stretch does not
                // report hundreds of them.
                ASSERT_EQ(into.pixel(x, y), expected.pixel(x, y))
                    << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

TEST(SurfaceStretch, PaletteSourceIsReadThroughItsColourTable) {
    QImage palette(2, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    // On an indexed image setPixel() takes an index into the colour table. Pixel 0 uses entry 1
    // and pixel 1 entry 0, so mistaking position for index would swap the colours.
    palette.setPixel(0, 0, 1);
    palette.setPixel(1, 0, 0);
    Surface source(palette);
    EXPECT_EQ(source.image().format(), QImage::Format_Indexed8) << "kept compact";
    EXPECT_EQ(source.pixel(0, 0), MakeColour(200, 100, 50));
    Surface target(4, 1);
    target.stretch(0, 0, 4, 1, source, 0, 0, 2, 1);
    EXPECT_EQ(target.pixel(1, 0), MakeColour(200, 100, 50));
    EXPECT_EQ(target.pixel(2, 0), MakeColour(10, 20, 30));
    // Drawing on the palette surface turns it into 32-bit pixels.
    source.setPixel(1, 0, Other);
    EXPECT_EQ(source.image().format(), QImage::Format_RGB32);
    // The conversion has to carry over the pixels that were not drawn on, with the colours the
    // table gave them.
    EXPECT_EQ(source.pixel(0, 0), MakeColour(200, 100, 50));
    EXPECT_EQ(source.pixel(1, 0), Other);
}

// An empty surface accepts every drawing call and has no pixel to read. As a source it leaves the
// target as it was: all four pixels stay black. One zero dimension is enough to make a surface
// empty.
TEST(SurfaceEmpty, DrawingOnAnEmptySurfaceDoesNothing) {
    Surface empty;
    EXPECT_TRUE(empty.isEmpty());
    empty.fillRect(Rect {0, 0, 5, 5}, Brush {Other});
    empty.moveTo(0, 0);
    empty.lineTo(5, 5);
    const Point tri[] = {{0, 0}, {4, 0}, {0, 4}};
    empty.polygon(tri);
    empty.ellipse(Rect {0, 0, 4, 4});
    empty.setPixel(0, 0, Other);
    EXPECT_EQ(empty.pixel(0, 0), InvalidColour);
    Surface target(2, 2);
    target.copy(0, 0, 2, 2, empty, 0, 0);
    EXPECT_EQ(PixelsOf(target, Black).size(), 4u);
    EXPECT_TRUE(Surface(0, 7).isEmpty());
}

// Moving takes the pixels along and leaves the old object in the same state as an empty surface,
// so drawing on it is allowed and has no effect.
TEST(SurfaceEmpty, MovedFromSurfaceIsEmptyAndUsable) {
    Surface first(3, 3);
    first.setPixel(1, 1, Other);
    Surface second(std::move(first));
    EXPECT_EQ(second.pixel(1, 1), Other);
    EXPECT_TRUE(first.isEmpty());  // NOLINT(bugprone-use-after-move): the state is defined
    first.fillRect(Rect {0, 0, 3, 3}, Brush {Other});
    EXPECT_EQ(first.pixel(0, 0), InvalidColour);
}

}  // namespace
}  // namespace marvenna::platform
