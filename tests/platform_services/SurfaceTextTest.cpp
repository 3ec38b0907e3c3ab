/*
 * Checks how a Surface turns text into pixels, by drawing into small surfaces in memory and
 * reading the pixels back by colour. Prepared gives a surface with font, colours and background
 * mode set, and PixelsOf then lists where a colour ended up. Text, cell background and untouched
 * surface each have a colour of their own, so a pixel of any other colour betrays blending.
 * Expected positions come from the width and cell height the surface itself reports, so no glyph
 * measurements are written down here.
 */
#include "platform/drawing/Surface.h"

#include "PixelSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace marvenna::platform {
namespace {

constexpr ColourRef Ground = MakeColour(0, 0, 0);
constexpr ColourRef Ink = MakeColour(255, 255, 0);
constexpr ColourRef Back = MakeColour(0, 0, 128);

// The smallest rectangle holding every pixel of `colour`; right/bottom exclusive.
Rect Bounds(const Surface& s, ColourRef colour) {
    // Starts inside out so that the first match sets all four edges; with no match, left stays at
    // the surface width and right at 0.
    Rect r {s.width(), s.height(), 0, 0};
    for (const Point& p : PixelsOf(s, colour)) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x + 1);
        r.bottom = std::max(r.bottom, p.y + 1);
    }
    return r;
}

Surface Prepared(int width, int height, BackgroundMode mode) {
    Surface s(width, height);
    s.selectFont(Font {"Tahoma", 18, true});
    s.setTextColour(Ink);
    s.setTextBackground(Back);
    s.setBackgroundMode(mode);
    return s;
}

struct BoxCase {
    const char* legend;
    std::u16string text;
    Rect box;
};

TEST(SurfaceText, OpaqueCellIsCentredAndTopAligned) {
    const std::vector<BoxCase> cases = {
        {"card letter box", u"N", {100, 10, 116, 25}},
        {"card number box", u"33", {100, 10, 120, 25}},
        {"ring label box", u"30", {110, 42, 130, 57}},
        {"text wider than its box is not clipped", u"WWWWWW", {100, 10, 104, 25}},
        {"odd difference rounds towards the left", u"1", {100, 10, 121, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Surface s = Prepared(240, 80, BackgroundMode::Opaque);
        const int width = s.drawTextInBox(c.text, c.box);
        // A failed ASSERT leaves the whole test, so the remaining cases are not run either.
        ASSERT_GT(width, 0);
        EXPECT_EQ(width, s.textWidth(c.text));
        // Division drops the half: a 21-wide box and an 8-wide text give 13 / 2 = 6. Text wider
        // than its box makes the difference negative, so the cell starts left of the box.
        const int left = c.box.left + (c.box.width() - width) / 2;
        // The background and the glyphs together cover exactly the text cell.
        Rect cell {left, c.box.top, left + width, c.box.top + s.fontCellHeight()};
        std::vector<Point> touched = PixelsOf(s, Back);
        for (const Point& p : PixelsOf(s, Ink)) touched.push_back(p);
        // Block takes the last column and row, the cell's edges are exclusive, hence the - 1. A
        // pixel has one colour, so joining both lists adds no duplicates.
        EXPECT_EQ(Sorted(touched), Block(cell.left, cell.top, cell.right - 1, cell.bottom - 1));
        // Glyph pixels lie inside the cell and roughly in its middle.
        const Rect ink = Bounds(s, Ink);
        EXPECT_GE(ink.left, cell.left);
        EXPECT_LE(ink.right, cell.right);
        // The sums of the edges differ by twice the distance between the centres, so 4 allows 2
        // pixels.
        EXPECT_LE(std::abs((ink.left + ink.right) - (cell.left + cell.right)), 4)
            << "glyphs centred within a couple of pixels of the cell";
    }
}

TEST(SurfaceText, TransparentModeSetsOnlyGlyphPixels) {
    Surface s = Prepared(60, 30, BackgroundMode::Transparent);
    s.drawTextInBox(u"W", Rect {0, 0, 60, 15});
    EXPECT_TRUE(PixelsOf(s, Back).empty());
    const size_t ink = PixelsOf(s, Ink).size();
    EXPECT_GT(ink, 10u);
    // A blended pixel would be in neither count and leave the sum below 1800.
    EXPECT_EQ(ink + PixelsOf(s, Ground).size(), 60u * 30u) << "no blended pixels";
}

TEST(SurfaceText, GlyphsAreNotAntialiased) {
    Surface s = Prepared(80, 30, BackgroundMode::Opaque);
    s.drawTextInBox(u"O 3 S", Rect {0, 2, 80, 17});
    std::set<ColourRef> colours;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) colours.insert(s.pixel(x, y));
    }
    // Ground must be among them: the box starts at y = 2, so the rows above it stay untouched.
    EXPECT_EQ(colours, (std::set<ColourRef> {Ground, Ink, Back}));
}

TEST(SurfaceText, PixelHeightIsTheCellHeight) {
    Surface s(10, 10);
    for (int height : {10, 12, 18, 24}) {
        SCOPED_TRACE(height);
        s.selectFont(Font {"Tahoma", height, false});
        // The cell may be up to 2 pixels lower than asked, never higher: 18 allows 16 to 18.
        EXPECT_LE(s.fontCellHeight(), height);
        EXPECT_GE(s.fontCellHeight(), height - 2);
    }
}

TEST(SurfaceText, LetterColourChangesPerCall) {
    Surface s = Prepared(60, 20, BackgroundMode::Transparent);
    s.setTextColour(MakeColour(255, 0, 0));
    s.drawTextInBox(u"N", Rect {0, 0, 20, 15});
    s.setTextColour(Ink);
    s.drawTextInBox(u"3", Rect {30, 0, 50, 15});
    // The first letter must keep its red after the colour has changed for the second.
    EXPECT_LT(Bounds(s, MakeColour(255, 0, 0)).right, 21);
    EXPECT_GE(Bounds(s, Ink).left, 29);
}

}  // namespace
}  // namespace marvenna::platform
