// A tile set as the map's image source: at the views that take its deepest level the picture
// is Surface::stretch's of the same pixels decoded whole, pixel for pixel; coarser views take
// the set's coarser levels; readTile gives the level's tiles cut to the image.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <filesystem>
#include <string>

#include "map/MapImageSource.h"
#include "map/SourceExportImage.h"
#include "map/TileSetImageSource.h"
#include "platform/drawing/Colour.h"

using namespace marvenna;
using namespace marvenna::map;

namespace {

// Columns 2..4 and XYZ rows 1..2 of level 3 (a 768 x 512 image): every pixel of its own
// colour (its world column and row in red/green, the tile in blue); level 2 all grey.
QColor LevelThreePixel(int worldX, int worldY) {
    return QColor(worldX % 256, worldY % 256, ((worldX / 256) * 40 + (worldY / 256) * 90) % 256);
}

std::string Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes.toStdString();
}

class TileSetSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/tileset-source-XXXXXX";
        folder_ = ::mkdtemp(name);
        path_ = folder_ + "/set.mbtiles";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE metadata (name TEXT, value TEXT);"
                               "INSERT INTO metadata VALUES ('format', 'png');"
                               "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                               " tile_row INTEGER, tile_data BLOB);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &s, nullptr);
        const auto put = [&](int z, int x, int y, const QImage& tile) {
            const std::string png = Png(tile);
            sqlite3_bind_int(s, 1, z);
            sqlite3_bind_int(s, 2, x);
            sqlite3_bind_int(s, 3, (1 << z) - 1 - y);
            sqlite3_bind_blob(s, 4, png.data(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_reset(s);
        };
        whole_ = QImage(768, 512, QImage::Format_RGB32);
        for (int ty = 1; ty <= 2; ++ty) {
            for (int tx = 2; tx <= 4; ++tx) {
                QImage tile(256, 256, QImage::Format_RGB32);
                for (int v = 0; v < 256; ++v) {
                    for (int u = 0; u < 256; ++u) {
                        const QColor c = LevelThreePixel(tx * 256 + u, ty * 256 + v);
                        tile.setPixelColor(u, v, c);
                        whole_.setPixelColor((tx - 2) * 256 + u, (ty - 1) * 256 + v, c);
                    }
                }
                put(3, tx, ty, tile);
            }
        }
        QImage grey(256, 256, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        for (int tx = 1; tx <= 2; ++tx) put(2, tx, 0, grey), put(2, tx, 1, grey);
        sqlite3_finalize(s);
        ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
        std::string error;
        std::unique_ptr<TileSet> set = TileSet::Open(path_, error);
        ASSERT_TRUE(set) << error;
        source_ = std::make_unique<TileSetImageSource>(std::move(set));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string folder_, path_;
    QImage whole_;
    std::unique_ptr<TileSetImageSource> source_;
};

TEST_F(TileSetSourceTest, TheDeepestLevelDrawsAsTheWholeImageStretched) {
    ASSERT_EQ(source_->width(), 768);
    ASSERT_EQ(source_->height(), 512);
    ASSERT_EQ(source_->levels(), 2);
    SurfaceImageSource reference{platform::Surface(whole_)};
    struct View {
        const char* legend;
        PixelBox dst, src;
    };
    const View views[] = {
        {"1:1 inside", {0, 0, 240, 240}, {100, 50, 240, 240}},
        {"enlarged 3x across a tile edge", {0, 0, 240, 240}, {216, 236, 80, 80}},
        {"shrunk by 1.5, odd sizes", {3, 7, 200, 150}, {11, 13, 301, 227}},
        {"beyond the image's corner", {0, 0, 240, 240}, {700, 450, 240, 240}},
        {"before the image, placed off the area", {-20, -30, 240, 240}, {-40, -10, 240, 240}},
        {"a column 1 px wide", {0, 0, 240, 240}, {767, 0, 1, 512}},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.legend);
        platform::Surface ours(240, 240), theirs(240, 240);
        ours.fillRect({0, 0, 240, 240}, platform::Brush{platform::MakeColour(1, 2, 3)});
        theirs.fillRect({0, 0, 240, 240}, platform::Brush{platform::MakeColour(1, 2, 3)});
        ASSERT_EQ(source_->levelFor(v.dst, v.src), 0);
        source_->draw(ours, v.dst, v.src);
        reference.draw(theirs, v.dst, v.src);
        int differ = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 240; ++x) differ += ours.pixel(x, y) != theirs.pixel(x, y);
        }
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(TileSetSourceTest, CoarserViewsTakeTheSetsCoarserLevel) {
    platform::Surface area(240, 240);
    // The whole image on 240 x 160: a shrink of 3.2, level 1 of the image, the set's level 2.
    EXPECT_EQ(source_->levelFor({0, 0, 240, 160}, {0, 0, 768, 512}), 1);
    source_->draw(area, {0, 0, 240, 160}, {0, 0, 768, 512});
    EXPECT_EQ(area.pixel(10, 10), platform::MakeColour(128, 128, 128));
    EXPECT_EQ(area.pixel(239, 159), platform::MakeColour(128, 128, 128));
    // Shrunk by 1.99: still the deepest level.
    EXPECT_EQ(source_->levelFor({0, 0, 100, 100}, {0, 0, 199, 199}), 0);
    // Beyond the coarsest level the set holds: that level.
    EXPECT_EQ(source_->levelFor({0, 0, 10, 10}, {0, 0, 768, 512}), 1);
}

TEST_F(TileSetSourceTest, ReadTileGivesTheLevelsTilesCutToTheImage) {
    const platform::Surface t = source_->readTile(0, 2, 1);
    ASSERT_EQ(t.width(), 256);
    ASSERT_EQ(t.height(), 256);
    const QColor c = LevelThreePixel(4 * 256 + 5, 2 * 256 + 6);
    EXPECT_EQ(t.pixel(5, 6),
              platform::MakeColour(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                                   static_cast<uint8_t>(c.blue())));
    // Level 1: 384 x 256 pixels, so its second column of tiles is 128 wide.
    const platform::Surface edge = source_->readTile(1, 1, 0);
    EXPECT_EQ(edge.width(), 128);
    EXPECT_EQ(edge.height(), 256);
    EXPECT_EQ(edge.pixel(0, 0), platform::MakeColour(128, 128, 128));
    EXPECT_TRUE(source_->readTile(1, 2, 0).isEmpty());
    EXPECT_TRUE(source_->readTile(2, 0, 0).isEmpty());
    EXPECT_TRUE(source_->readTile(0, 3, 0).isEmpty());
}

// Tiles in JPEG and WebP (as Qt's plug-ins read them), and tiles whose bytes are no picture,
// whose metadata names another format than they hold, or whose picture is larger than a tile
// (a few kilobytes of PNG may say 4096 x 4096 pixels, 64 MB decoded, in each of the cached
// tiles): a damaged tile is not drawn.
TEST(TileSetFormats, JpegWebpAndDamagedTiles) {
    if (!QImageWriter::supportedImageFormats().contains("webp"))
        GTEST_SKIP() << "Qt has no WebP plug-in (qt6-image-formats-plugins)";
    char name[] = "/tmp/tileset-formats-XXXXXX";
    const std::string folder = ::mkdtemp(name);
    struct Case {
        const char* legend;
        const char* format;   // metadata
        const char* written;  // Qt's format of the tile's bytes; "" for bytes of no picture
        int side;             // [px] of the picture written
        bool drawn;
    };
    const Case cases[] = {
        {"JPEG", "jpg", "JPG", 256, true},
        {"WebP", "webp", "WEBP", 256, true},
        {"PNG named JPEG", "jpg", "PNG", 256, true},
        {"no picture", "png", "", 256, false},
        {"PNG larger than a tile", "png", "PNG", 4096, false},
        {"JPEG larger than a tile", "jpg", "JPG", 257, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string path =
            folder + "/" + c.format + c.written + std::to_string(c.side) + ".mbtiles";
        QImage tile(c.side, c.side, QImage::Format_RGB32);
        tile.fill(QColor(0, 0, 255));
        QByteArray bytes = "not a picture";
        if (*c.written != '\0') {
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // PNG at its default compression: a quality of 95 would store it nearly raw.
            const int quality = std::string(c.written) == "PNG" ? -1 : 95;
            ASSERT_TRUE(tile.save(&buffer, c.written, quality));
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string sql = std::string(
                                    "CREATE TABLE metadata (name TEXT, value TEXT);"
                                    "INSERT INTO metadata VALUES ('format', '") +
                                c.format +
                                "');CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                                " tile_row INTEGER, tile_data BLOB);";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (0, 0, 0, ?1)", -1, &s, nullptr);
        sqlite3_bind_blob(s, 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
        std::string error;
        std::unique_ptr<TileSet> set = TileSet::Open(path, error);
        ASSERT_TRUE(set) << error;
        TileSetImageSource source(std::move(set));
        platform::Surface area(240, 240);
        area.fillRect({0, 0, 240, 240}, platform::Brush{platform::MakeColour(200, 192, 192)});
        source.draw(area, {0, 0, 240, 240}, {8, 8, 240, 240});
        const platform::ColourRef p = area.pixel(120, 120);
        if (c.drawn) {
            EXPECT_LT(platform::RedOf(p), 8);
            EXPECT_GT(platform::BlueOf(p), 247);
        } else {
            EXPECT_EQ(p, platform::MakeColour(200, 192, 192));
        }
    }
    std::filesystem::remove_all(folder);
}

// An image exported through a map image source (as a scan shown from its pyramid is) gives
// the tiles of the same image sampled directly: at the deepest level pixel for pixel.
TEST(SourceExport, ASourceGivesTheTilesOfItsPixels) {
    constexpr int W = 600, H = 400;
    const auto colour = [](int x, int y) {
        return 0xFF000000u | (uint32_t(x & 255) << 16) | (uint32_t(y & 255) << 8) |
               uint32_t((x / 256 + y / 256 * 3) * 40);
    };
    struct Direct : ExportImage {
        decltype(colour)& f;
        explicit Direct(decltype(colour)& c) : f(c) {}
        uint32_t pixel(int reduction, int x, int y) override {
            return reduction == 0 && x < W && y < H ? f(x, y) : 0;
        }
    } direct(colour);
    platform::Surface surface(W, H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint32_t c = colour(x, y);
            surface.setPixel(
                x, y,
                platform::MakeColour(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c)));
        }
    }
    SurfaceImageSource source(std::move(surface));
    SourceExportImage throughSource(source);
    // The tiles' raw pixels as their bytes, so that the two sets compare exactly.
    const TileEncoder raw = [](std::span<const uint32_t> pixels, TileFormat,
                               std::vector<uint8_t>& bytes, std::string&) {
        const auto* b = reinterpret_cast<const uint8_t*>(pixels.data());
        bytes.assign(b, b + pixels.size_bytes());
        return true;
    };
    SlotGeometry slot;
    slot.width = W;
    slot.height = H;
    slot.top = 90 - 48.34;
    slot.bottom = 90 - 48.31;
    slot.left = -10.40;
    slot.right = -10.46;
    slot.degPerPixelX = (slot.left - slot.right) / W;
    slot.degPerPixelY = (slot.bottom - slot.top) / H;
    const Georeference g = Georeference::Linear(slot);
    char name[] = "/tmp/source-export-XXXXXX";
    const std::string folder = ::mkdtemp(name);
    ExportOptions options;
    int minZoom = 0, maxZoom = 0;
    ASSERT_TRUE(ExportLevels(g, minZoom, maxZoom));
    options.minZoom = options.maxZoom = maxZoom;
    const ExportResult a = WriteTileSet(folder + "/a.mbtiles", g, direct, raw, options);
    const ExportResult b = WriteTileSet(folder + "/b.mbtiles", g, throughSource, raw, options);
    ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
    EXPECT_GT(a.tiles, 1);
    EXPECT_EQ(a.tiles, b.tiles);
    std::string error;
    std::unique_ptr<TileSet> sa = TileSet::Open(folder + "/a.mbtiles", error);
    std::unique_ptr<TileSet> sb = TileSet::Open(folder + "/b.mbtiles", error);
    ASSERT_TRUE(sa && sb) << error;
    const TileRange r = sa->imageTiles();
    int compared = 0;
    for (int y = r.firstRow; y <= r.lastRow; ++y) {
        for (int x = r.firstColumn; x <= r.lastColumn; ++x) {
            std::vector<uint8_t> ta, tb;
            EXPECT_EQ(sa->readTile(maxZoom, x, y, ta, error),
                      sb->readTile(maxZoom, x, y, tb, error));
            EXPECT_TRUE(ta == tb) << x << " " << y;
            compared += !ta.empty();
        }
    }
    EXPECT_EQ(compared, a.tiles);
    std::filesystem::remove_all(folder);
}

}  // namespace
