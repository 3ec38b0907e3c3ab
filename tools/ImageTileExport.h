#pragma once
// A calibrated map image file stored as an MBTiles tile set (MbTilesWriter.h), as
// `marvenna-tiles export` does it: an image of up to `wholeDecodeMaxPixels` pixels is decoded
// whole (Qt) and reduced by halves; a larger one is read through its tile pyramid
// (TilePyramid.h), built into the map's cache folder when it is not there yet, so that the
// image is never decoded whole. The tiles are encoded by Qt (PNG, or JPEG on white).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "map/MbTilesWriter.h"
#include "map/TilePyramid.h"

namespace marvenna::tools {

struct ImageExportSettings {
    // [px] images of more pixels than this are read through their pyramid.
    int64_t wholeDecodeMaxPixels = map::WholeDecodeMaxPixels;
    // The pyramids' cache folder (with its trailing "/"). Where none is given or it takes no
    // file, a large image is decoded whole as before, within the image loader's limit.
    std::string cacheFolder;
    // For an image read through its pyramid: told "build" while the pyramid is built and
    // "write" while the tiles are written, with the per mille done; may be empty.
    std::function<void(const char* stage, int permille)> progress;
};

struct ImageExportResult {
    map::ExportResult written;
    bool throughPyramid = false;
};

// Writes the tile set of the image at `imagePath` (calibrated as the map finds it) to `out`.
// On failure `written.ok` is false and `written.error` says why.
ImageExportResult ExportImageFile(const std::string& imagePath, const std::string& out,
                                  const map::ExportOptions& options,
                                  const ImageExportSettings& settings);

// The tiles of 256 x 256 pixels 0xAARRGGBB encoded by Qt: PNG, or JPEG with what lies beyond
// the image white.
bool EncodeTile(std::span<const uint32_t> pixels, map::TileFormat format,
                std::vector<uint8_t>& bytes, std::string& error);

// The user's pyramid cache folder, as the map finds it ($XDG_CACHE_HOME, else $HOME or the
// account's home); "" without one.
std::string UserPyramidCacheFolder();

}  // namespace marvenna::tools
