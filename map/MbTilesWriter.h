#pragma once
// A calibrated map image stored as an MBTiles tile set, for other programs (and for ours):
// the image reprojected through its georeference into Web Mercator tiles of 256 x 256 pixels
// at a range of levels, rows in TMS order, PNG or JPEG. Qt-free: the caller samples the
// image and encodes the tiles. The file is built beside the target under a temporary name
// and renamed over it when whole; a failure leaves what was there.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "map/Georeference.h"
#include "map/MbTiles.h"

namespace marvenna::map {

// The most tiles one export writes (about a level 19 sheet of 60 x 60 km); beyond it the
// levels asked for are refused.
inline constexpr int64_t MaxExportTiles = 4'000'000;

// The image the tiles are made from.
class ExportImage {
  public:
    virtual ~ExportImage() = default;
    // 0xAARRGGBB of pixel (x, y) of the image reduced by 2^reduction (0: the image itself;
    // x, y in the reduced image's pixels); alpha 0 outside it.
    virtual uint32_t pixel(int reduction, int x, int y) = 0;
};

// Encodes a tile of 256 x 256 pixels 0xAARRGGBB, rows from the top.
using TileEncoder = std::function<bool(std::span<const uint32_t> pixels, TileFormat format,
                                       std::vector<uint8_t>& bytes, std::string& error)>;

struct ExportOptions {
    TileFormat format = TileFormat::Png;  // Png or Jpeg
    int minZoom = -1;                     // -1: chosen (ExportLevels)
    int maxZoom = -1;
    std::string name;
    std::string description;
};

// The levels an image is stored at: the deepest is the first whose pixels on the ground are
// no larger than the image's at its centre (nothing is lost), the shallowest the one at which
// the whole image fits about one tile. False where the image has no place in Web Mercator.
bool ExportLevels(const Georeference& georeference, int& minZoom, int& maxZoom);

struct ExportResult {
    bool ok = false;
    std::string error;
    int minZoom = 0;
    int maxZoom = 0;
    int64_t tiles = 0;  // written (tiles wholly outside the image are left out)
    LatLonBox bounds;
};

// Writes the tile set of the image to `path`. `progress` (may be empty) is told the tiles
// done and the tiles to do; returning false cancels, leaving the former file.
ExportResult WriteTileSet(const std::string& path, const Georeference& georeference,
                          ExportImage& image, const TileEncoder& encoder,
                          const ExportOptions& options,
                          const std::function<bool(int64_t done, int64_t total)>& progress = {});

}  // namespace marvenna::map
