#pragma once
// Large map images in bounded memory: the tile pyramid of an image beyond WholeDecodeMaxPixels
// is built once into the user's cache folder (PyramidFile.h), reading the image in strips, and
// the map draws from a few of its tiles, held decoded in a small cache of their own.
//
// The picture. draw() keeps Surface::stretch's rule (MapImageSource.h) and reads the pixels
// of level 0, the image's own, wherever the view shows at most MaxExactStep image pixels a
// screen pixel each way (1:1 up to 1:4 zoomed out): there the picture is today's whole-decode
// picture, pixel for pixel. Zoomed out further, reading level 0 would take ever more tiles
// (the whole image at View all), so the level L whose step is at most MaxExactStep is read:
// each drawn pixel is then the pixel nearest the centre of the 2^L x 2^L block that holds the
// one stretching would take (PyramidSample), at most 2^(L-1) image pixels from it in x and y.
// Level 0 is stored losslessly (zlib), so the exact part is exact for every image.
//
// Building (BuildPyramid) reads a JPEG in one pass of libjpeg scanlines (the decoder and the
// settings Qt's own reader uses, so the pixels are those of a whole decode), a TIFF of 8-bit
// samples in libtiff's strips or tiles, and any other image decoded whole within the image
// loader's limit (as before) and cut into tiles; memory: one row of tiles of each level, about
// 6 x 256 x width bytes.
//
// Threads: a PyramidImageSource is used on the user-interface thread; its build runs on a
// thread of its own that it starts, cancels and joins itself.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "map/ChartReaders.h"
#include "map/MapImageSource.h"
#include "map/PyramidFile.h"

namespace marvenna::map {

// [px] images of more pixels than this are drawn from a pyramid; up to it they are decoded
// whole, as before.
inline constexpr int64_t WholeDecodeMaxPixels = int64_t{4096} * 4096;
// Image pixels a screen pixel up to which draw() reads level 0 (see above).
inline constexpr int MaxExactStep = 4;
// [bytes] decoded tiles a source keeps at most (64 tiles of 256 x 256 x 4 bytes).
inline constexpr size_t TileCacheBytes = size_t{16} << 20;
// [px] the longest side of the overview a build fills while it runs.
inline constexpr int OverviewMaxSide = 1024;

// The image at `path` decoded whole as the map decodes an image up to WholeDecodeMaxPixels:
// the image loader, else a TIFF of the TIFF reader; nullopt with the loader's `reason`.
std::optional<platform::Surface> DecodeWholeImage(const std::string& path, std::string& reason);

// The size of the image file at `path` from its header (ChartReaders.h: ImageSizeOf); nullopt
// when it tells none.
std::optional<ImageSize> ImageFileSize(const std::string& path);

// Whether a build reads the image at `path` in strips (a baseline JPEG of 1 or 3
// components), or else the image loader would decode it whole within its limit: a large
// image that is neither is left to the image loader, which says why it cannot be shown.
bool ReadsInStrips(const std::string& path);
bool DecodesWholeWithinLimit(const std::string& path);

// The level draw() reads for `src` stretched onto `dst` in a pyramid of `levels` levels.
int DrawLevel(const PixelBox& src, const PixelBox& dst, int levels);

// Where a build stands, shared by the building thread and the user-interface thread.
struct PyramidBuildState {
    std::atomic<int64_t> rowsDone{0};
    std::atomic<int64_t> rowsTotal{1};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    bool succeeded = false;  // written before `finished`
    std::string reason;      // why not, written before `finished`
    // The overview: the image at level `overviewLevel` (0xffRRGGBB), rows from the top,
    // filled while the build runs; for a JPEG first all of it from a decode at 1:8
    // , then row by row with the level's own pixels.
    std::mutex overviewLock;
    int overviewLevel = 0;
    int overviewWidth = 0;
    int overviewHeight = 0;
    std::vector<uint32_t> overview;
    std::atomic<int> overviewRows{0};  // the rows of it filled, from the top
};

// Builds the pyramid of the image file `imagePath` into `pyramidPath` (a temporary file
// renamed when whole). False with `reason` when the image cannot be read, the cache takes no
// file ("cannot write ..."), or the build was cancelled ("cancelled"); nothing is left then.
// `state`, when given, is told the progress and the overview, and asked for cancelling.
// Once committed, the other pyramids of its folder are pruned to `budget`
// (PrunePyramidCache).
bool BuildPyramid(const std::string& imagePath, const std::string& pyramidPath,
                  const PyramidKey& key, PyramidBuildState* state, std::string& reason,
                  const PyramidCacheBudget& budget = {});

// The key of the image file at `path` (canonical path, size, modification time); nullopt
// when it cannot be looked at.
std::optional<PyramidKey> PyramidKeyOf(const std::string& path);

// The decoded tiles of one pyramid, least recently used dropped first.
class TileCache {
  public:
    explicit TileCache(size_t maxBytes) : maxBytes_(maxBytes) {}
    struct Tile {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;  // 0xffRRGGBB, rows from the top
    };
    // The tile, read by `read` when not held; null when `read` gives none.
    std::shared_ptr<const Tile> get(int level, int column, int row,
                                    const std::function<std::shared_ptr<const Tile>()>& read);
    size_t bytes() const { return bytes_; }
    size_t count() const { return order_.size(); }
    void clear();

  private:
    using Key = uint64_t;
    size_t maxBytes_;
    size_t bytes_ = 0;
    std::list<std::pair<Key, std::shared_ptr<const Tile>>> order_;  // most recent first
    std::unordered_map<Key, decltype(order_)::iterator> where_;
};

// A large image drawn from its pyramid; while the pyramid is being built, from the overview.
class PyramidImageSource final : public MapImageSource {
  public:
    // The pyramid of `imagePath` in the cache folder `cacheFolder`: a whole one of the same
    // image opens at once; otherwise a build starts on a thread of its own. Null with `reason`
    // when the image cannot be looked at.
    static std::unique_ptr<PyramidImageSource> open(const std::string& imagePath,
                                                    const std::string& cacheFolder,
                                                    std::string& reason);
    ~PyramidImageSource() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    int levels() const override;
    void draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) override;
    platform::Surface readTile(int level, int col, int row) override;

    // ---- the build ----
    bool building() const { return building_; }
    // [0, 1000] of the build done.
    int buildPermille() const;
    // The overview has every row (a JPEG's first pass at 1:8 is through).
    bool overviewWhole() const;
    // Asks the build to stop; finish() then says "cancelled".
    void cancelBuild();
    // After the building thread ended (buildEnded()): joins it, opens the pyramid; false with
    // `reason` when the build failed or was cancelled (the source keeps drawing the overview).
    bool buildEnded() const;
    bool finish(std::string& reason);
    // Tiles that could not be read (damaged since the pyramid was opened): the file is
    // removed, so that the next opening builds it anew.
    bool damaged() const { return damaged_; }
    const std::string& pyramidPath() const { return pyramidPath_; }
    const std::string& imagePath() const { return imagePath_; }
    const TileCache& tileCache() const { return cache_; }

  private:
    PyramidImageSource() : cache_(TileCacheBytes) {}
    std::shared_ptr<const TileCache::Tile> tile(int level, int col, int row);
    void drawOverview(platform::Surface& target, const PixelBox& dst, const PixelBox& src);

    int width_ = 0;
    int height_ = 0;
    std::string imagePath_;
    std::string pyramidPath_;
    PyramidKey key_;
    PyramidReader reader_;
    bool ready_ = false;
    bool building_ = false;
    bool damaged_ = false;
    std::shared_ptr<PyramidBuildState> state_;
    std::thread worker_;
    TileCache cache_;
    std::vector<uint8_t> rgb_;
};

// A large image shown from a decode scaled to at most `maxSide` pixels a side (QImageReader's
// setScaledSize), where no pyramid can be built: drawn with the stretch rule of the image's
// own pixel space mapped onto the scaled one. `scale`: image pixels per scaled pixel.
class ScaledImageSource final : public MapImageSource {
  public:
    static std::unique_ptr<ScaledImageSource> open(const std::string& imagePath, int maxSide,
                                                   std::string& reason);
    int width() const override { return width_; }
    int height() const override { return height_; }
    int levels() const override { return 1; }
    void draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) override;
    platform::Surface readTile(int level, int col, int row) override;
    const platform::Surface& scaled() const { return scaled_; }

  private:
    int width_ = 0;
    int height_ = 0;
    platform::Surface scaled_;
};

}  // namespace marvenna::map
