#include "platform/drawing/Surface.h"

#include <cstring>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/drawing/QtText.h"

namespace marvenna::platform {

namespace {

// Products of two coordinate differences and a coordinate overflow 64 bits for points far
// outside the surface; 128 bits hold them exactly.
__extension__ using Wide = __int128;

// The largest ellipse box side: its squared sides multiplied stay inside 64 bits.
constexpr int64_t MaxEllipseSide = 32767;

QRgb toRgb(ColourRef colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

ColourRef fromRgb(QRgb rgb) {
    return MakeColour(static_cast<uint8_t>(qRed(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                      static_cast<uint8_t>(qBlue(rgb)));
}

bool fits64(Wide v) {
    return v == static_cast<int64_t>(v);
}

// Floor and ceiling of a / b for b > 0. Drawing on the surface keeps to 64 bits, where the
// division is many times faster than in 128.
Wide floorDiv(Wide a, Wide b) {
    if (fits64(a) && fits64(b)) {
        const auto a64 = static_cast<int64_t>(a);
        const auto b64 = static_cast<int64_t>(b);
        int64_t q = a64 / b64;
        if (a64 % b64 != 0 && a64 < 0)
            --q;
        return q;
    }
    Wide q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}
Wide ceilDiv(Wide a, Wide b) {
    if (fits64(a) && fits64(b)) {
        const auto a64 = static_cast<int64_t>(a);
        const auto b64 = static_cast<int64_t>(b);
        int64_t q = a64 / b64;
        if (a64 % b64 != 0 && a64 > 0)
            ++q;
        return q;
    }
    Wide q = a / b;
    if (a % b != 0 && a > 0) ++q;
    return q;
}

int64_t isqrt(int64_t value) {
    if (value <= 0) return 0;
    auto root = static_cast<int64_t>(std::sqrt(static_cast<long double>(value)));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

QImage blackImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    return image;
}

// Formats kept as they are; anything else is converted on the way in.
QImage acceptedImage(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_Indexed8:
        return image;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Indexed8);
    default:
        return image.convertToFormat(QImage::Format_RGB32);
    }
}

// Reads pixels of either kept format as 0xffRRGGBB.
class PixelReader {
public:
    explicit PixelReader(const QImage& image)
        : image_(image),
          indexed_(image.format() == QImage::Format_Indexed8),
          table_(indexed_ ? image.colorTable() : QList<QRgb>()) {}
    const uchar* row(int y) const { return image_.constScanLine(y); }
    QRgb at(const uchar* row, int x) const {
        if (!indexed_) {
            return reinterpret_cast<const QRgb*>(row)[x] | 0xFF000000u;
        }
        const uchar index = row[x];
        return index < table_.size() ? (table_[index] | 0xFF000000u) : qRgb(0, 0, 0);
    }

private:
    const QImage& image_;
    bool indexed_;
    QList<QRgb> table_;
};

}  // namespace

struct Surface::Impl {
    QImage image;
    Pen pen {0, 1};
    Brush brush {MakeColour(255, 255, 255)};
    Font font {};
    QFont qfont;
    bool qfontReady = false;
    ColourRef textColour = 0;
    ColourRef textBackground = MakeColour(255, 255, 255);
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    Point position {};

    int width() const { return image.width(); }
    int height() const { return image.height(); }

    // Drawing writes 32-bit pixels; a palette image is converted on first use.
    QRgb* row(int y) {
        if (image.format() != QImage::Format_RGB32) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
        return reinterpret_cast<QRgb*>(image.scanLine(y));
    }

    // The pixels as one drawing operation writes them, taken by beginPixels() at its start:
    // 32-bit, no longer shared with a copy of the image, so they can be written through the
    // pointer until the operation returns. span() and stamp() write through them.
    QRgb* bits = nullptr;
    qsizetype wordsPerLine = 0;
    int bitsWidth = 0;
    int bitsHeight = 0;

    void beginPixels() {
        row(0);  // 32-bit pixels
        bits = reinterpret_cast<QRgb*>(image.bits());
        wordsPerLine = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        bitsWidth = image.width();
        bitsHeight = image.height();
    }

    // Fills pixels [x0, x1] of row y, clipped. Within an operation that began the pixels.
    void span(int y, int64_t x0, int64_t x1, QRgb colour) {
        if (y < 0 || y >= bitsHeight)
            return;
        x0 = std::max<int64_t>(x0, 0);
        x1 = std::min<int64_t>(x1, bitsWidth - 1);
        if (x0 > x1) return;
        QRgb* line = bits + y * wordsPerLine;
        std::fill(line + x0, line + x1 + 1, colour);
    }

    void fill(const Rect& r, QRgb colour) {
        if (isEmpty())
            return;
        beginPixels();
        const int top = std::max(r.top, 0);
        const int bottom = std::min(r.bottom, height());
        if (r.right <= r.left) return;
        for (int y = top; y < bottom; ++y) span(y, r.left, int64_t {r.right} - 1, colour);
    }

    int penWidth() const { return std::max(pen.width, 1); }

    // The pen's square around one line pixel.
    void stamp(int64_t x, int64_t y, int w, QRgb colour) {
        const int64_t low = -(w - 1) / 2;
        const int64_t high = w / 2;
        for (int64_t dy = low; dy <= high; ++dy) {
            const int64_t yy = y + dy;
            if (yy < 0 || yy >= bitsHeight)
                continue;
            span(static_cast<int>(yy), x + low, x + high, colour);
        }
    }

    // The line from `from` to `to`, `to` excluded (rules in Surface.h). Only the steps that
    // can reach the surface are visited, so a line far outside costs nothing.
    void line(Point from, Point to) {
        const int64_t dx = int64_t {to.x} - from.x;
        const int64_t dy = int64_t {to.y} - from.y;
        const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
        if (n == 0 || isEmpty()) return;
        beginPixels();
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const int64_t majorStart = xMajor ? from.x : from.y;
        const int64_t step = (xMajor ? dx : dy) > 0 ? 1 : -1;
        const int64_t minorStart = xMajor ? from.y : from.x;
        const int64_t minorDelta = xMajor ? dy : dx;
        const int64_t limit = xMajor ? width() : height();
        const int w = penWidth();
        // Steps i whose major coordinate lies within the surface widened by the pen.
        const int64_t lowMajor = -(w / 2) - 1;
        const int64_t highMajor = limit + (w - 1) / 2 + 1;
        int64_t first = 0;
        int64_t last = n - 1;
        if (step > 0) {
            first = std::max<int64_t>(first, lowMajor - majorStart);
            last = std::min<int64_t>(last, highMajor - majorStart);
        } else {
            first = std::max<int64_t>(first, majorStart - highMajor);
            last = std::min<int64_t>(last, majorStart - lowMajor);
        }
        const QRgb colour = toRgb(pen.colour);
        for (int64_t i = first; i <= last; ++i) {
            const int64_t major = majorStart + step * i;
            // round(i·d/n), halves up: floor((2·i·d + n) / (2·n)).
            const auto minor = static_cast<int64_t>(
                minorStart + floorDiv(Wide {2} * i * minorDelta + n, Wide {2} * n));
            if (xMajor) stamp(major, minor, w, colour);
            else stamp(minor, major, w, colour);
        }
    }

    bool isEmpty() const { return image.isNull() || width() == 0 || height() == 0; }

    void fillPolygon(std::span<const Point> points) {
        if (points.size() < 3 || isEmpty()) return;
        beginPixels();
        int64_t minY = points[0].y;
        int64_t maxY = points[0].y;
        for (const Point& p : points) {
            minY = std::min<int64_t>(minY, p.y);
            maxY = std::max<int64_t>(maxY, p.y);
        }
        const int top = static_cast<int>(std::max<int64_t>(minY, 0));
        const int bottom = static_cast<int>(std::min<int64_t>(maxY, height()));
        const QRgb colour = toRgb(brush.colour);
        std::vector<Wide> crossings;
        crossings.reserve(points.size());
        for (int y = top; y < bottom; ++y) {
            crossings.clear();
            for (size_t k = 0; k < points.size(); ++k) {
                Point a = points[k];
                Point b = points[(k + 1) % points.size()];
                if (a.y == b.y) continue;
                if (a.y > b.y) std::swap(a, b);
                if (y < a.y || y >= b.y) continue;
                // The edge's x at the row's centre line y + 1/2, minus 1/2, rounded up: the
                // first pixel whose centre lies at or right of the edge.
                const Wide h = Wide {b.y} - a.y;
                const Wide numerator =
                    Wide {2} * a.x * h + (Wide {2} * y + 1 - Wide {2} * a.y) * (Wide {b.x} - a.x) - h;
                crossings.push_back(ceilDiv(numerator, Wide {2} * h));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const Wide from = std::max<Wide>(crossings[k], -1);
                const Wide to = std::min<Wide>(crossings[k + 1] - 1, width());
                if (from <= to) {
                    span(y, static_cast<int64_t>(from), static_cast<int64_t>(to), colour);
                }
            }
        }
    }

    void drawEllipse(Rect box) {
        if (box.left > box.right) std::swap(box.left, box.right);
        if (box.top > box.bottom) std::swap(box.top, box.bottom);
        const int64_t w = int64_t {box.right} - box.left;
        const int64_t h = int64_t {box.bottom} - box.top;
        if (w <= 0 || h <= 0 || w > MaxEllipseSide || h > MaxEllipseSide || isEmpty()) return;
        beginPixels();
        const int64_t sumX = int64_t {box.left} + box.right;
        const int64_t sumY = int64_t {box.top} + box.bottom;
        // Row y of the shape: pixels x with (2x + 1 - sumX)² h² + (2y + 1 - sumY)² w² <= w² h²
        // (pixel centres inside the ellipse inscribed in the real box).
        auto rowSpan = [&](int64_t y, int64_t& x0, int64_t& x1) {
            if (y < box.top || y >= box.bottom) return false;
            const int64_t v = 2 * y + 1 - sumY;
            const int64_t room = w * w * (h * h - v * v);
            const int64_t m = isqrt(room) / h;  // largest |2x + 1 - sumX| allowed
            x0 = static_cast<int64_t>(ceilDiv(Wide {sumX} - 1 - m, 2));
            x1 = static_cast<int64_t>(floorDiv(Wide {sumX} - 1 + m, 2));
            return x0 <= x1;
        };
        const int pw = penWidth();
        const QRgb penColour = toRgb(pen.colour);
        const QRgb brushColour = toRgb(brush.colour);
        const int64_t firstRow = std::max<int64_t>(box.top, 0);
        const int64_t lastRow = std::min<int64_t>(box.bottom - 1, height() - 1);
        for (int64_t y = firstRow; y <= lastRow; ++y) {
            int64_t x0 = 0;
            int64_t x1 = 0;
            if (!rowSpan(y, x0, x1)) continue;
            // The inside: pixels whose every neighbour within pw steps along rows and
            // columns (|dx| + |dy| <= pw) still belongs to the shape.
            int64_t in0 = x0 + pw;
            int64_t in1 = x1 - pw;
            for (int64_t d = -pw; d <= pw && in0 <= in1; ++d) {
                const int64_t reach = pw - std::llabs(d);
                int64_t r0 = 0;
                int64_t r1 = 0;
                if (!rowSpan(y + d, r0, r1)) {
                    in0 = 1;
                    in1 = 0;
                    break;
                }
                in0 = std::max(in0, r0 + reach);
                in1 = std::min(in1, r1 - reach);
            }
            const int row = static_cast<int>(y);
            if (in0 > in1) {
                span(row, x0, x1, penColour);
            } else {
                span(row, x0, in0 - 1, penColour);
                span(row, in0, in1, brushColour);
                span(row, in1 + 1, x1, penColour);
            }
        }
    }

    const QFont& qFont() {
        if (!qfontReady) {
            qfont = QFont(QString::fromUtf8(font.face != nullptr ? font.face : "System"));
            qfont.setBold(font.bold);
            qfont.setStyleStrategy(QFont::NoAntialias);
            qfont.setKerning(false);
            // The height is the cell height (ascent + descent), as the handheld's fonts
            // were asked for: the largest pixel size whose cell fits.
            const int wanted = std::max(font.pixelHeight, 1);
            int size = wanted;
            qfont.setPixelSize(size);
            while (size > 1 && QFontMetrics(qfont).height() > wanted) {
                qfont.setPixelSize(--size);
            }
            qfontReady = true;
        }
        return qfont;
    }
};

Surface::Surface() : impl_(std::make_unique<Impl>()) {}

Surface::Surface(int width, int height) : Surface() {
    if (width > 0 && height > 0) impl_->image = blackImage(width, height);
}

Surface::Surface(const QImage& image) : Surface() { impl_->image = acceptedImage(image); }

Surface Surface::FromArgb32(int width, int height, std::span<const uint32_t> pixels) {
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return Surface();
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<size_t>(y) * width,
                    static_cast<size_t>(width) * 4);
    }
    return Surface(image);
}

Surface::~Surface() = default;
// A moved-from surface is an empty one, still safe to use.
// NOLINTNEXTLINE(performance-noexcept-move-constructor): the source gets a new empty Impl.
Surface::Surface(Surface&& other) : impl_(std::exchange(other.impl_, std::make_unique<Impl>())) {}
// NOLINTNEXTLINE(performance-noexcept-move-constructor): as the move constructor.
Surface& Surface::operator=(Surface&& other) {
    if (this != &other) impl_ = std::exchange(other.impl_, std::make_unique<Impl>());
    return *this;
}

int Surface::width() const { return impl_->image.width(); }
int Surface::height() const { return impl_->image.height(); }
bool Surface::isEmpty() const { return impl_->isEmpty(); }

QImage& Surface::image() { return impl_->image; }
const QImage& Surface::image() const { return impl_->image; }

Pen Surface::selectPen(const Pen& pen) { return std::exchange(impl_->pen, pen); }
Brush Surface::selectBrush(const Brush& brush) { return std::exchange(impl_->brush, brush); }
Font Surface::selectFont(const Font& font) {
    impl_->qfontReady = false;
    return std::exchange(impl_->font, font);
}
const Pen& Surface::pen() const { return impl_->pen; }
const Brush& Surface::brush() const { return impl_->brush; }
const Font& Surface::font() const { return impl_->font; }

ColourRef Surface::setTextColour(ColourRef colour) {
    return std::exchange(impl_->textColour, colour);
}
ColourRef Surface::setTextBackground(ColourRef colour) {
    return std::exchange(impl_->textBackground, colour);
}
BackgroundMode Surface::setBackgroundMode(BackgroundMode mode) {
    return std::exchange(impl_->backgroundMode, mode);
}

void Surface::fillRect(const Rect& rect, const Brush& brush) {
    if (!isEmpty()) impl_->fill(rect, toRgb(brush.colour));
}

Point Surface::moveTo(int x, int y) { return std::exchange(impl_->position, Point {x, y}); }

void Surface::lineTo(int x, int y) {
    impl_->line(impl_->position, Point {x, y});
    impl_->position = Point {x, y};
}

Point Surface::currentPosition() const { return impl_->position; }

void Surface::polygon(std::span<const Point> points) {
    if (points.size() < 2) return;
    impl_->fillPolygon(points);
    for (size_t k = 0; k < points.size(); ++k) {
        impl_->line(points[k], points[(k + 1) % points.size()]);
    }
}

void Surface::ellipse(const Rect& box) { impl_->drawEllipse(box); }

int Surface::textWidth(std::u16string_view text) const {
    const QString qtext = ToQString(text);
    return QFontMetrics(impl_->qFont()).horizontalAdvance(qtext);
}

int Surface::fontCellHeight() const { return QFontMetrics(impl_->qFont()).height(); }

int Surface::drawTextInBox(std::u16string_view text, const Rect& box) {
    const QString qtext = ToQString(text);
    const QFont& font = impl_->qFont();
    const QFontMetrics metrics(font);
    const int textW = metrics.horizontalAdvance(qtext);
    if (isEmpty()) return textW;
    const int x = box.left + (box.right - box.left - textW) / 2;
    if (impl_->backgroundMode == BackgroundMode::Opaque && textW > 0) {
        impl_->fill(Rect {x, box.top, x + textW, box.top + metrics.height()},
                    toRgb(impl_->textBackground));
    }
    impl_->row(0);  // make sure of 32-bit pixels before painting
    QPainter painter(&impl_->image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(toRgb(impl_->textColour)));
    painter.drawText(QPoint(x, box.top + metrics.ascent()), qtext);
    return textW;
}

void Surface::setPixel(int x, int y, ColourRef colour) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    impl_->row(y)[x] = toRgb(colour);
}

ColourRef Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return InvalidColour;
    const PixelReader reader(impl_->image);
    return fromRgb(reader.at(reader.row(y), x));
}

void Surface::copy(int dstX, int dstY, int width, int height, const Surface& source, int srcX,
                   int srcY) {
    stretch(dstX, dstY, width, height, source, srcX, srcY, width, height);
}

void Surface::stretch(int dstX, int dstY, int dstWidth, int dstHeight, const Surface& source,
                      int srcX, int srcY, int srcWidth, int srcHeight) {
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0 || isEmpty() ||
        source.isEmpty()) {
        return;
    }
    // Reading from this surface itself: read from a snapshot of it.
    const QImage sourceImage =
        (&source == this) ? impl_->image.copy() : source.impl_->image;
    const PixelReader reader(sourceImage);
    const int64_t i0 = std::max<int64_t>(0, -int64_t {dstX});
    const int64_t i1 = std::min<int64_t>(dstWidth, int64_t {width()} - dstX);
    const int64_t j0 = std::max<int64_t>(0, -int64_t {dstY});
    const int64_t j1 = std::min<int64_t>(dstHeight, int64_t {height()} - dstY);
    if (i0 >= i1 || j0 >= j1) return;
    // The source column of every destination column, once (-1: outside the source), so that
    // a row costs no division per pixel.
    std::vector<int> columns(static_cast<size_t>(i1 - i0));
    for (int64_t i = i0; i < i1; ++i) {
        const int64_t sx = srcX + (2 * i + 1) * srcWidth / (2 * int64_t {dstWidth});
        columns[static_cast<size_t>(i - i0)] =
            (sx < 0 || sx >= sourceImage.width()) ? -1 : static_cast<int>(sx);
    }
    for (int64_t j = j0; j < j1; ++j) {
        const int64_t sy = srcY + (2 * j + 1) * srcHeight / (2 * int64_t {dstHeight});
        if (sy < 0 || sy >= sourceImage.height()) continue;
        const uchar* from = reader.row(static_cast<int>(sy));
        QRgb* to = impl_->row(static_cast<int>(dstY + j)) + dstX + i0;
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] >= 0) to[k] = reader.at(from, columns[k]);
        }
    }
}

void Surface::copyTransparent(int dstX, int dstY, int width, int height, const Surface& source,
                              int srcX, int srcY, ColourRef transparent) {
    if (width <= 0 || height <= 0 || isEmpty() || source.isEmpty())
        return;
    const QImage sourceImage = (&source == this) ? impl_->image.copy() : source.impl_->image;
    const PixelReader reader(sourceImage);
    const QRgb key = toRgb(transparent);
    // The columns and rows that lie inside both the source and this surface.
    const int64_t i0 = std::max({int64_t{0}, -int64_t{dstX}, -int64_t{srcX}});
    const int64_t i1 = std::min(
        {int64_t{width}, int64_t{this->width()} - dstX, int64_t{sourceImage.width()} - srcX});
    const int64_t j0 = std::max({int64_t{0}, -int64_t{dstY}, -int64_t{srcY}});
    const int64_t j1 = std::min(
        {int64_t{height}, int64_t{this->height()} - dstY, int64_t{sourceImage.height()} - srcY});
    for (int64_t j = j0; j < j1; ++j) {
        const uchar* from = reader.row(static_cast<int>(srcY + j));
        QRgb* to = impl_->row(static_cast<int>(dstY + j));
        for (int64_t i = i0; i < i1; ++i) {
            const QRgb colour = reader.at(from, static_cast<int>(srcX + i));
            if (colour != key)
                to[dstX + i] = colour;
        }
    }
}

}  // namespace marvenna::platform
