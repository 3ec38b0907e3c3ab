/*
 * Turns a large map image into a file of tiles at several reductions and draws the map from it.
 * BuildPyramid takes the image row by row from a RowSource, fills a band of tiles for each level
 * and hands the packed tiles to a PyramidWriter. PyramidImageSource runs this on a worker thread
 * and shares a PyramidBuildState with it; until finish() has joined the worker and opened the
 * result, draw() shows the overview in that state. After that it draws from tiles kept in a
 * TileCache. ScaledImageSource draws from one reduced decode instead.
 */
#include "map/TilePyramid.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <jpeglib.h>
#include <tiffio.h>

#include "map/CalibrationFile.h"
#include "map/ChartFiles.h"
#include "map/ChartReaders.h"
#include "platform/drawing/ImageLoader.h"
#include "platform/io/Files.h"

namespace marvenna::map {

namespace {

constexpr int Tile = PyramidTileSize;

// ---- rows of the source image, R G B ----

class RowSource {
  public:
    virtual ~RowSource() = default;
    // Writes the next row from the top, three bytes a pixel, and moves on. False ends the read,
    // with the cause in `reason`. The end of the image is not signalled, so the caller must count
    // the rows.
    virtual bool next(uint8_t* rgb) = 0;
    std::string reason;
};

// A baseline JPEG through libjpeg's scanlines, decoded as Qt's reader does (its default
// quality: the accurate integer transform and smooth upsampling, libjpeg's defaults), so
// that the pixels are a whole decode's.
class JpegRows final : public RowSource {
  public:
    ~JpegRows() override {
        // The decompressor goes first, while the stream it reads from is still open. A start()
        // that failed early may have left only the stream, or neither.
        if (created_)
            jpeg_destroy_decompress(&info_);
        if (file_ != nullptr)
            std::fclose(file_);
    }
    // False when the file is no JPEG this reader takes in strips (progressive, CMYK): the
    // caller then decodes it whole.
    bool start(const std::string& path, unsigned scaleDenominator = 1) {
        // Through the program's one open of a regular file (never blocking on a FIFO), then
        // handed to libjpeg as a stream.
        platform::File opened;
        if (!opened.open(path, platform::FileMode::Read, platform::FileSharing::Unlocked))
            return false;
        // From here the descriptor is this object's to close: through file_ once fdopen has taken
        // it, by hand where fdopen fails.
        const int fd = opened.release();
        file_ = ::fdopen(fd, "rb");
        if (file_ == nullptr) {
            ::close(fd);
            return false;
        }
        info_.err = jpeg_std_error(&error_.manager);
        // libjpeg's own error_exit ends the process. This one keeps the message and jumps to the
        // setjmp of the method that is running; it must not return, since libjpeg does not expect
        // to go on after it.
        error_.manager.error_exit = [](j_common_ptr info) {
            auto* e = reinterpret_cast<Error*>(info->err);
            (*info->err->format_message)(info, e->message);
            std::longjmp(e->jump, 1);
        };
        error_.manager.output_message = [](j_common_ptr) {};
        // Set before the first libjpeg call that can fail. The jump point dies when this method
        // returns, so next() has to set its own.
        if (setjmp(error_.jump))
            return false;
        jpeg_create_decompress(&info_);
        created_ = true;
        jpeg_stdio_src(&info_, file_);
        jpeg_read_header(&info_, TRUE);
        if (info_.progressive_mode || jpeg_has_multiple_scans(&info_))
            return false;
        // Grey stays one byte a pixel here and is widened in next(); three components are
        // converted to RGB by libjpeg.
        if (info_.jpeg_color_space == JCS_GRAYSCALE) {
            info_.out_color_space = JCS_GRAYSCALE;
        } else if (info_.num_components == 3) {
            info_.out_color_space = JCS_RGB;
        } else {
            return false;
        }
        info_.scale_num = 1;
        info_.scale_denom = scaleDenominator;
        // The output size is known only after this call, because it depends on the scale: an image
        // 4001 px wide gives 501 columns at 1:8.
        jpeg_start_decompress(&info_);
        if (info_.output_components != (info_.out_color_space == JCS_GRAYSCALE ? 1 : 3))
            return false;
        line_.resize(size_t(info_.output_width) * size_t(info_.output_components));
        return true;
    }
    int width() const { return static_cast<int>(info_.output_width); }
    int height() const { return static_cast<int>(info_.output_height); }
    bool next(uint8_t* rgb) override {
        // An error inside libjpeg comes back here as a second return of setjmp. Nothing that needs
        // a destructor may be created between here and the libjpeg call, since the jump would skip
        // it.
        if (setjmp(error_.jump)) {
            reason = std::string("cannot decode the image: ") + error_.message;
            return false;
        }
        JSAMPROW row = line_.data();
        if (jpeg_read_scanlines(&info_, &row, 1) != 1) {
            reason = "cannot decode the image: cut short";
            return false;
        }
        if (info_.output_components == 3) {
            std::memcpy(rgb, line_.data(), line_.size());
        } else {
            for (size_t x = 0; x < line_.size(); ++x)
                rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = line_[x];
        }
        return true;
    }

  private:
    struct Error {
        // Must stay the first member: error_exit gets a pointer to the manager and casts it to the
        // Error around it.
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX] = {};
    };
    FILE* file_ = nullptr;
    jpeg_decompress_struct info_{};
    Error error_{};
    bool created_ = false;
    std::vector<uint8_t> line_;
};

// A TIFF of 8-bit RGB or grey samples (the first image of the file), stripped or tiled,
// through libtiff a row of strips or of tiles at a time: the samples as they stand, which is
// what a whole decode shows of them. Anything else (palettes, other sample sizes, alpha,
// YCbCr, planes, another orientation) the caller decodes whole.
class TiffRows final : public RowSource {
  public:
    ~TiffRows() override {
        if (tif_ != nullptr)
            TIFFClose(tif_);
    }
    bool start(const std::string& path) {
        // Through the program's one open of a regular file, as the JPEG reader; libtiff owns
        // the descriptor once it has taken the file (closed with it), not when it refuses it.
        platform::File opened;
        if (!opened.open(path, platform::FileMode::Read, platform::FileSharing::Unlocked))
            return false;
        const int fd = opened.release();
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        // Messages go to this object rather than to libtiff's global handlers, so that fail() can
        // name the cause. libtiff keeps the pointer, so the object must not move while the file is
        // open.
        TIFFOpenOptionsSetErrorHandlerExtR(options, Message, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, this);
        // The "m" turns off memory mapping: a file cut short during the read then gives a read
        // error instead of a bus error.
        tif_ = TIFFFdOpenExt(fd, path.c_str(), "rm", options);
        TIFFOpenOptionsFree(options);
        if (tif_ == nullptr) {
            ::close(fd);
            return false;
        }
        // The starting values stand for missing tags: without a size tag w or h stays 0 and is
        // refused below.
        uint32_t w = 0, h = 0;
        uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
        uint16_t orientation = ORIENTATION_TOPLEFT, extra = 0;
        uint16_t* extraTypes = nullptr;
        TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_ORIENTATION, &orientation);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
        if (!TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &photometric))
            return false;
        const bool rgb = photometric == PHOTOMETRIC_RGB && samples == 3;
        const bool grey = photometric == PHOTOMETRIC_MINISBLACK && samples == 1;
        // next() copies the samples unchanged, so whatever would need a conversion is turned away
        // here, grey with white as 0 included. The INT32_MAX tests guard the narrowing to int.
        if (!(rgb || grey) || bits != 8 || extra != 0 || planar != PLANARCONFIG_CONTIG ||
            orientation != ORIENTATION_TOPLEFT || w == 0 || h == 0 || w > INT32_MAX ||
            h > INT32_MAX) {
            return false;
        }
        width_ = int(w);
        height_ = int(h);
        samples_ = samples;
        tiled_ = TIFFIsTiled(tif_) != 0;
        if (tiled_) {
            uint32_t tw = 0, th = 0;
            TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(tif_, TIFFTAG_TILELENGTH, &th);
            // band_ holds a row of tiles over the full image width, so this limit bounds its
            // memory: 4096 rows of an RGB image 10000 px wide already take about 123 MB.
            if (tw == 0 || th == 0 || tw > 4096 || th > 4096)
                return false;
            tileWidth_ = int(tw);
            tileHeight_ = int(th);
            tile_.resize(size_t(TIFFTileSize(tif_)));
            band_.resize(size_t(tileHeight_) * size_t(width_) * samples_);
        } else {
            line_.resize(size_t(TIFFScanlineSize(tif_)));
            // next() takes width * samples bytes from the line, so a shorter scan line would be
            // read past its end.
            if (line_.size() < size_t(width_) * samples_)
                return false;
        }
        return true;
    }
    int width() const { return width_; }
    int height() const { return height_; }
    bool next(uint8_t* rgb) override {
        const uint8_t* from = nullptr;
        if (tiled_) {
            // bandTop_ starts at -1, so the first call loads a band. With tiles 256 high, rows 0
            // to 255 come from that band, and row 256 loads the next with bandTop_ = 256.
            if (y_ >= bandTop_ + tileHeight_ || bandTop_ < 0) {
                bandTop_ = y_ - y_ % tileHeight_;
                const size_t rowBytes = size_t(width_) * samples_;
                for (int x0 = 0; x0 < width_; x0 += tileWidth_) {
                    if (TIFFReadTile(tif_, tile_.data(), uint32_t(x0), uint32_t(bandTop_), 0, 0) <
                        0)
                        return fail();
                    // libtiff gives tiles at the right and bottom edges in full size, padding
                    // included, and only the part inside the image is copied. An image 1000 px
                    // wide takes 1000 - 768 = 232 columns from its fourth tile of 256.
                    const int cols = std::min(tileWidth_, width_ - x0);
                    const int rows = std::min(tileHeight_, height_ - bandTop_);
                    for (int r = 0; r < rows; ++r) {
                        // The two strides differ: a row of the band is as wide as the image, a row
                        // of the tile is always tileWidth_ wide, even where fewer columns are
                        // copied.
                        std::memcpy(&band_[size_t(r) * rowBytes + size_t(x0) * samples_],
                                    &tile_[size_t(r) * size_t(tileWidth_) * samples_],
                                    size_t(cols) * samples_);
                    }
                }
            }
            from = &band_[size_t(y_ - bandTop_) * size_t(width_) * samples_];
        } else {
            // A compressed strip is decoded in order, so the rows must be asked for from the top
            // down, as y_ does.
            if (TIFFReadScanline(tif_, line_.data(), uint32_t(y_), 0) < 0)
                return fail();
            from = line_.data();
        }
        if (samples_ == 3) {
            std::memcpy(rgb, from, size_t(width_) * 3);
        } else {
            for (int x = 0; x < width_; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = from[x];
        }
        ++y_;
        return true;
    }

  private:
    static int Message(TIFF*, void* data, const char*, const char* format, va_list args) {
        auto* self = static_cast<TiffRows*>(data);
        // Only the first message is kept, since later ones often follow from it. Returning 1 tells
        // libtiff that the message is dealt with, so its global handler is not called.
        if (self->firstError_.empty()) {
            char text[256];
            std::vsnprintf(text, sizeof text, format, args);
            self->firstError_ = text;
        }
        return 1;
    }
    static int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }
    bool fail() {
        reason = "cannot decode the image: " +
                 (firstError_.empty() ? std::string("damaged") : firstError_);
        return false;
    }
    TIFF* tif_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    size_t samples_ = 3;
    bool tiled_ = false;
    int tileWidth_ = 0;
    int tileHeight_ = 0;
    // The first image row held in band_; -1 before any tile has been read.
    int bandTop_ = -1;
    int y_ = 0;
    std::vector<uint8_t> line_;
    std::vector<uint8_t> tile_;
    std::vector<uint8_t> band_;
    std::string firstError_;
};

// Any image the map decodes whole, cut into rows.
class SurfaceRows final : public RowSource {
  public:
    explicit SurfaceRows(platform::Surface image) : image_(std::move(image)) {}
    bool next(uint8_t* rgb) override {
        const QImage& image = image_.image();
        // RGB32 rows are read straight from memory; other formats go pixel by pixel through the
        // surface.
        if (image.format() == QImage::Format_RGB32) {
            const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y_));
            for (int x = 0; x < image.width(); ++x) {
                rgb[3 * x] = static_cast<uint8_t>(qRed(from[x]));
                rgb[3 * x + 1] = static_cast<uint8_t>(qGreen(from[x]));
                rgb[3 * x + 2] = static_cast<uint8_t>(qBlue(from[x]));
            }
        } else {
            for (int x = 0; x < image.width(); ++x) {
                const platform::ColourRef c = image_.pixel(x, y_);
                rgb[3 * x] = platform::RedOf(c);
                rgb[3 * x + 1] = platform::GreenOf(c);
                rgb[3 * x + 2] = platform::BlueOf(c);
            }
        }
        ++y_;
        return true;
    }

  private:
    platform::Surface image_;
    int y_ = 0;
};

// The rows of one level's row of tiles, cut into tiles when full.
struct Band {
    PyramidLevel level;
    std::vector<int> columns;  // level-0 column of each of the level's columns
    // Room for Tile rows of the level's full width, R G B, used again for each row of tiles.
    std::vector<uint8_t> rows;
    int next = 0;  // the level's next row
};

// [tiles] packed side by side: a few cores' worth, a few MB of buffers.
int PackingThreads() {
    // hardware_concurrency may return 0 when the count is not known, which gives one thread.
    // Otherwise one core is left free: 2 cores give 1 thread, 4 give 3, and 5 or more the limit of
    // 4.
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u));
}

// Cuts the band into tiles, packs them (deflate, CRC) on up to PackingThreads() threads a
// few at a time, and writes them in order.
bool EmitBand(PyramidWriter& writer, int l, Band& band, int bandRow, int rowsInBand,
              std::string& reason) {
    const int w = band.level.width;
    const int threads = PackingThreads();
    std::vector<std::vector<uint8_t>> tiles(static_cast<size_t>(threads));
    std::vector<PyramidWriter::PackedTile> packed(static_cast<size_t>(threads));
    // With 4 threads, 10 columns go in batches of 4, 4 and 2. Each batch is written before the
    // next is packed, so the buffers are used again and do not grow with the level's width.
    for (int first = 0; first < band.level.columns; first += threads) {
        const int count = std::min(threads, band.level.columns - first);
        // Each k has its own two buffers and only reads the band, so the threads need no lock. The
        // last tile of a row is cut to the columns that are left, not padded.
        auto pack = [&](int k) {
            const int x0 = (first + k) * Tile;
            const int tw = std::min(Tile, w - x0);
            std::vector<uint8_t>& tile = tiles[size_t(k)];
            tile.resize(size_t(tw) * size_t(rowsInBand) * 3);
            for (int r = 0; r < rowsInBand; ++r) {
                std::memcpy(&tile[size_t(r) * size_t(tw) * 3],
                            &band.rows[(size_t(r) * size_t(w) + size_t(x0)) * 3], size_t(tw) * 3);
            }
            PyramidWriter::Pack(tile, packed[size_t(k)]);
        };
        std::vector<std::thread> helpers;
        for (int k = 1; k < count; ++k) helpers.emplace_back(pack, k);
        // This thread packs the first tile itself, so count - 1 helpers are enough. All must be
        // joined before the packed tiles are read; the writer is then used from this thread alone,
        // from left to right.
        pack(0);
        for (std::thread& t : helpers) t.join();
        for (int k = 0; k < count; ++k) {
            if (!writer.addPackedTile(l, first + k, bandRow, packed[size_t(k)])) {
                reason = writer.reason();
                return false;
            }
        }
    }
    return true;
}

// The overview's level: the first of at most OverviewMaxSide pixels a side.
void SetUpOverview(PyramidBuildState& state, const std::vector<PyramidLevel>& levels) {
    // The last level serves where none is small enough, so `levels` must not be empty.
    int overviewLevel = int(levels.size()) - 1;
    for (size_t l = 0; l < levels.size(); ++l) {
        if (levels[l].width <= OverviewMaxSide && levels[l].height <= OverviewMaxSide) {
            overviewLevel = int(l);
            break;
        }
    }
    // A drawing may run at the same time on another thread. Sizes and buffer change together under
    // the lock, so that it never uses one size with a buffer of another.
    std::lock_guard lock(state.overviewLock);
    state.overviewLevel = overviewLevel;
    state.overviewWidth = levels[size_t(overviewLevel)].width;
    state.overviewHeight = levels[size_t(overviewLevel)].height;
    state.overview.assign(size_t(state.overviewWidth) * size_t(state.overviewHeight), 0);
}

// The whole overview at once, before the build's own pass fills it with the level's pixels:
// a pass of libjpeg's decode at 1:8 (no inverse transform, each pixel an 8 x 8 block's mean),
// a few seconds for a sheet. What it cannot read is left to the build to report.
void QuickOverview(const std::string& path, int width, int height, PyramidBuildState& state) {
    JpegRows scaled;
    if (!scaled.start(path, 8) || scaled.width() <= 0 || scaled.height() <= 0)
        return;
    const int sw = scaled.width();
    const int sh = scaled.height();
    // Read without the lock, because during the build only this thread changes the overview's
    // level and size.
    const int level = state.overviewLevel;
    // For each overview column its column in the 1:8 image: one that samples image column 1000
    // takes 1000 / 8 = 125. The minimum keeps the last ones inside the scaled row.
    std::vector<int> columns(size_t(state.overviewWidth));
    for (int ox = 0; ox < state.overviewWidth; ++ox)
        columns[size_t(ox)] = std::min(PyramidSample(level, ox, width) / 8, sw - 1);
    std::vector<uint8_t> line(size_t(sw) * 3);
    int oy = 0;
    for (int sy = 0; sy < sh && oy < state.overviewHeight; ++sy) {
        if (state.cancel.load() || !scaled.next(line.data()))
            return;
        // An overview finer than 1:8 has several rows on one scaled row, and all of them are
        // filled from it. Scaled rows that no overview row samples are decoded and passed over.
        while (oy < state.overviewHeight &&
               std::min(PyramidSample(level, oy, height) / 8, sh - 1) == sy) {
            std::lock_guard lock(state.overviewLock);
            uint32_t* o = &state.overview[size_t(oy) * size_t(state.overviewWidth)];
            for (int ox = 0; ox < state.overviewWidth; ++ox) {
                const uint8_t* p = &line[size_t(columns[size_t(ox)]) * 3];
                o[ox] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            ++oy;
            // Raised only after the row is written, under the same lock, so a drawing does not
            // take a row that is still empty.
            state.overviewRows.store(oy);
        }
    }
}

// Feeds all levels in a single pass, so that image rows need not be kept. Each level has one band
// and the number of its next row, and takes the image row that PyramidSample names for it; the
// reduced levels thus pick pixels and do not average them. `state` may be null, for a build
// without progress, overview or cancelling.
bool BuildFromRows(RowSource& source, int width, int height, PyramidWriter& writer,
                   PyramidBuildState* state, std::string& reason) {
    const std::vector<PyramidLevel>& levels = writer.levels();
    std::vector<Band> bands(levels.size());
    for (size_t l = 0; l < levels.size(); ++l) {
        Band& b = bands[l];
        b.level = levels[l];
        b.columns.resize(size_t(b.level.width));
        for (int x = 0; x < b.level.width; ++x)
            b.columns[size_t(x)] = PyramidSample(int(l), x, width);
        b.rows.resize(size_t(Tile) * size_t(b.level.width) * 3);
    }
    // For a JPEG the overview is already set up and perhaps filled by QuickOverview; setting it up
    // again would wipe it.
    if (state != nullptr && state->overview.empty())
        SetUpOverview(*state, levels);
    const int overviewLevel = state != nullptr ? state->overviewLevel : -1;
    std::vector<uint8_t> line(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // Looked at once for each image row. The false return keeps BuildPyramid from committing
        // what has been written so far.
        if (state != nullptr && state->cancel.load()) {
            reason = "cancelled";
            return false;
        }
        if (!source.next(line.data())) {
            reason = source.reason;
            return false;
        }
        for (size_t l = 0; l < bands.size(); ++l) {
            Band& b = bands[l];
            // A level takes its rows in order and at most one from each image row. This relies on
            // PyramidSample rising with every row of a level: were a sample passed over, the level
            // would wait for it to the end.
            if (b.next >= b.level.height || PyramidSample(int(l), b.next, height) != y)
                continue;
            const int r = b.next % Tile;
            uint8_t* to = &b.rows[size_t(r) * size_t(b.level.width) * 3];
            if (l == 0) {
                std::memcpy(to, line.data(), line.size());
            } else {
                for (int x = 0; x < b.level.width; ++x)
                    std::memcpy(to + 3 * x, &line[size_t(b.columns[size_t(x)]) * 3], 3);
            }
            // In a JPEG's overview these rows replace the block means of the quick pass with the
            // level's own pixels.
            if (int(l) == overviewLevel) {
                std::lock_guard lock(state->overviewLock);
                uint32_t* o = &state->overview[size_t(b.next) * size_t(b.level.width)];
                for (int x = 0; x < b.level.width; ++x)
                    o[x] = 0xFF000000u | uint32_t(to[3 * x]) << 16 | uint32_t(to[3 * x + 1]) << 8 |
                           to[3 * x + 2];
                // The count only rises. After a quick overview it already stands at the full
                // height, and lowering it would hide rows that can be shown.
                if (state->overviewRows.load() < b.next + 1)
                    state->overviewRows.store(b.next + 1);
            }
            ++b.next;
            // A band goes out when it is full or the level ends. A level of 2 * Tile + 10 rows
            // gives tile rows 0, 1 and 2 with Tile, Tile and 10 rows. b.next is already one ahead,
            // hence the - 1.
            if (r == Tile - 1 || b.next == b.level.height) {
                if (!EmitBand(writer, int(l), b, (b.next - 1) / Tile, r + 1, reason))
                    return false;
            }
        }
        if (state != nullptr)
            state->rowsDone.store(y + 1);
    }
    return true;
}

// Parts a build of ours left behind (a crash, a power cut): "<pyramid>.part-<pid>-<n>" of a
// process that is gone.
void RemoveLeftParts(const std::string& pyramidPath) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the folder is then empty and the
    // whole path is the name.
    const size_t slash = pyramidPath.rfind('/');
    const std::string folder = pyramidPath.substr(0, slash + 1);
    const std::string prefix = pyramidPath.substr(slash + 1) + ".part-";
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // strtol stops at the dash after the number, so "812-3" gives 812.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM for
        // another user's process, counts as alive and keeps the file. This process's own parts
        // stay too, as another of its builds may be writing them. A name without a number gives 0
        // and is removed.
        if (pid > 0 && (pid == getpid() || kill(pid_t(pid), 0) == 0 || errno != ESRCH))
            continue;
        ::unlink((folder + name).c_str());
    }
    closedir(dir);
}

// The size the header of the image at `path` tells, read by `reader` over `device` (opened
// through File, the format told by the contents); false with `reason` set when the file does
// not open or tells no size.
bool ReadImageSize(const std::string& path, QFile& device, QImageReader& reader, QSize& size,
                   std::string& reason) {
    // The reader keeps a pointer to the device without owning it, so the device must live longer:
    // callers declare it first. After success the same reader can go on to decode the pixels.
    if (platform::OpenImageDevice(path, device, platform::FileSharing::Unlocked) == 0) {
        reader.setDevice(&device);
        reader.setDecideFormatFromContent(true);
        size = reader.size();
        if (size.isValid() && !size.isEmpty())
            return true;
    }
    reason = "cannot read the image's size";
    return false;
}

// A folder that is already there is no error. The error_code form reports a failure through
// `reason` instead of throwing.
bool MakeFolders(const std::string& folder, std::string& reason) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        reason = "cannot make the folder " + folder + ": " + error.message();
        return false;
    }
    return true;
}

// A file as bytes at any offset, with the length taken once at opening. A file that is empty or
// did not open is not ok().
class FileBytes final : public ByteSource {
  public:
    explicit FileBytes(const std::string& path) {
        platform::File opened;
        if (!opened.open(path, platform::FileMode::Read, platform::FileSharing::Unlocked))
            return;
        const int64_t length = opened.length();
        fd_ = opened.release();
        if (length > 0)
            size_ = uint64_t(length);
    }
    ~FileBytes() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0 && size_ > 0; }
    uint64_t size() const override { return size_; }
    // pread may give less than asked, so it is repeated until `count` is reached or the file ends,
    // and again after a signal. A result below `count` means the end of the file; an error gives
    // -1 even when some bytes had been read.
    int64_t read(uint64_t offset, void* buffer, size_t count) override {
        size_t done = 0;
        while (done < count) {
            const ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, count - done,
                                    static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            done += size_t(n);
        }
        return static_cast<int64_t>(done);
    }

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

}  // namespace

// Tries the same two readers as BuildPyramid, in the same order, but stops before any row is read.
bool ReadsInStrips(const std::string& path) {
    JpegRows jpeg;
    if (jpeg.start(path))
        return true;
    TiffRows tiff;
    return tiff.start(path);
}

// Judges by the header alone, without decoding; a format or size that cannot be told gives false.
bool DecodesWholeWithinLimit(const std::string& path) {
    QFile device;
    if (platform::OpenImageDevice(path, device, platform::FileSharing::Unlocked) != 0)
        return false;
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (format.isEmpty() || !size.isValid())
        return false;
    // An indexed image takes less memory for a pixel than one in full colour, so the estimate has
    // to know which it is.
    const QImage::Format kind = reader.imageFormat();
    const bool palette = kind == QImage::Format_Indexed8 || kind == QImage::Format_Mono ||
                         kind == QImage::Format_MonoLSB;
    return platform::SurfaceBytes(size.width(), size.height(), palette) <=
           uint64_t{platform::ImageAllocationLimitMb} << 20;
}

std::optional<ImageSize> ImageFileSize(const std::string& path) {
    FileBytes bytes(path);
    if (!bytes.ok())
        return std::nullopt;
    return ImageSizeOf(bytes);
}

// Tries the image loader first and, for a TIFF it refuses, DecodeTiff. When the second attempt
// fails as well, `reason` still holds the loader's message; when it succeeds, `reason` is emptied.
std::optional<platform::Surface> DecodeWholeImage(const std::string& path, std::string& reason) {
    platform::ImageLoader loader;
    std::optional<platform::Surface> image = loader.load(path);
    reason = loader.lastError();
    if (image)
        return image;
    {
        platform::File f;
        // Only a file with the signature of a classic TIFF goes on, in either byte order; others
        // would be read into memory in vain.
        unsigned char magic[4] = {};
        if (!f.open(path, platform::FileMode::Read, platform::FileSharing::Shared) ||
            f.read(magic, sizeof magic) != 4 ||
            !((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42) ||
              (magic[0] == 'M' && magic[1] == 'M' && magic[3] == 42))) {
            return std::nullopt;
        }
    }
    std::string bytes, error;
    // The limit passed is 1 << 31 bytes, or 2 GiB.
    if (!ReadWholeFile(path, size_t{1} << 31, bytes, error))
        return std::nullopt;
    MemorySource source(bytes);
    const std::optional<TiffPixels> pixels = DecodeTiff(source, error);
    if (!pixels)
        return std::nullopt;
    reason.clear();
    return platform::Surface::FromArgb32(pixels->width, pixels->height, pixels->argb);
}

// Gives the finest level at which neither direction steps over more than MaxExactStep level pixels
// for one destination pixel, or the coarsest if there is none. A source 8 * MaxExactStep times as
// wide as its destination, and no more than that in height, gets level 3: 8 is above 1, 2 and 4,
// but not above 8. The products are 64-bit so that they do not overflow.
int DrawLevel(const PixelBox& src, const PixelBox& dst, int levels) {
    int level = 0;
    while (level + 1 < levels &&
           (int64_t{src.width} > int64_t{MaxExactStep} * dst.width << level ||
            int64_t{src.height} > int64_t{MaxExactStep} * dst.height << level)) {
        ++level;
    }
    return level;
}

// Size and modification time stand in for the contents, so an edited image normally gets another
// key. Only a regular file has a key; a folder, a pipe or a missing file gives none.
std::optional<PyramidKey> PyramidKeyOf(const std::string& path) {
    const platform::PathFacts facts = platform::FactsOf(path);
    if (facts.kind != platform::PathKind::Regular)
        return std::nullopt;
    PyramidKey key;
    key.canonicalPath = CanonicalImagePath(path);
    key.size = facts.size;
    key.modifiedNs = facts.modifiedNs;
    return key;
}

// Takes the first reader that accepts the image, writes all levels in one pass and commits last,
// so each earlier failure returns without a commit. It runs on the calling thread; `state` may be
// null.
bool BuildPyramid(const std::string& imagePath, const std::string& pyramidPath,
                  const PyramidKey& key, PyramidBuildState* state, std::string& reason,
                  const PyramidCacheBudget& budget) {
    RemoveLeftParts(pyramidPath);
    JpegRows jpeg;
    TiffRows tiff;
    std::unique_ptr<RowSource> whole;
    RowSource* rows = &jpeg;
    int width = 0;
    int height = 0;
    bool isJpeg = false;
    if (jpeg.start(imagePath)) {
        width = jpeg.width();
        height = jpeg.height();
        isJpeg = true;
    } else if (tiff.start(imagePath)) {
        width = tiff.width();
        height = tiff.height();
        rows = &tiff;
    } else {
        // This way holds the whole image in memory, and a cancel is not noticed until the decode
        // is over.
        std::optional<platform::Surface> image = DecodeWholeImage(imagePath, reason);
        if (!image)
            return false;
        width = image->width();
        height = image->height();
        whole = std::make_unique<SurfaceRows>(std::move(*image));
        rows = whole.get();
    }
    if (state != nullptr)
        state->rowsTotal = std::max(1, height);
    PyramidWriter writer;
    if (!writer.open(pyramidPath, key, width, height)) {
        reason = writer.reason();
        return false;
    }
    // Only a JPEG has the cheap decode at 1:8. It uses a second reader of its own, so that the
    // rows of `jpeg` are all left for the main pass.
    if (state != nullptr && isJpeg) {
        SetUpOverview(*state, writer.levels());
        QuickOverview(imagePath, width, height, *state);
    }
    if (!BuildFromRows(*rows, width, height, writer, state, reason))
        return false;
    if (!writer.commit()) {
        reason = writer.reason();
        return false;
    }
    // The cache is pruned only after the commit, so a failed or cancelled build does not touch the
    // other pyramids.
    const size_t slash = pyramidPath.rfind('/');
    PrunePyramidCache(slash == std::string::npos ? "" : pyramidPath.substr(0, slash + 1),
                      pyramidPath, budget);
    return true;
}

// ---- the tile cache ----

std::shared_ptr<const TileCache::Tile> TileCache::get(
    int level, int column, int row, const std::function<std::shared_ptr<const Tile>()>& read) {
    // Level, row and column in one number, with 24 bits each for row and column: level 2, row 3,
    // column 5 is 2 << 48 | 3 << 24 | 5. Rows and columns must stay below 2^24 to be told apart.
    const Key key = uint64_t(uint32_t(level)) << 48 | uint64_t(uint32_t(row) & 0xFFFFFF) << 24 |
                    (uint32_t(column) & 0xFFFFFF);
    if (const auto found = where_.find(key); found != where_.end()) {
        // splice moves the entry to the front without copying it, so the iterators kept in where_
        // stay valid. The front is the latest used, the back the first to go.
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }
    std::shared_ptr<const Tile> tile = read();
    // A failed read is not remembered, so the next call for this tile reads again.
    if (!tile)
        return nullptr;
    const size_t size = tile->pixels.size() * sizeof(uint32_t);
    // Room is made before the tile goes in. The loop also ends when the list is empty, so a tile
    // larger than maxBytes_ is still kept, alone. Whoever holds a dropped tile keeps it alive
    // through the shared_ptr.
    while (!order_.empty() && bytes_ + size > maxBytes_) {
        bytes_ -= order_.back().second->pixels.size() * sizeof(uint32_t);
        where_.erase(order_.back().first);
        order_.pop_back();
    }
    order_.emplace_front(key, tile);
    where_[key] = order_.begin();
    bytes_ += size;
    return tile;
}

void TileCache::clear() {
    order_.clear();
    where_.clear();
    bytes_ = 0;
}

// ---- the pyramid as a map image ----

std::unique_ptr<PyramidImageSource> PyramidImageSource::open(const std::string& imagePath,
                                                             const std::string& cacheFolder,
                                                             std::string& reason) {
    const std::optional<PyramidKey> key = PyramidKeyOf(imagePath);
    if (!key) {
        reason = "file not found";
        return nullptr;
    }
    std::unique_ptr<PyramidImageSource> s(new PyramidImageSource());
    s->imagePath_ = imagePath;
    s->key_ = *key;
    s->pyramidPath_ = PyramidFileName(cacheFolder, key->canonicalPath);
    // A pyramid that fits the key is used at once, without a thread and with state_ left null,
    // which the other methods take to mean that there is no build.
    if (s->reader_.open(s->pyramidPath_, *key)) {
        s->width_ = s->reader_.width();
        s->height_ = s->reader_.height();
        s->ready_ = true;
        return s;
    }
    // The size first, from the header, so that the map is placed while the build runs.
    QFile device;
    QImageReader header;
    QSize size;
    if (!ReadImageSize(imagePath, device, header, size, reason))
        return nullptr;
    if (!MakeFolders(cacheFolder, reason))
        return nullptr;
    // A file of that name must be writable here before a thread is started for it.
    {
        // Named like a part of this process, so that a probe left by a crash is removed by a later
        // RemoveLeftParts.
        const std::string probe = s->pyramidPath_ + ".part-" + std::to_string(getpid()) + "-probe";
        platform::File file;
        if (!file.open(probe, platform::FileMode::Write, platform::FileSharing::Unlocked)) {
            reason = "cannot write " + probe + ": " + file.errorText();
            return nullptr;
        }
        file.close();
        ::unlink(probe.c_str());
    }
    s->width_ = size.width();
    s->height_ = size.height();
    s->building_ = true;
    s->state_ = std::make_shared<PyramidBuildState>();
    s->state_->rowsTotal.store(s->height_);
    // The thread has copies of its own of what it reads.
    s->worker_ =
        std::thread([state = s->state_, image = imagePath, pyramid = s->pyramidPath_, k = *key] {
            std::string why;
            const bool ok = BuildPyramid(image, pyramid, k, state.get(), why);
            // The outcome is written before `finished` is raised, so that it is complete for
            // whoever sees buildEnded() return true.
            state->succeeded = ok;
            state->reason = why;
            state->finished.store(true);
        });
    return s;
}

// Destroying a std::thread that is still joinable would end the program. The wait lasts until the
// build next looks at `cancel`, which it does between rows but not during a whole decode.
PyramidImageSource::~PyramidImageSource() {
    if (worker_.joinable()) {
        state_->cancel.store(true);
        worker_.join();
    }
}

// Until finish() has opened the pyramid the source counts as one level, although readTile() gives
// only empty surfaces until then.
int PyramidImageSource::levels() const {
    return ready_ ? int(reader_.levels().size()) : 1;
}

// 1500 of 6000 rows give 250. Without a build, as when the pyramid was found at opening, the
// answer is 1000.
int PyramidImageSource::buildPermille() const {
    if (!state_)
        return 1000;
    return static_cast<int>(state_->rowsDone.load() * 1000 /
                            std::max<int64_t>(1, state_->rowsTotal.load()));
}

// False again after finish() has succeeded, since that empties the overview.
bool PyramidImageSource::overviewWhole() const {
    if (!state_)
        return false;
    std::lock_guard lock(state_->overviewLock);
    return !state_->overview.empty() && state_->overviewRows.load() >= state_->overviewHeight;
}

void PyramidImageSource::cancelBuild() {
    if (state_)
        state_->cancel.store(true);
}

// True once the worker is through, whether it succeeded or not. The pyramid cannot be used until
// finish() has been called.
bool PyramidImageSource::buildEnded() const {
    return state_ && state_->finished.load();
}

// Waits for the worker and then changes over from the overview to the pyramid. It blocks while the
// build runs, so a caller that must not wait asks buildEnded() first. Later calls return the same
// outcome but set no reason.
bool PyramidImageSource::finish(std::string& reason) {
    if (!building_)
        return ready_;
    if (worker_.joinable())
        worker_.join();
    building_ = false;
    if (!state_->succeeded) {
        reason = state_->reason;
        return false;
    }
    if (!reader_.open(pyramidPath_, key_)) {
        reason = reader_.reason();
        return false;
    }
    // The map was placed by the size read from the header in open(), and draw() reckons with it,
    // so tiles of another size cannot be used.
    if (reader_.width() != width_ || reader_.height() != height_) {
        reason = "the image changed while its tiles were built";
        return false;
    }
    ready_ = true;
    std::lock_guard lock(state_->overviewLock);
    state_->overview = {};
    return true;
}

// On a miss, reads the tile into rgb_ and keeps it as opaque 32-bit pixels. rgb_ and the cache are
// used without a lock, so only one thread at a time may call this.
std::shared_ptr<const TileCache::Tile> PyramidImageSource::tile(int level, int col, int row) {
    return cache_.get(level, col, row, [&]() -> std::shared_ptr<const TileCache::Tile> {
        if (!reader_.readTile(level, col, row, rgb_)) {
            // damaged_ makes the removal happen once, however many tiles fail. The source itself
            // goes on with the reader it has, and tiles that can still be read are drawn.
            if (!damaged_) {
                damaged_ = true;
                // Never trusted again: the next opening builds it anew.
                ::unlink(pyramidPath_.c_str());
            }
            return nullptr;
        }
        const PyramidLevel& l = reader_.levels()[size_t(level)];
        auto t = std::make_shared<TileCache::Tile>();
        // Tiles at the right and bottom edges are smaller: a level 2 * Tile + 10 px wide has a
        // third column of tiles 10 px wide.
        t->width = std::min(Tile, l.width - col * Tile);
        t->height = std::min(Tile, l.height - row * Tile);
        t->pixels.resize(size_t(t->width) * size_t(t->height));
        for (size_t i = 0; i < t->pixels.size(); ++i) {
            t->pixels[i] = 0xFF000000u | uint32_t(rgb_[3 * i]) << 16 |
                           uint32_t(rgb_[3 * i + 1]) << 8 | rgb_[3 * i + 2];
        }
        return t;
    });
}

namespace {

// The destination columns (or rows) [first, last) inside the target, and for each the level-0
// coordinate the stretch rule takes (-1: outside the image).
struct Axis {
    // Counted from the start of the destination box, not of the target; source[0] belongs to
    // `first`.
    int64_t first = 0;
    int64_t last = 0;
    std::vector<int> source;
};
// Each destination pixel takes the source pixel under its centre, reckoned in whole numbers. With
// dstPos -10, dstSize 100, targetSize 50 and 200 source pixels from 0, `first` is 10 and `last`
// 60, and i = 10 takes 21 * 200 / 200 = 21. A box wholly outside the target gives an empty
// `source`.
Axis StretchAxis(int dstPos, int dstSize, int targetSize, int srcPos, int srcSize, int imageSize) {
    Axis a;
    a.first = std::max<int64_t>(0, -int64_t{dstPos});
    a.last = std::min<int64_t>(dstSize, int64_t{targetSize} - dstPos);
    for (int64_t i = a.first; i < a.last; ++i) {
        const int64_t s = srcPos + (2 * i + 1) * srcSize / (2 * int64_t{dstSize});
        a.source.push_back((s < 0 || s >= imageSize) ? -1 : static_cast<int>(s));
    }
    return a;
}

// `direct` may be set only for Format_RGB32, whose pixels are laid out as QRgb. x and y are not
// checked here; callers take them from a StretchAxis, which keeps them inside the target.
void PutPixel(platform::Surface& target, QImage& image, bool direct, int x, int y, uint32_t argb) {
    if (direct) {
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = argb;
    } else {
        target.setPixel(
            x, y, platform::MakeColour(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)));
    }
}

}  // namespace

void PyramidImageSource::draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) {
    if (dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0 || target.isEmpty())
        return;
    if (!ready_) {
        drawOverview(target, dst, src);
        return;
    }
    // Both axes are worked out in level-0 pixels and shifted to the level later, so the map lies
    // in the same place whichever level is drawn.
    const Axis xs = StretchAxis(dst.x, dst.width, target.width(), src.x, src.width, width_);
    const Axis ys = StretchAxis(dst.y, dst.height, target.height(), src.y, src.height, height_);
    if (xs.first >= xs.last || ys.first >= ys.last)
        return;
    const int level = DrawLevel(src, dst, int(reader_.levels().size()));
    // Each column's tile column (an index into `tileColumns`) and its column in the tile.
    std::vector<int> tileColumns;
    std::vector<int> columnTile(xs.source.size(), -1);
    std::vector<int> columnIn(xs.source.size(), 0);
    for (size_t k = 0; k < xs.source.size(); ++k) {
        if (xs.source[k] < 0)
            continue;
        const int lx = xs.source[k] >> level;
        const int tc = lx / Tile;
        // The source columns never go back, so equal tile columns stand side by side, and
        // comparing with the last one is enough to list each once.
        if (tileColumns.empty() || tileColumns.back() != tc)
            tileColumns.push_back(tc);
        columnTile[k] = int(tileColumns.size()) - 1;
        columnIn[k] = lx % Tile;
    }
    QImage& image = target.image();
    const bool direct = image.format() == QImage::Format_RGB32;
    // The tiles of the current tile row, fetched again only when that row changes. Holding them
    // here keeps them alive even if the cache drops one while its neighbours are read.
    std::vector<std::shared_ptr<const TileCache::Tile>> tiles(tileColumns.size());
    int tileRow = -1;
    for (size_t j = 0; j < ys.source.size(); ++j) {
        if (ys.source[j] < 0)
            continue;
        const int ly = ys.source[j] >> level;
        if (ly / Tile != tileRow) {
            tileRow = ly / Tile;
            for (size_t m = 0; m < tileColumns.size(); ++m)
                tiles[m] = tile(level, tileColumns[m], tileRow);
        }
        const int y = static_cast<int>(dst.y + ys.first + int64_t(j));
        const int inRow = ly % Tile;
        QRgb* to = direct ? reinterpret_cast<QRgb*>(image.scanLine(y)) : nullptr;
        for (size_t k = 0; k < xs.source.size(); ++k) {
            const int m = columnTile[k];
            // Columns outside the image and tiles that could not be read leave the target as it
            // was.
            if (m < 0 || !tiles[size_t(m)])
                continue;
            const TileCache::Tile& t = *tiles[size_t(m)];
            const uint32_t argb = t.pixels[size_t(inRow) * size_t(t.width) + size_t(columnIn[k])];
            const int x = static_cast<int>(dst.x + xs.first + int64_t(k));
            if (direct)
                to[x] = argb;
            else
                PutPixel(target, image, false, x, y, argb);
        }
    }
}

void PyramidImageSource::drawOverview(platform::Surface& target, const PixelBox& dst,
                                      const PixelBox& src) {
    const Axis xs = StretchAxis(dst.x, dst.width, target.width(), src.x, src.width, width_);
    const Axis ys = StretchAxis(dst.y, dst.height, target.height(), src.y, src.height, height_);
    QImage& image = target.image();
    const bool direct = image.format() == QImage::Format_RGB32;
    // Held for the whole drawing, because the worker writes these pixels; it waits at its next
    // overview row meanwhile.
    std::lock_guard lock(state_->overviewLock);
    if (state_->overview.empty())
        return;  // the build has not begun
    const int level = state_->overviewLevel;
    const int filled = state_->overviewRows.load();
    for (size_t j = 0; j < ys.source.size(); ++j) {
        if (ys.source[j] < 0)
            continue;
        // The minimum keeps the index inside the overview where the shifted row falls past its
        // last one.
        const int oy = std::min(ys.source[j] >> level, state_->overviewHeight - 1);
        // Rows the build has not reached yet stay as they are.
        if (oy >= filled)
            continue;
        const uint32_t* from = &state_->overview[size_t(oy) * size_t(state_->overviewWidth)];
        const int y = static_cast<int>(dst.y + ys.first + int64_t(j));
        for (size_t k = 0; k < xs.source.size(); ++k) {
            if (xs.source[k] < 0)
                continue;
            const int ox = std::min(xs.source[k] >> level, state_->overviewWidth - 1);
            PutPixel(target, image, direct, static_cast<int>(dst.x + xs.first + int64_t(k)), y,
                     from[ox]);
        }
    }
}

// An empty surface means that there is no such tile: the pyramid is not ready, the level is out of
// range, or the tile could not be read.
platform::Surface PyramidImageSource::readTile(int level, int col, int row) {
    if (!ready_ || level < 0 || level >= int(reader_.levels().size()))
        return {};
    const std::shared_ptr<const TileCache::Tile> t = tile(level, col, row);
    if (!t)
        return {};
    return platform::Surface::FromArgb32(t->width, t->height, t->pixels);
}

// ---- a scaled decode ----

std::unique_ptr<ScaledImageSource> ScaledImageSource::open(const std::string& imagePath,
                                                           int maxSide, std::string& reason) {
    QFile device;
    QImageReader reader;
    QSize size;
    if (!ReadImageSize(imagePath, device, reader, size, reason))
        return nullptr;
    // The pixels stay as stored, to agree with the size from the header; a turn by the file's
    // orientation tag could swap the sides.
    reader.setAutoTransform(false);
    // The longer side becomes maxSide: 8000 x 4000 with 2000 gives 2000 x 1000. expandedTo keeps a
    // very thin image from vanishing: 10000 x 1 becomes 2000 x 1 instead of 2000 x 0.
    reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo({1, 1}));
    const QImage image = reader.read();
    if (image.isNull()) {
        reason = "cannot decode the image: " + reader.errorString().toStdString();
        return nullptr;
    }
    std::unique_ptr<ScaledImageSource> s(new ScaledImageSource());
    // The source reports the full size although it keeps only the reduced picture; draw() converts
    // between the two.
    s->width_ = size.width();
    s->height_ = size.height();
    s->scaled_ = platform::Surface(image);
    return s;
}

void ScaledImageSource::draw(platform::Surface& target, const PixelBox& dst, const PixelBox& src) {
    if (dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0)
        return;
    const Axis xs = StretchAxis(dst.x, dst.width, target.width(), src.x, src.width, width_);
    const Axis ys = StretchAxis(dst.y, dst.height, target.height(), src.y, src.height, height_);
    QImage& image = target.image();
    const bool direct = image.format() == QImage::Format_RGB32;
    const int sw = scaled_.width();
    const int sh = scaled_.height();
    for (size_t j = 0; j < ys.source.size(); ++j) {
        if (ys.source[j] < 0)
            continue;
        // From image rows to rows of the reduced picture: with 4000 rows reduced to 1000, row 3999
        // gives 999, so the result stays below sh. The product is 64-bit because it can pass the
        // range of int.
        const int sy = static_cast<int>(int64_t{ys.source[j]} * sh / height_);
        const int y = static_cast<int>(dst.y + ys.first + int64_t(j));
        for (size_t k = 0; k < xs.source.size(); ++k) {
            if (xs.source[k] < 0)
                continue;
            const int sx = static_cast<int>(int64_t{xs.source[k]} * sw / width_);
            const platform::ColourRef c = scaled_.pixel(sx, sy);
            PutPixel(target, image, direct, static_cast<int>(dst.x + xs.first + int64_t(k)), y,
                     0xFF000000u | uint32_t(platform::RedOf(c)) << 16 |
                         uint32_t(platform::GreenOf(c)) << 8 | platform::BlueOf(c));
        }
    }
}

// The reduced picture is shown through draw() alone, so there is no tile to give at any level.
platform::Surface ScaledImageSource::readTile(int, int, int) {
    return {};
}

}  // namespace marvenna::map
