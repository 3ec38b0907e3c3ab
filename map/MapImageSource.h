#pragma once
// A map image as the map area draws it, whatever holds its pixels: a whole decoded image
// (SurfaceImageSource below), the tile pyramid of a large scan (map/TilePyramid.h), a tile set.
//
// Pixels are addressed in level-0 space: the image's own pixels at 1:1, (0, 0) the top-left,
// x right, y down, `width()` x `height()` of them (the "image pixels" of map/README.md, the
// space of a slot's srcRect). Level L (0 <= L < levels()) holds the image at 1:2^L in tiles of
// TileSize x TileSize pixels, tile (col, row) covering level-L pixels from (col, row) *
// TileSize; the tiles of the last column and row are cut to the level's size.
//
// draw() keeps Surface::stretch's rule (platform/drawing/Surface.h): destination pixel i of a row
// (0 <= i < dst.width) shows level-0 column src.x + ((2i + 1) * src.width) / (2 * dst.width),
// rows alike; only what lies inside the image and inside `target` is written. A source that
// cannot hold every level-0 pixel at hand may show another pixel near it where the view
// shrinks the image; each implementation says where and by how much.
//
// User-interface thread (draw, readTile); an implementation that builds or loads in the
// background says so itself.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "map/SlotGeometry.h"
#include "platform/drawing/Surface.h"

namespace marvenna::map {

class MapImageSource {
  public:
    // [px] the side of a tile of every level.
    static constexpr int TileSize = 256;

    virtual ~MapImageSource() = default;

    // [px] the image at level 0.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The levels at hand, at least 1 (level 0).
    virtual int levels() const = 0;

    // Draws `src` (level-0 pixels) stretched onto `dst` (pixels of `target`) by the rule
    // above. Nothing for a rectangle of zero or negative size.
    virtual void draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) = 0;

    // The tile (col, row) of `level`: TileSize x TileSize pixels, fewer at the image's right
    // and bottom edges; an empty surface for a tile outside the level or one that cannot be
    // read.
    virtual platform::Surface readTile(int level, int col, int row) = 0;
};

// A whole decoded image: one level, every pixel at hand, drawn by Surface::stretch itself.
class SurfaceImageSource final : public MapImageSource {
  public:
    explicit SurfaceImageSource(platform::Surface image) : image_(std::move(image)) {}

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    int levels() const override { return 1; }
    void draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) override;
    platform::Surface readTile(int level, int col, int row) override;

    const platform::Surface& image() const { return image_; }
    platform::Surface& image() { return image_; }

  private:
    platform::Surface image_;
};

}  // namespace marvenna::map
