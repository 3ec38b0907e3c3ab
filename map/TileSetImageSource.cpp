/*
 * Shows a pyramid of map tiles as one large image and draws a box of it onto a surface. A drawing
 * picks a level for its shrink, turns destination columns and rows into world pixels of that level
 * and groups them into runs that share a tile. Tiles come through a small cache, which reads and
 * decodes on a miss. Reading one tile of a level goes through the same drawing path, so both uses
 * share and reorder the one cache.
 */
#include "map/TileSetImageSource.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/drawing/Colour.h"

namespace marvenna::map {

struct TileSetImageSource::Cached {
    int z = -1;
    int64_t x = -1;
    int64_t y = -1;
    QImage image;  // ARGB32; null: missing or unreadable
    uint64_t used = 0;
};

namespace {

const char* FormatHint(TileFormat format) {
    switch (format) {
        case TileFormat::Png:
            return "PNG";
        case TileFormat::Jpeg:
            return "JPG";
        case TileFormat::Webp:
            return "WEBP";
        case TileFormat::Unknown:
            break;
    }
    return nullptr;
}

// The picture of a tile's bytes, decoded only when its header names at most a tile's pixels:
// a few kilobytes of PNG may say 16384 x 16384, a gigabyte decoded, in every cached tile.
QImage DecodeTile(const std::vector<uint8_t>& bytes, const char* format) {
    // fromRawData does not copy, so bytes must outlive the buffer and the reader; the decoded
    // image has pixels of its own.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(format == nullptr);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > TileSize || size.height() > TileSize)
        return {};
    QImage decoded;
    if (!reader.read(&decoded))
        return {};
    return decoded;
}

}  // namespace

TileSetImageSource::TileSetImageSource(std::unique_ptr<TileSet> set) : set_(std::move(set)) {
    // Level L stands at index deepest - zoom. With zooms 10, 12 and 14, levels_ is 5 and held_ is
    // true, false, true, false, true. levels() must not be empty and its front must be the
    // shallowest zoom, or the index would run past held_.
    const int deepest = set_->deepestLevel();
    const int shallowest = set_->levels().front().zoom;
    levels_ = deepest - shallowest + 1;
    held_.assign(levels_, false);
    for (const TileLevel& l : set_->levels()) held_[deepest - l.zoom] = true;
}

// Defined here because Cached is complete only in this file, and destroying the cache's
// unique_ptrs needs the complete type.
TileSetImageSource::~TileSetImageSource() = default;

// The pointer returned stays good until a later call reuses its entry, so a caller must finish
// with one tile before asking for the next. Growing the cache does not move entries, as each is
// allocated on its own.
const TileSetImageSource::Cached* TileSetImageSource::tile(int z, int64_t x, int64_t y) {
    ++clock_;
    for (const std::unique_ptr<Cached>& c : cache_) {
        if (c->z == z && c->x == x && c->y == y) {
            c->used = clock_;
            return c->image.isNull() ? nullptr : c.get();
        }
    }
    std::unique_ptr<Cached> fresh;
    if (static_cast<int>(cache_.size()) < CachedTiles) {
        cache_.push_back(std::make_unique<Cached>());
    } else {
        // The least recently used goes.
        std::iter_swap(
            std::min_element(cache_.begin(), cache_.end(),
                             [](const auto& a, const auto& b) { return a->used < b->used; }),
            cache_.end() - 1);
    }
    Cached& c = *cache_.back();
    // The key and the empty image are set before the read, so that a failure is remembered under
    // the new key and the evicted tile's picture cannot show in its place.
    c.z = z;
    c.x = x;
    c.y = y;
    c.used = clock_;
    c.image = QImage();
    std::vector<uint8_t> bytes;
    std::string error;
    if (set_->readTile(z, x, y, bytes, error) == TileRead::Found) {
        const char* hint = FormatHint(set_->metadata().format);
        QImage decoded = hint != nullptr ? DecodeTile(bytes, hint) : QImage();
        // The declared format is tried first; a tile stored in another one gets a second try with
        // the format detected from its content.
        if (decoded.isNull())
            decoded = DecodeTile(bytes, nullptr);
        if (!decoded.isNull())
            c.image = decoded.convertToFormat(QImage::Format_ARGB32);
    }
    return c.image.isNull() ? nullptr : &c;
}

int TileSetImageSource::levelFor(const PixelBox& dst, const PixelBox& src) const {
    if (dst.width <= 0 || dst.height <= 0)
        return 0;
    // The shrink of the view: level-0 pixels a destination pixel, the smaller of the axes.
    const double shrink = std::min(double(src.width) / dst.width, double(src.height) / dst.height);
    // A 4000 x 3000 source on 800 x 600 shrinks by 5; log2 is 2.32, so level 2, whose pixels span
    // 4. Enlarging, or an empty source, takes level 0 and keeps zero out of log2.
    int level = shrink >= 1.0 ? static_cast<int>(std::floor(std::log2(shrink))) : 0;
    // A level not held gives way to a deeper one, which has more detail, not less.
    level = std::clamp(level, 0, levels_ - 1);
    while (level > 0 && !held_[level]) --level;
    return level;
}

void TileSetImageSource::draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) {
    if (dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0)
        return;
    const int level = levelFor(dst, src);
    const int z = set_->deepestLevel() - level;
    const int64_t originX = int64_t{set_->imageTiles().firstColumn} * TileSize;
    const int64_t originY = int64_t{set_->imageTiles().firstRow} * TileSize;
    QImage& out = target.image();
    const bool direct =
        out.format() == QImage::Format_RGB32 || out.format() == QImage::Format_ARGB32;
    // The destination's columns and rows by the stretch rule, as level-z pixels of the
    // world (-1 outside the image), and the runs of them that fall on one tile: each tile is
    // fetched once a drawing.
    struct Run {
        int64_t tile;
        int first, end;  // destination columns or rows [first, end)
    };
    const auto layout = [level](int count, int targetSize, int dstStart, int srcStart, int srcSize,
                                int imageSize, int64_t origin, std::vector<int64_t>& world,
                                std::vector<Run>& runs) {
        world.assign(count, -1);
        const int first = std::max(0, -dstStart), end = std::min(count, targetSize - dstStart);
        for (int k = first; k < end; ++k) {
            // The centre of destination pixel k, in integers: 10 source pixels on 4 give 1, 3, 6
            // and 8.
            const int64_t p = srcStart + ((2 * int64_t{k} + 1) * srcSize) / (2 * int64_t{count});
            if (p < 0 || p >= imageSize)
                continue;
            // The origin is added before the shift because a level's grid is aligned to the world,
            // not to the image: with origin 256 at level 1, image column 0 is world pixel 128,
            // inside tile 0.
            world[k] = (origin + p) >> level;
            const int64_t tile = world[k] / TileSize;
            // A run also breaks at a skipped column, so that the copying loops do not reach a -1
            // in world.
            if (runs.empty() || runs.back().tile != tile || runs.back().end != k)
                runs.push_back({tile, k, k + 1});
            else
                runs.back().end = k + 1;
        }
    };
    std::vector<int64_t> wx, wy;
    std::vector<Run> columns, rows;
    layout(dst.width, target.width(), dst.x, src.x, src.width, width(), originX, wx, columns);
    layout(dst.height, target.height(), dst.y, src.y, src.height, height(), originY, wy, rows);
    for (const Run& r : rows) {
        for (const Run& c : columns) {
            const Cached* t = tile(z, c.tile, r.tile);
            if (t == nullptr)
                continue;
            for (int j = r.first; j < r.end; ++j) {
                const int v = static_cast<int>(wy[j] % TileSize);
                if (v >= t->image.height())
                    continue;
                const auto* in = reinterpret_cast<const QRgb*>(t->image.constScanLine(v));
                uint32_t* line =
                    direct ? reinterpret_cast<uint32_t*>(out.scanLine(dst.y + j)) : nullptr;
                for (int i = c.first; i < c.end; ++i) {
                    const int u = static_cast<int>(wx[i] % TileSize);
                    if (u >= t->image.width())
                        continue;
                    const QRgb p = in[u];
                    // There is no blending: alpha 0 is skipped and a pixel of any other alpha is
                    // written opaque.
                    if (qAlpha(p) == 0)
                        continue;
                    if (direct) {
                        line[dst.x + i] = p | 0xFF000000u;
                    } else {
                        target.setPixel(dst.x + i, dst.y + j,
                                        platform::MakeColour(static_cast<uint8_t>(qRed(p)),
                                                             static_cast<uint8_t>(qGreen(p)),
                                                             static_cast<uint8_t>(qBlue(p))));
                    }
                }
            }
        }
    }
}

platform::Surface TileSetImageSource::readTile(int level, int col, int row) {
    if (level < 0 || level >= levels_ || col < 0 || row < 0)
        return {};
    // The level's image: ceil(size / 2^level) pixels each way.
    const int64_t levelWidth = (int64_t{width()} + (int64_t{1} << level) - 1) >> level;
    const int64_t levelHeight = (int64_t{height()} + (int64_t{1} << level) - 1) >> level;
    const int64_t x0 = int64_t{col} * TileSize, y0 = int64_t{row} * TileSize;
    if (x0 >= levelWidth || y0 >= levelHeight)
        return {};
    // The last tile is cut to what is left: an image 1100 wide is 550 at level 1, so its tiles are
    // 256, 256 and 38 wide.
    const int w = static_cast<int>(std::min<int64_t>(TileSize, levelWidth - x0));
    const int h = static_cast<int>(std::min<int64_t>(TileSize, levelHeight - y0));
    // Drawn by the same rule as the view: level-L pixel u is level-0 column u * 2^L, and a
    // level the set does not hold comes from the next deeper one.
    const auto level0 = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT32_MAX)); };
    // Unless clamped, source and destination differ by exactly 2^level, so levelFor() picks this
    // same level when it is held.
    const PixelBox src{level0(x0 << level), level0(y0 << level), level0(int64_t{w} << level),
                       level0(int64_t{h} << level)};
    platform::Surface tile(w, h);
    // draw() leaves missing and transparent places untouched, so the white ground has to be there
    // first.
    tile.fillRect({0, 0, w, h}, platform::Brush{platform::MakeColour(255, 255, 255)});
    draw(tile, {0, 0, w, h}, src);
    return tile;
}

}  // namespace marvenna::map
