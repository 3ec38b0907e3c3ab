#pragma once
// A drawing surface with the handheld's drawing rules, on an image of 32-bit pixels.
//
// Coordinates are whole pixels, x to the right, y downwards, (0, 0) the top-left pixel.
// Nothing is antialiased: every pixel is either untouched or set to one colour, where the
// integer arithmetic below puts it. Everything outside the surface is clipped away.
//
// The rules:
// - Rectangles are (left, top, right, bottom) with right and bottom exclusive: the rectangle
//   (0, 0, 10, 10) covers the pixels 0 to 9 in x and in y. An empty or inverted rectangle
//   covers nothing.
// - Lines (moveTo / lineTo) run from the current position to the end point, which is NOT
//   drawn, and the end point becomes the current position; so a closed path draws each
//   corner once. A width-1 line from (x0, y0) to (x1, y1) takes one pixel per step along its
//   longer axis: with n = max(|x1 - x0|, |y1 - y0|), pixel i (0 <= i < n) is the start plus
//   i steps of 1 along that axis and, along the other, i·d/n rounded to the nearest integer,
//   exact halves rounded up (towards larger x or y), where d is the difference along the
//   other axis. A line to its own start draws nothing. A pen of width w paints a w x w
//   square at each of these pixels, covering offsets -(w-1)/2 to w/2 (integer division)
//   around it: width 2 adds the pixel to the right and the one below, width 3 one pixel on
//   every side. Pens of width 0 or less draw like width 1.
// - A polygon fills with the brush every pixel whose centre (x + 1/2, y + 1/2) lies inside
//   the closed outline by the even-odd rule (a point inside an odd number of times is
//   inside), then draws the outline with the pen as lines from each corner to the next and
//   from the last back to the first. So an axis-parallel square (0,0) (10,0) (10,10) (0,10)
//   fills pixels 0 to 9 and its outline adds column 10 and row 10.
// - An ellipse in the box (l, t, r, b) covers the pixels whose centres lie inside the
//   ellipse inscribed in the real box from (l, t) to (r, b): pixels l to r - 1 in x and t to
//   b - 1 in y, symmetric about the box's centre. Its outline of pen width w is the part of
//   that shape within w pixels (counted along rows and columns) of its border, painted with
//   the pen; the rest is filled with the brush. Boxes wider or higher than 32767 pixels
//   draw nothing.
// - Text in a box: one line, centred horizontally in the box at
//   x = left + (right - left - textWidth) / 2 (C division, truncating toward zero; x may lie
//   left of the box),
//   its cell's top at the box's top; the box never clips. In opaque background mode the
//   cell (text width x font cell height) is first filled with the text background colour.
// - Copies and stretches read pixels of the source rectangle that lie inside the source
//   and write those that land inside this surface. A stretch maps destination pixel i of a
//   row (0 ≤ i < dstWidth) to source column srcX + ((2i + 1)·srcWidth) / (2·dstWidth) (the
//   source pixel under the centre of the destination pixel), rows alike; a size of 0 or
//   less draws nothing.
//
// User-interface thread only. Text needs a QGuiApplication (the font database); nothing
// else does. A surface made by the image loader may hold a palette image; it is turned into
// 32-bit pixels the first time anything draws on it.

#include "platform/drawing/Colour.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class QImage;

namespace marvenna::platform {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// (left, top, right, bottom); right and bottom exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class BackgroundMode {
    Opaque,       // text cells are filled with the text background colour first
    Transparent,  // only the glyphs' pixels are set
};

// What pixel() returns for a point outside the surface.
inline constexpr ColourRef InvalidColour = 0xFFFFFFFFu;

class Surface {
public:
    // An empty surface: width and height 0; drawing on it does nothing.
    Surface();
    // A surface of width x height pixels, all black. Sizes of 0 or less give an empty one.
    Surface(int width, int height);
    // Takes a copy of `image` (shared until one of them is written). Palette images are kept
    // as 8-bit palette images (a large scanned map needs a quarter of the memory) until
    // something draws on them; every other format becomes 32-bit pixels at once.
    explicit Surface(const QImage& image);
    // A surface of width x height pixels from 0xAARRGGBB words, rows from the top (an image
    // decoded without Qt, such as a GeoTIFF chart); empty when the words are too few.
    static Surface FromArgb32(int width, int height, std::span<const uint32_t> pixels);
    ~Surface();
    // The moved-from surface is left empty (and usable).
    // Not noexcept: the moved-from surface gets a new empty one, which allocates.
    Surface(Surface&& other);             // NOLINT(performance-noexcept-move-constructor)
    Surface& operator=(Surface&& other);  // NOLINT(performance-noexcept-move-constructor)
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const;
    int height() const;
    bool isEmpty() const;  // width or height 0

    // The image underneath (Format_RGB32 once drawn on; Format_Indexed8 possible for a
    // loaded palette image until then). For the window that shows it and for tests.
    QImage& image();
    const QImage& image() const;

    // Select a drawing object; each returns the one selected before. At construction: a
    // black pen of width 1, a white brush, Font{} ("System", 12 px, normal weight).
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    Font selectFont(const Font& font);
    const Pen& pen() const;
    const Brush& brush() const;
    const Font& font() const;

    // Text colours and background mode; each returns the previous value. At construction:
    // black text on a white, opaque background.
    ColourRef setTextColour(ColourRef colour);
    ColourRef setTextBackground(ColourRef colour);
    BackgroundMode setBackgroundMode(BackgroundMode mode);

    // Fills `rect` (right/bottom exclusive) with `brush`; the selected brush is not changed.
    void fillRect(const Rect& rect, const Brush& brush);

    // Sets the current position without drawing; returns the previous one.
    Point moveTo(int x, int y);
    // Draws from the current position to (x, y) with the selected pen, (x, y) itself not
    // drawn, and makes (x, y) the current position.
    void lineTo(int x, int y);
    Point currentPosition() const;

    // Filled polygon: brush inside (even-odd), pen outline, closed. Fewer than two points
    // draw nothing; two points draw the outline only.
    void polygon(std::span<const Point> points);

    // Filled ellipse in `box` (right/bottom exclusive): brush inside, pen outline.
    void ellipse(const Rect& box);

    // One line of text, centred horizontally in `box`, top-aligned, not clipped; text
    // colour, text background and background mode as set. Returns the width of the text
    // [px]. Needs a QGuiApplication.
    int drawTextInBox(std::u16string_view text, const Rect& box);
    // Width of `text` in the selected font [px], and the font's cell height [px].
    int textWidth(std::u16string_view text) const;
    int fontCellHeight() const;

    // One pixel; pixel() gives InvalidColour outside the surface, setPixel() ignores it.
    void setPixel(int x, int y, ColourRef colour);
    ColourRef pixel(int x, int y) const;

    // Copies width x height pixels from (srcX, srcY) of `source` to (dstX, dstY) here.
    // `source` may be this surface; overlapping rectangles copy as if through a buffer.
    void copy(int dstX, int dstY, int width, int height, const Surface& source, int srcX,
              int srcY);
    // Stretches the source rectangle onto the destination rectangle, nearest neighbour.
    void stretch(int dstX, int dstY, int dstWidth, int dstHeight, const Surface& source,
                 int srcX, int srcY, int srcWidth, int srcHeight);
    // Copies like copy(), except the source pixels of colour `transparent`, which leave the
    // pixels under them as they were: a picture cut out of its background.
    void copyTransparent(int dstX, int dstY, int width, int height, const Surface& source, int srcX,
                         int srcY, ColourRef transparent);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace marvenna::platform
