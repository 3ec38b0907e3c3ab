// A calibrated image above the pyramid's threshold exported as a tile set (through its
// pyramid, never decoded whole) and opened again as a map: the set's pixel at a position is
// the image's pixel at the same position within a pixel; the pyramid is built once into the
// cache folder and taken from it the next time.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "map/ChartFiles.h"
#include "map/MbTiles.h"
#include "map/TileSetImageSource.h"
#include "platform/drawing/Colour.h"
#include "tests/support/TempDir.h"
#include "tools/ImageTileExport.h"

namespace marvenna::tools {
namespace {

namespace fs = std::filesystem;
using namespace marvenna::map;

// No two neighbours alike, so that a pixel taken one place off shows.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] =
                qRgb((x * 37 + y * 11) & 255, (y * 53 + (x >> 3) * 7) & 255, ((x ^ y) * 29) & 255);
    }
    return image;
}

int Difference(QRgb a, platform::ColourRef b) {
    return std::abs(qRed(a) - platform::RedOf(b)) + std::abs(qGreen(a) - platform::GreenOf(b)) +
           std::abs(qBlue(a) - platform::BlueOf(b));
}

int Tiles(const std::string& folder) {
    int n = 0;
    if (!fs::is_directory(folder))
        return 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".tiles";
    return n;
}

TEST(ImageTileExport, ALargeScanThroughItsPyramidOpensAsTheSameMap) {
    test::TempDir dir;
    const std::string image = dir.file("scan.png");
    // PNG: lossless, so that the image's pixels are known exactly here.
    const QImage pattern = Pattern(700, 520);
    ASSERT_TRUE(pattern.save(QString::fromStdString(image)));
    std::ofstream(dir.file("scan.cal")) << "$GPMAP,scan.png*\r\n$GPML,10.40500*\r\n"
                                           "$GPMR,10.42500*\r\n$GPMT,48.33000*\r\n"
                                           "$GPMB,48.32000*\r\n";
    const ChartFile chart = OpenChart(image);
    ASSERT_TRUE(chart.georeference) << chart.message;

    ImageExportSettings settings;
    settings.wholeDecodeMaxPixels = 200 * 200;
    settings.cacheFolder = dir.file("cache") + "/";
    int told = 0;
    bool built = false;
    settings.progress = [&](const char* stage, int permille) {
        ++told;
        built = built || (std::string(stage) == "build" && permille == 1000);
    };
    const std::string out = dir.file("scan.mbtiles");
    const ImageExportResult result = ExportImageFile(image, out, {}, settings);
    ASSERT_TRUE(result.written.ok) << result.written.error;
    EXPECT_TRUE(result.throughPyramid);
    EXPECT_TRUE(built);
    EXPECT_GT(told, 2);
    EXPECT_EQ(Tiles(settings.cacheFolder), 1);

    // Opened as the map opens a tile set.
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(out, error);
    ASSERT_TRUE(set) << error;
    TileSetImageSource source(std::move(set));
    const Georeference& back = source.tileSet().georeference();
    const int points[][2] = {{0, 0}, {699, 519}, {350, 260}, {13, 501}, {611, 37}, {433, 444}};
    for (const auto& p : points) {
        LatLon position;
        ASSERT_TRUE(chart.georeference->toLatLon({p[0] + 0.5, p[1] + 0.5}, position));
        ImagePoint inSet;
        ASSERT_TRUE(back.toPixel(position, inSet));
        const int sx = static_cast<int>(inSet.x), sy = static_cast<int>(inSet.y);
        const platform::Surface tile =
            source.readTile(0, sx / MapImageSource::TileSize, sy / MapImageSource::TileSize);
        ASSERT_FALSE(tile.isEmpty()) << p[0] << " " << p[1];
        const platform::ColourRef shown =
            tile.pixel(sx % MapImageSource::TileSize, sy % MapImageSource::TileSize);
        // The set's pixels are finer than the image's: the pixel shown is this one or one
        // beside it.
        int best = 1 << 30;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = std::min(best, Difference(pattern.pixel(std::clamp(p[0] + dx, 0, 699),
                                                               std::clamp(p[1] + dy, 0, 519)),
                                                 shown));
        EXPECT_EQ(best, 0) << p[0] << " " << p[1];
        // And the position back from the set is the calibration's within a pixel.
        LatLon again;
        ASSERT_TRUE(back.toLatLon(inSet, again));
        ImagePoint inImage;
        ASSERT_TRUE(chart.georeference->toPixel(again, inImage));
        EXPECT_LT(std::hypot(inImage.x - (p[0] + 0.5), inImage.y - (p[1] + 0.5)), 1.0);
    }

    // Again: the pyramid is taken from the cache, not built anew.
    built = false;
    const ImageExportResult again = ExportImageFile(image, dir.file("again.mbtiles"), {}, settings);
    ASSERT_TRUE(again.written.ok) << again.written.error;
    EXPECT_TRUE(again.throughPyramid);
    EXPECT_FALSE(built);
    EXPECT_EQ(again.written.tiles, result.written.tiles);
}

// Up to the threshold the image is decoded whole as before; and a large image whose
// pyramid cannot be built (no cache folder) is decoded whole too, within the loader's limit.
TEST(ImageTileExport, SmallImagesAndNoCacheDecodeWhole) {
    test::TempDir dir;
    const std::string image = dir.file("small.png");
    ASSERT_TRUE(Pattern(300, 300).save(QString::fromStdString(image)));
    std::ofstream(dir.file("small.cal")) << "$GPMAP,small.png*\r\n$GPML,10.40500*\r\n"
                                            "$GPMR,10.41500*\r\n$GPMT,48.33000*\r\n"
                                            "$GPMB,48.32000*\r\n";
    struct Case {
        int64_t threshold;
        std::string cache;
    };
    for (const Case& c : {Case{300 * 300, dir.file("cache") + "/"}, Case{200 * 200, ""}}) {
        ImageExportSettings settings;
        settings.wholeDecodeMaxPixels = c.threshold;
        settings.cacheFolder = c.cache;
        const ImageExportResult result =
            ExportImageFile(image, dir.file("small.mbtiles"), {}, settings);
        ASSERT_TRUE(result.written.ok) << result.written.error;
        EXPECT_FALSE(result.throughPyramid) << c.threshold;
        EXPECT_GT(result.written.tiles, 0);
        EXPECT_EQ(Tiles(dir.file("cache")), 0);
    }
}

}  // namespace
}  // namespace marvenna::tools
