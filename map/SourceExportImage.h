#pragma once
// A map image source (MapImageSource.h: a whole decoded image, the tile pyramid of a large
// scan, a tile set) as the image a tile set export samples (MbTilesWriter.h), so that a scan
// shown from its pyramid is stored without being decoded whole: reduction L reads the
// source's level L, and beyond its coarsest level samples that level every 2^(L - coarsest)
// pixels. A few of the source's tiles are kept (CachedTiles); one thread at a time, the
// source's own (the user-interface thread for the map's sources).

#include <cstdint>
#include <vector>

#include "map/MapImageSource.h"
#include "map/MbTilesWriter.h"

namespace marvenna::map {

class SourceExportImage final : public ExportImage {
  public:
    static constexpr int CachedTiles = 32;

    // `source` must outlive this.
    explicit SourceExportImage(MapImageSource& source) : source_(source) {}
    uint32_t pixel(int reduction, int x, int y) override;

  private:
    struct Cached {
        int level = -1, col = -1, row = -1;
        platform::Surface tile;
        uint64_t used = 0;
    };
    const platform::Surface& tile(int level, int col, int row);

    MapImageSource& source_;
    std::vector<Cached> cache_;
    uint64_t clock_ = 0;
};

}  // namespace marvenna::map
