/*
 * Draws a decoded image through Surface::stretch and cuts level-0 tiles out of it as separate
 * surfaces.
 */
#include "map/MapImageSource.h"

namespace marvenna::map {

void SurfaceImageSource::draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) {
    target.stretch(dst.x, dst.y, dst.width, dst.height, image_, src.x, src.y, src.width,
                   src.height);
}

platform::Surface SurfaceImageSource::readTile(int level, int col, int row) {
    // Widened to 64 bits so that a huge col or row cannot overflow; past this test the int
    // products below fit.
    if (level != 0 || col < 0 || row < 0 || int64_t{col} * TileSize >= image_.width() ||
        int64_t{row} * TileSize >= image_.height()) {
        return {};
    }
    const int x = col * TileSize;
    const int y = row * TileSize;
    platform::Surface tile(std::min(TileSize, image_.width() - x),
                           std::min(TileSize, image_.height() - y));
    tile.copy(0, 0, tile.width(), tile.height(), image_, x, y);
    return tile;
}

}  // namespace marvenna::map
