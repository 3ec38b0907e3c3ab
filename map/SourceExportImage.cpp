/*
 * Gives single pixels of a tiled map source to the tile set export, through a small cache of
 * decoded tiles. pixel() turns a reduction and a position into a level, a tile and an offset in
 * it; tile() finds that tile in the cache or reads it in place of the least recently used one. A
 * position without a pixel gives 0, and a found pixel comes back opaque.
 */
#include "map/SourceExportImage.h"

#include <algorithm>
#include <climits>

#include "platform/drawing/Colour.h"

namespace marvenna::map {

const platform::Surface& SourceExportImage::tile(int level, int col, int row) {
    ++clock_;
    for (Cached& c : cache_) {
        if (c.level == level && c.col == col && c.row == row) {
            c.used = clock_;
            return c.tile;
        }
    }
    if (static_cast<int>(cache_.size()) < CachedTiles) {
        cache_.emplace_back();
    } else {
        // The least recently used goes.
        std::iter_swap(
            std::min_element(cache_.begin(), cache_.end(),
                             [](const Cached& a, const Cached& b) { return a.used < b.used; }),
            cache_.end() - 1);
    }
    // The returned reference holds only until the next call, which may move or overwrite the
    // entry.
    Cached& c = cache_.back();
    c.level = level;
    c.col = col;
    c.row = row;
    c.used = clock_;
    c.tile = source_.readTile(level, col, row);
    return c.tile;
}

uint32_t SourceExportImage::pixel(int reduction, int x, int y) {
    if (reduction < 0 || x < 0 || y < 0)
        return 0;
    const int level = std::min(reduction, source_.levels() - 1);
    const int skip = reduction - level;
    if (skip > 30)
        return 0;
    // With 4 levels, reduction 5 reads level 3 with a skip of 2, so x = 10 becomes 40.
    const int64_t lx = int64_t{x} << skip, ly = int64_t{y} << skip;  // [px of the level]
    const int64_t size = MapImageSource::TileSize;
    if (lx / size > INT32_MAX || ly / size > INT32_MAX)
        return 0;
    const platform::Surface& t =
        tile(level, static_cast<int>(lx / size), static_cast<int>(ly / size));
    const int u = static_cast<int>(lx % size), v = static_cast<int>(ly % size);
    if (u >= t.width() || v >= t.height())
        return 0;
    const platform::ColourRef c = t.pixel(u, v);
    return 0xFF000000u | (uint32_t{platform::RedOf(c)} << 16) |
           (uint32_t{platform::GreenOf(c)} << 8) | uint32_t{platform::BlueOf(c)};
}

}  // namespace marvenna::map
