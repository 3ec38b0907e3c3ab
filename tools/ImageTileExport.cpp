/*
 * Exports a calibrated image as a tile set, with one tile writer fed by one of two pixel sources.
 * ExportImageFile first needs a calibration, then takes a large image through its pyramid, which
 * OpenPyramid waits for, and decodes the others whole into ScaledImages. A large image whose
 * pyramid cannot be had falls back to the whole decode, and the reason is kept for the error text.
 * On both ways the image must have the calibration's pixel size before WriteTileSet runs, which is
 * handed EncodeTile for the tiles' bytes.
 */
#include "tools/ImageTileExport.h"

#include <pwd.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "map/ChartFiles.h"
#include "map/PyramidFile.h"
#include "map/SourceExportImage.h"

namespace marvenna::tools {

using namespace marvenna::map;

namespace {

// [MB] the decoded image may take (the map's image loader allows the same).
constexpr int ImageAllocationLimitMb = 2048;

// The image and its reductions by 2, 4, ... (made when first asked for).
class ScaledImages : public ExportImage {
  public:
    // Held as ARGB32 whatever the file's format, so that pixel() can read a row as 0xAARRGGBB
    // values.
    explicit ScaledImages(const QImage& image) {
        levels_.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    // Level n is the image halved n times, and a missing one is made from the level before it:
    // asking for 3 first also makes 1 and 2. `reduction` must not be negative. A call may grow the
    // list, so calls must not overlap between threads.
    uint32_t pixel(int reduction, int x, int y) override {
        while (static_cast<int>(levels_.size()) <= reduction) {
            const QImage& last = levels_.back();
            // Halves are rounded up so that an odd last row or column still counts: a width of 5
            // becomes 3, 2, 1 and then stays 1.
            levels_.push_back(last.scaled(std::max(1, (last.width() + 1) / 2),
                                          std::max(1, (last.height() + 1) / 2),
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32));
        }
        const QImage& image = levels_[reduction];
        // Outside the image the pixel is 0, fully transparent, which EncodeTile takes as beyond
        // the image.
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return 0;
        return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x];
    }

  private:
    std::vector<QImage> levels_;
};

ImageExportResult Failed(const std::string& error) {
    ImageExportResult r;
    r.written.error = error;
    return r;
}

// Reads the georeference without a check, so it may be called only once the chart is known to have
// one.
std::string SizeMismatch(const ChartFile& chart) {
    return chart.sourcePath + ": made for an image of " +
           std::to_string(chart.georeference->width()) + " x " +
           std::to_string(chart.georeference->height()) + " pixels";
}

// The pyramid of a large image, built when not in the cache; null with `reason` when none
// can be had (no cache folder, one that takes no file, an image the build cannot read).
std::unique_ptr<PyramidImageSource> OpenPyramid(const std::string& file,
                                                const ImageExportSettings& settings,
                                                std::string& reason) {
    if (settings.cacheFolder.empty()) {
        reason = "no cache folder (neither XDG_CACHE_HOME nor HOME)";
        return nullptr;
    }
    std::unique_ptr<PyramidImageSource> p =
        PyramidImageSource::open(file, settings.cacheFolder, reason);
    if (!p)
        return nullptr;
    // Set on each pass of the loop, so a value of 0 or more afterwards shows that a build was
    // watched; the closing 1000 is then sent.
    int told = -1;
    // Polled about ten times a second, with progress told on this thread and only when the number
    // changes. Whether the build succeeded is left to finish().
    while (p->building() && !p->buildEnded()) {
        const int permille = p->buildPermille();
        if (settings.progress && permille != told)
            settings.progress("build", permille);
        told = permille;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!p->finish(reason))
        return nullptr;
    if (settings.progress && told >= 0)
        settings.progress("build", 1000);
    return p;
}

}  // namespace

// `pixels` must hold TileSize * TileSize values, rows from the top: the QImage wraps that memory
// without copying or checking it. `bytes` is replaced only after the encoding succeeded, so on
// failure it keeps what it had.
bool EncodeTile(std::span<const uint32_t> pixels, TileFormat format, std::vector<uint8_t>& bytes,
                std::string& error) {
    QImage tile(reinterpret_cast<const uchar*>(pixels.data()), TileSize, TileSize,
                QImage::Format_ARGB32);
    QImage shown = tile;
    if (format == TileFormat::Jpeg) {
        // JPEG has no transparency: beyond the image is white.
        shown = QImage(TileSize, TileSize, QImage::Format_RGB32);
        shown.fill(Qt::white);
        for (int y = 0; y < TileSize; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(shown.scanLine(y));
            for (int x = 0; x < TileSize; ++x) {
                const uint32_t p = pixels[size_t(y) * TileSize + x];
                // Only alpha 0 stays white. A partly transparent pixel is made solid, not blended:
                // 0x80FF0000 becomes 0xFFFF0000.
                if ((p >> 24) != 0)
                    out[x] = p | 0xFF000000u;
            }
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // A quality of -1 leaves the choice to Qt.
    if (!shown.save(&buffer, format == TileFormat::Jpeg ? "JPG" : "PNG",
                    format == TileFormat::Jpeg ? 85 : -1)) {
        error = "the tile could not be encoded";
        return false;
    }
    bytes.assign(data.begin(), data.end());
    return true;
}

// An unset and an empty HOME are treated alike: the account's entry is asked instead, and null is
// passed on if that fails too. getpwuid returns shared storage, so the path is used at once.
std::string UserPyramidCacheFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    return PyramidCacheFolder(std::getenv("XDG_CACHE_HOME"), home);
}

ImageExportResult ExportImageFile(const std::string& imagePath, const std::string& out,
                                  const ExportOptions& options,
                                  const ImageExportSettings& settings) {
    const ChartFile chart = OpenChart(imagePath);
    if (!chart.georeference)
        return Failed(chart.message.empty() ? imagePath + ": no calibration found" : chart.message);
    // If the chart names an image of its own, that one is read and not the path given.
    const std::string file = chart.imagePath.empty() ? imagePath : chart.imagePath;
    int64_t lastTold = -1;
    // Tells each per mille once: of 2000, both 250 and 251 done give 125, and the second is not
    // told. The max keeps a total of 0 from dividing by zero.
    const auto writing = [&](int64_t done, int64_t total) {
        const int64_t permille = done * 1000 / std::max<int64_t>(1, total);
        if (settings.progress && permille != lastTold)
            settings.progress("write", static_cast<int>(permille));
        lastTold = permille;
        return true;
    };

    // A large image through its pyramid, never decoded whole.
    // Where its tiles cannot be built, it is decoded whole as before, within the limit.
    std::string noPyramid;
    const std::optional<ImageSize> size = ImageFileSize(file);
    std::unique_ptr<PyramidImageSource> pyramid;
    // The product is made in 64 bits, as 50000 x 50000 does not fit an int. An image of exactly
    // the limit, or of unknown size, is decoded whole.
    if (size && int64_t{size->width} * size->height > settings.wholeDecodeMaxPixels &&
        (ReadsInStrips(file) || DecodesWholeWithinLimit(file)))
        pyramid = OpenPyramid(file, settings, noPyramid);
    if (pyramid) {
        // The calibration ties positions to pixels of one image size, so another size would put
        // the tiles in the wrong place.
        if (pyramid->width() != chart.georeference->width() ||
            pyramid->height() != chart.georeference->height())
            return Failed(SizeMismatch(chart));
        SourceExportImage source(*pyramid);
        ImageExportResult r;
        r.throughPyramid = true;
        r.written = WriteTileSet(out, *chart.georeference, source, EncodeTile, options, writing);
        return r;
    }

    QImageReader reader(QString::fromStdString(file));
    // As much as the program's image loader lets a map image take (Qt's own default refuses
    // images beyond 256 MB, an 8192 x 8192 scan).
    QImageReader::setAllocationLimit(ImageAllocationLimitMb);
    // The limit set above is static in Qt, for every reader in the process, and has to be in place
    // before this read.
    QImage image = reader.read();
    if (image.isNull()) {
        return Failed(file + ": " + reader.errorString().toStdString() +
                      (noPyramid.empty() ? "" : " (its tiles cannot be built: " + noPyramid + ")"));
    }
    if (image.width() != chart.georeference->width() ||
        image.height() != chart.georeference->height())
        return Failed(SizeMismatch(chart));
    ScaledImages source(image);
    // Lets go of the decoded image before the long write. If the conversion made a copy, its
    // memory is freed here; an image already in ARGB32 shares its data with `source` and stays.
    image = QImage();
    ImageExportResult r;
    r.written = WriteTileSet(out, *chart.georeference, source, EncodeTile, options);
    return r;
}

}  // namespace marvenna::tools
