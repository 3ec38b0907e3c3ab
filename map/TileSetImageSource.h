#pragma once
// An offline tile set (map/MbTiles.h) as a map image: level 0 is the set's deepest level over
// its bounds (TileSet::width, height), level L the set's level deepest - L, so that the map's
// zoom lands on the set's levels: a view that shrinks the image by s draws from the coarsest
// level the set holds whose pixels are no larger than s level-0 pixels (nearest neighbour of
// that level: the pixel shown is the one of the level-L pixel that holds the rule's level-0
// pixel, at most 2^L - 1 level-0 pixels from it). Missing tiles, tiles that cannot be read
// or decoded, tiles whose picture is larger than 256 x 256 pixels (never decoded) and
// transparent pixels are not drawn: the map's ground shows there.
//
// Decoded tiles are kept in a small cache of at most CachedTiles. User-interface thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "map/MapImageSource.h"
#include "map/MbTiles.h"

namespace marvenna::map {

class TileSetImageSource final : public MapImageSource {
  public:
    // Decoded tiles kept (of 256 KiB each).
    static constexpr int CachedTiles = 48;

    explicit TileSetImageSource(std::unique_ptr<TileSet> set);
    ~TileSetImageSource() override;

    int width() const override { return set_->width(); }
    int height() const override { return set_->height(); }
    // From the deepest level to the shallowest the set holds (levels between them that hold
    // no tile are drawn from the next deeper one).
    int levels() const override { return levels_; }
    void draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) override;
    platform::Surface readTile(int level, int col, int row) override;

    const TileSet& tileSet() const { return *set_; }
    // The level L draw() takes for a view that shows src.width level-0 pixels on dst.width.
    int levelFor(const PixelBox& dst, const PixelBox& src) const;

  private:
    struct Cached;
    // The decoded tile (z, x, y) of the set (XYZ), or null when missing or unreadable.
    const Cached* tile(int z, int64_t x, int64_t y);

    std::unique_ptr<TileSet> set_;
    int levels_ = 1;
    std::vector<bool> held_;  // by L: the set holds level deepest - L
    std::vector<std::unique_ptr<Cached>> cache_;
    uint64_t clock_ = 0;
};

}  // namespace marvenna::map
