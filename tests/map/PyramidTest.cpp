// Large images through their tile pyramid: the picture at a table of views against the
// picture of a whole decode of the same file (stretched by Surface::stretch, as the map draws
// an image it holds whole), the cache keyed by the image, atomic and never trusted when
// damaged, cancelling and what a crashed build leaves.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "map/PyramidFile.h"
#include "map/TilePyramid.h"
#include "tests/support/TempDir.h"

namespace marvenna::map {
namespace {

namespace fs = std::filesystem;
constexpr platform::ColourRef Ground = platform::MakeColour(200, 192, 192);

// A picture with no two neighbours alike, so that any other pixel than the one the stretch
// takes shows.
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

// A TIFF of the pattern written by libtiff: RGB or grey, in strips (LZW) or in tiles.
bool WriteTiff(const std::string& path, const QImage& image, bool grey, bool tiled) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    const int w = image.width();
    const int h = image.height();
    const uint16_t samples = grey ? 1 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    auto sample = [&](int x, int y, std::vector<uint8_t>& out, size_t at) {
        const QRgb p = image.pixel(x, y);
        if (grey) {
            out[at] = uint8_t(qRed(p));
        } else {
            out[at] = uint8_t(qRed(p));
            out[at + 1] = uint8_t(qGreen(p));
            out[at + 2] = uint8_t(qBlue(p));
        }
    };
    bool ok = true;
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(64));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(48));
        std::vector<uint8_t> tile(size_t(64) * 48 * samples, 0);
        for (int ty = 0; ty < h; ty += 48) {
            for (int tx = 0; tx < w; tx += 64) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(h, ty + 48); ++y)
                    for (int x = tx; x < std::min(w, tx + 64); ++x)
                        sample(x, y, tile, (size_t(y - ty) * 64 + size_t(x - tx)) * samples);
                ok = ok && TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(7));
        std::vector<uint8_t> row(size_t(w) * samples);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) sample(x, y, row, size_t(x) * samples);
            ok = ok && TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
        }
    }
    TIFFClose(tif);
    return ok;
}

// The pattern in the format of the name: "-grey.tif", "-tiled.tif", ".tif" (RGB in strips), or
// what Qt writes for the extension.
std::string Save(const test::TempDir& dir, const std::string& name, int width, int height,
                 int quality = 90) {
    const std::string path = dir.file(name);
    const auto ends = [&](const std::string& end) {
        return name.size() >= end.size() &&
               name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (ends(".tif")) {
        EXPECT_TRUE(WriteTiff(path, Pattern(width, height), ends("-grey.tif"), ends("-tiled.tif")));
        return path;
    }
    EXPECT_TRUE(Pattern(width, height).save(QString::fromStdString(path), nullptr, quality));
    return path;
}

platform::Surface Area() {
    platform::Surface area(AreaSize, AreaSize);
    area.fillRect({0, 0, AreaSize, AreaSize}, {Ground});
    return area;
}

// Opens the pyramid of `path` in `folder`, building it when there is none; null on failure.
std::unique_ptr<PyramidImageSource> OpenBuilt(const std::string& path, const std::string& folder,
                                              bool* built = nullptr) {
    std::string reason;
    std::unique_ptr<PyramidImageSource> source = PyramidImageSource::open(path, folder, reason);
    EXPECT_TRUE(source) << reason;
    if (!source)
        return nullptr;
    if (built != nullptr)
        *built = source->building();
    if (source->building()) {
        while (!source->buildEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(source->finish(reason)) << reason;
    }
    return source;
}

struct View {
    const char* legend;
    PixelBox src;
    PixelBox dst;
};

// The views of a width x height image: 1:1 inside and across every edge, zoomed in, zoomed
// out up to the exact bound and beyond it, View all, rectangles partly off the area.
std::vector<View> Views(int w, int h) {
    return {
        {"1:1 at the top-left", {0, 0, 240, 240}, {0, 0, 240, 240}},
        {"1:1 in the middle", {w / 2 - 120, h / 2 - 120, 240, 240}, {0, 0, 240, 240}},
        {"1:1 across the bottom-right edge", {w - 100, h - 37, 240, 240}, {0, 0, 240, 240}},
        {"1:1 across the top-left edge", {-50, -70, 240, 240}, {0, 0, 240, 240}},
        {"placed off the area", {w / 3, h / 3, 400, 300}, {-160, -60, 400, 300}},
        {"zoomed in 3x", {w / 2, h / 2, 80, 80}, {0, 0, 240, 240}},
        {"zoomed in, odd ratio", {w / 4, h / 5, 77, 53}, {3, 5, 231, 229}},
        {"zoomed out 4x, the exact bound", {w / 5, h / 7, 960, 960}, {0, 0, 240, 240}},
        {"zoomed out 2.7x across an edge", {w - 300, h - 300, 650, 640}, {0, 0, 240, 240}},
        {"zoomed out 4.1x", {0, 0, 984, 984}, {0, 0, 240, 240}},
        {"zoomed out 9x", {w / 3, h / 3, 2160, 2160}, {0, 0, 240, 240}},
        {"View all", {0, 0, w, h}, {0, 0, 240, 240}},
        {"View all, placed smaller", {0, 0, w, h}, {10, 20, 100, 200}},
    };
}

// The pixel the pyramid shows for destination (i, j): the level-0 pixel the stretch takes
// where the view needs level 0, else the sample of the block holding it (TilePyramid.h).
platform::ColourRef Expected(const platform::Surface& whole, const View& v, int levels, int i,
                             int j) {
    const int level = DrawLevel(v.src, v.dst, levels);
    const int64_t ci = i - v.dst.x;
    const int64_t cj = j - v.dst.y;
    if (ci < 0 || ci >= v.dst.width || cj < 0 || cj >= v.dst.height)
        return Ground;
    const int64_t sx = v.src.x + (2 * ci + 1) * v.src.width / (2 * int64_t{v.dst.width});
    const int64_t sy = v.src.y + (2 * cj + 1) * v.src.height / (2 * int64_t{v.dst.height});
    if (sx < 0 || sx >= whole.width() || sy < 0 || sy >= whole.height())
        return Ground;
    return whole.pixel(PyramidSample(level, int(sx) >> level, whole.width()),
                       PyramidSample(level, int(sy) >> level, whole.height()));
}

class PyramidTest : public ::testing::Test {
  protected:
    std::string cache() const { return dir.file("cache") + "/"; }
    test::TempDir dir;
};

TEST_F(PyramidTest, PictureEqualsTheWholeDecodeAtEveryViewOfLevelZero) {
    struct Size {
        int width;
        int height;
        const char* name;  // the format by its extension
    } sizes[] = {
        {1000, 700, "a.jpg"}, {257, 513, "b.jpg"},  {1, 50000, "c.jpg"},
        {5000, 3, "d.jpg"},   {1300, 900, "e.png"}, {731, 1999, "f.bmp"},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        const std::string path = Save(dir, s.name, s.width, s.height);
        // JPEG and TIFF are read in strips, the others decoded whole to build.
        const std::string name = s.name;
        EXPECT_EQ(ReadsInStrips(path),
                  name.find(".png") == std::string::npos && name.find(".bmp") == std::string::npos);
        std::string reason;
        const std::optional<platform::Surface> whole = DecodeWholeImage(path, reason);
        ASSERT_TRUE(whole) << reason;
        std::unique_ptr<PyramidImageSource> pyramid = OpenBuilt(path, cache());
        ASSERT_TRUE(pyramid);
        EXPECT_EQ(pyramid->width(), s.width);
        EXPECT_EQ(pyramid->height(), s.height);
        EXPECT_EQ(pyramid->levels(), int(PyramidLevels(s.width, s.height).size()));
        for (const View& v : Views(s.width, s.height)) {
            SCOPED_TRACE(v.legend);
            platform::Surface today = Area();
            today.stretch(v.dst.x, v.dst.y, v.dst.width, v.dst.height, *whole, v.src.x, v.src.y,
                          v.src.width, v.src.height);
            platform::Surface drawn = Area();
            pyramid->draw(drawn, v.dst, v.src);
            const bool exact = DrawLevel(v.src, v.dst, pyramid->levels()) == 0;
            int differing = 0;
            int unexpected = 0;
            for (int j = 0; j < AreaSize; ++j) {
                for (int i = 0; i < AreaSize; ++i) {
                    differing += drawn.pixel(i, j) != today.pixel(i, j);
                    unexpected += drawn.pixel(i, j) != Expected(*whole, v, pyramid->levels(), i, j);
                }
            }
            if (exact) {
                EXPECT_EQ(differing, 0);
            }
            EXPECT_EQ(unexpected, 0);
        }
        EXPECT_FALSE(pyramid->damaged());
        EXPECT_LE(pyramid->tileCache().bytes(), TileCacheBytes);
    }
}

TEST_F(PyramidTest, TilesAreTheLevelsPixels) {
    const std::string path = Save(dir, "t.jpg", 600, 300);
    std::string reason;
    const std::optional<platform::Surface> whole = DecodeWholeImage(path, reason);
    ASSERT_TRUE(whole);
    std::unique_ptr<PyramidImageSource> pyramid = OpenBuilt(path, cache());
    ASSERT_TRUE(pyramid);
    ASSERT_EQ(pyramid->levels(), 3);  // 600 x 300, 300 x 150, 150 x 75
    const platform::Surface edge = pyramid->readTile(0, 2, 1);
    ASSERT_EQ(edge.width(), 600 - 512);
    ASSERT_EQ(edge.height(), 300 - 256);
    EXPECT_EQ(edge.pixel(5, 7), whole->pixel(512 + 5, 256 + 7));
    const platform::Surface coarse = pyramid->readTile(2, 0, 0);
    ASSERT_EQ(coarse.width(), 150);
    EXPECT_EQ(coarse.pixel(149, 74), whole->pixel(598, 298));  // each block's centre
    EXPECT_EQ(coarse.pixel(10, 3), whole->pixel(42, 14));
    EXPECT_TRUE(pyramid->readTile(0, 3, 0).isEmpty());
    EXPECT_TRUE(pyramid->readTile(3, 0, 0).isEmpty());
}

TEST_F(PyramidTest, AChangedImageIsBuiltAnewAndAnOpenedOneIsNot) {
    const std::string path = Save(dir, "m.jpg", 700, 500);
    bool built = false;
    ASSERT_TRUE(OpenBuilt(path, cache(), &built));
    EXPECT_TRUE(built);
    ASSERT_TRUE(OpenBuilt(path, cache(), &built));
    EXPECT_FALSE(built);
    // Another picture of the same size, a second later.
    QImage other(700, 500, QImage::Format_RGB32);
    other.fill(qRgb(0, 128, 255));
    ASSERT_TRUE(other.save(QString::fromStdString(path)));
    struct timespec times[2] = {{0, UTIME_NOW}, {time(nullptr) + 2, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::unique_ptr<PyramidImageSource> again = OpenBuilt(path, cache(), &built);
    ASSERT_TRUE(again);
    EXPECT_TRUE(built);
    platform::Surface drawn = Area();
    again->draw(drawn, {0, 0, 240, 240}, {0, 0, 240, 240});
    const platform::ColourRef c = drawn.pixel(100, 100);
    EXPECT_LT(platform::RedOf(c), 10);
    EXPECT_GT(platform::BlueOf(c), 245);
    // One file per image, the former replaced.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(cache())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(PyramidTest, CancellingLeavesNothingThatIsTakenAsWhole) {
    const std::string path = Save(dir, "big.jpg", 3000, 3000);
    std::string reason;
    std::unique_ptr<PyramidImageSource> source = PyramidImageSource::open(path, cache(), reason);
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->building());
    source->cancelBuild();
    while (!source->buildEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(source->finish(reason));
    EXPECT_EQ(reason, "cancelled");
    EXPECT_FALSE(source->building());
    // Still drawn (from the overview, as far as it came), never from tiles.
    EXPECT_EQ(source->levels(), 1);
    platform::Surface drawn = Area();
    source->draw(drawn, {0, 0, 240, 240}, {0, 0, 3000, 3000});
    source.reset();
    EXPECT_TRUE(fs::is_empty(cache()));
    bool built = false;
    ASSERT_TRUE(OpenBuilt(path, cache(), &built));
    EXPECT_TRUE(built);
}

// A JPEG's overview is whole at once (a pass at 1:8 first), long before its tiles are.
TEST_F(PyramidTest, TheOverviewIsWholeBeforeTheTiles) {
    const std::string path = Save(dir, "o.jpg", 3000, 2000);
    std::string reason;
    std::unique_ptr<PyramidImageSource> source = PyramidImageSource::open(path, cache(), reason);
    ASSERT_TRUE(source);
    while (!source->overviewWhole() && !source->buildEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(source->overviewWhole());
    EXPECT_LT(source->buildPermille(), 500);  // the rows of the tiles' own pass: few yet
    source->cancelBuild();
    while (!source->buildEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    source->finish(reason);
    platform::Surface drawn = Area();
    source->draw(drawn, {0, 0, 240, 160}, {0, 0, 3000, 2000});
    int ground = 0;
    for (int j = 0; j < 160; ++j) {
        for (int i = 0; i < 240; ++i) ground += drawn.pixel(i, j) == Ground;
    }
    EXPECT_EQ(ground, 0);
}

TEST_F(PyramidTest, WhatACrashedBuildLeftIsNeverTakenAndIsRemoved) {
    const std::string path = Save(dir, "c.jpg", 900, 600);
    ASSERT_TRUE(OpenBuilt(path, cache()));
    const std::optional<PyramidKey> key = PyramidKeyOf(path);
    ASSERT_TRUE(key);
    const std::string pyramid = PyramidFileName(cache(), key->canonicalPath);
    std::string whole;
    {
        std::ifstream in(pyramid, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 1000u);
    // A part of a build whose process is gone, beside the pyramid: removed by the next build.
    const std::string part = pyramid + ".part-999999999-1";
    std::ofstream(part, std::ios::binary) << whole;
    // The pyramid itself cut short, as a write without the rename would have left it.
    std::ofstream(pyramid, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    PyramidReader reader;
    EXPECT_FALSE(reader.open(pyramid, *key));
    bool built = false;
    ASSERT_TRUE(OpenBuilt(path, cache(), &built));
    EXPECT_TRUE(built);
    EXPECT_FALSE(fs::exists(part));
}

// Bytes of a built pyramid changed on the card: a damaged header or index is refused and the
// pyramid built anew; a damaged tile is found when it is read, drawn as nothing, and the file
// removed so that the next opening builds it anew.
TEST_F(PyramidTest, ADamagedPyramidIsBuiltAnewNotTrusted) {
    const std::string path = Save(dir, "d.jpg", 800, 800);
    ASSERT_TRUE(OpenBuilt(path, cache()));
    const std::optional<PyramidKey> key = PyramidKeyOf(path);
    const std::string pyramid = PyramidFileName(cache(), key->canonicalPath);
    const auto size = fs::file_size(pyramid);
    auto flip = [&](uint64_t at) {
        std::fstream f(pyramid, std::ios::binary | std::ios::in | std::ios::out);
        f.seekg(static_cast<std::streamoff>(at));
        const char c = static_cast<char>(f.get());
        f.seekp(static_cast<std::streamoff>(at));
        f.put(static_cast<char>(c ^ 0x40));
    };
    struct Case {
        const char* legend;
        uint64_t at;
    } cases[] = {
        {"the image's width", 12},
        {"the index's offset", 53},
        {"the source's path", PyramidHeaderBytes + 2},
        {"the index", size - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        flip(c.at);
        PyramidReader reader;
        EXPECT_FALSE(reader.open(pyramid, *key));
        bool built = false;
        ASSERT_TRUE(OpenBuilt(path, cache(), &built));
        EXPECT_TRUE(built);
    }
    // A tile's bytes: the first tile lies right after the path.
    flip(PyramidHeaderBytes + key->canonicalPath.size() + 20);
    std::unique_ptr<PyramidImageSource> opened = OpenBuilt(path, cache());
    ASSERT_TRUE(opened);
    platform::Surface drawn = Area();
    opened->draw(drawn, {0, 0, 240, 240}, {0, 0, 240, 240});
    EXPECT_TRUE(opened->damaged());
    EXPECT_EQ(drawn.pixel(10, 10), Ground);
    EXPECT_FALSE(fs::exists(pyramid));
    bool built = false;
    ASSERT_TRUE(OpenBuilt(path, cache(), &built));
    EXPECT_TRUE(built);
}

TEST_F(PyramidTest, ACacheThatTakesNoFileIsRefusedWithItsReason) {
    const std::string path = Save(dir, "u.jpg", 600, 600);
    // A file where the folder would be: no folder can be made there, whoever runs the test.
    std::ofstream(dir.file("file")) << "x";
    std::string reason;
    EXPECT_FALSE(PyramidImageSource::open(path, dir.file("file") + "/tiles/", reason));
    EXPECT_NE(reason.find("cannot make the folder"), std::string::npos) << reason;
}

TEST_F(PyramidTest, TheCacheKeepsItsBoundAndDropsTheLeastRecentlyUsed) {
    TileCache cache(3 * 256 * 256 * 4);
    int reads = 0;
    auto read = [&] {
        ++reads;
        auto t = std::make_shared<TileCache::Tile>();
        t->width = t->height = 256;
        t->pixels.assign(256 * 256, 0);
        return std::shared_ptr<const TileCache::Tile>(t);
    };
    cache.get(0, 0, 0, read);
    cache.get(0, 1, 0, read);
    cache.get(0, 2, 0, read);
    cache.get(0, 0, 0, read);  // the first is the most recent now
    cache.get(0, 3, 0, read);  // drops (1, 0)
    EXPECT_EQ(reads, 4);
    EXPECT_EQ(cache.count(), 3u);
    cache.get(0, 0, 0, read);
    EXPECT_EQ(reads, 4);
    cache.get(0, 1, 0, read);
    EXPECT_EQ(reads, 5);
    EXPECT_LE(cache.bytes(), 3u * 256 * 256 * 4);
    EXPECT_FALSE(cache.get(1, 0, 0, [] { return std::shared_ptr<const TileCache::Tile>(); }));
}

// The pyramid folder's bound: each commit removes the least recently used others until the
// budget holds, never the one just built, one a reader holds open, or what is not ours.
class PyramidCacheBoundTest : public PyramidTest {
  protected:
    // Builds the pyramid of image `name` (made here) under `budget`; its file.
    std::string build(const std::string& name, const PyramidCacheBudget& budget) {
        const std::string path = Save(dir, name, 300, 200);
        const std::optional<PyramidKey> key = PyramidKeyOf(path);
        EXPECT_TRUE(key);
        const std::string pyramid = PyramidFileName(cache(), key->canonicalPath);
        fs::create_directories(cache());
        std::string reason;
        EXPECT_TRUE(BuildPyramid(path, pyramid, *key, nullptr, reason, budget)) << reason;
        return pyramid;
    }
    // Marks `file` used `age` seconds ago.
    static void Age(const std::string& file, int age) {
        const timespec t[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << file;
    }
    static PyramidReader* Open(PyramidReader& reader, const std::string& image,
                               const std::string& pyramid) {
        const std::optional<PyramidKey> key = PyramidKeyOf(image);
        EXPECT_TRUE(key && reader.open(pyramid, *key)) << reader.reason();
        return &reader;
    }
};

TEST_F(PyramidCacheBoundTest, TheLeastRecentlyUsedGoNeverTheOneInUse) {
    const PyramidCacheBudget twoFiles{uint64_t{1} << 40, 2};
    const std::string a = build("a.png", twoFiles);
    const std::string b = build("b.png", twoFiles);
    Age(a, 300);
    Age(b, 200);
    // The oldest goes first.
    const std::string c = build("c.png", twoFiles);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_TRUE(fs::exists(c));

    // Opening marks a pyramid used: b, opened and closed, outlives the newer c.
    Age(c, 100);
    {
        PyramidReader reader;
        Open(reader, dir.file("b.png"), b);
    }
    const std::string d = build("d.png", twoFiles);
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_TRUE(fs::exists(d));

    // One held open is never removed, however old: the next oldest goes instead, and the one
    // just built stays though the budget takes no file at all.
    PyramidReader reader;
    Open(reader, dir.file("b.png"), b);
    Age(b, 500);
    Age(d, 400);
    const std::string e = build("e.png", {0, 0});
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(d));
    EXPECT_TRUE(fs::exists(e));
    std::vector<uint8_t> rgb;
    // and it still reads.
    EXPECT_TRUE(reader.readTile(0, 0, 0, rgb));
}

TEST_F(PyramidCacheBoundTest, TheBytesBoundAndOnlyOurOwnFiles) {
    const std::string a = build("a.png", {});
    const uint64_t one = fs::file_size(a);
    Age(a, 300);
    // What is not ours, older than everything, all named or placed to look like a pyramid.
    const std::string hash(64, 'a');
    const std::string outside = dir.file("outside.tiles-" + hash);
    std::ofstream(outside) << "a user's file";
    const std::vector<std::string> foreign = {cache() + "notes-" + hash + ".tiles.txt",
                                              cache() + "notes.tiles",
                                              cache() + ".hidden-" + hash + ".tiles",
                                              cache() + "upper-" + std::string(64, 'A') + ".tiles",
                                              cache() + "short-" + std::string(63, 'a') + ".tiles"};
    for (const std::string& f : foreign) {
        std::ofstream(f) << std::string(one, 'x');
        Age(f, 1000);
    }
    const std::string link = cache() + "link-" + hash + ".tiles";
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    const std::string folder = cache() + "folder-" + hash + ".tiles";
    fs::create_directories(folder);
    Age(link, 1000);
    Age(folder, 1000);
    fs::create_directories(dir.file("cache/nested"));
    const std::string nested = dir.file("cache/nested/deep-" + hash + ".tiles");
    std::ofstream(nested) << "x";
    Age(nested, 1000);

    // Room for one and a half pyramids: the older goes when the second is committed.
    const std::string b = build("b.png", {one + one / 2, 100});
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    // Nothing that is not ours, though the budget asks for every byte.
    const std::string c = build("c.png", {0, 0});
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(c));
    for (const std::string& f : foreign) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(nested));
}

TEST(PyramidCacheNames, OursOnly) {
    const std::string hash(64, '0');
    EXPECT_TRUE(IsPyramidFileName("scan.jpg-" + hash + ".tiles"));
    EXPECT_TRUE(IsPyramidFileName("_hidden.jpg-" + hash + ".tiles"));
    EXPECT_FALSE(IsPyramidFileName(".hidden.jpg-" + hash + ".tiles"));
    EXPECT_FALSE(IsPyramidFileName("scan.jpg-" + hash + ".tiles.part-12-3"));
    EXPECT_FALSE(IsPyramidFileName("scan.jpg_" + hash + ".tiles"));
    EXPECT_FALSE(IsPyramidFileName("-" + hash + ".tiles"));
    EXPECT_FALSE(IsPyramidFileName("scan.jpg-" + hash.substr(1) + "g.tiles"));
    EXPECT_FALSE(IsPyramidFileName("scan.tiles"));
}

TEST(PyramidLevels, GoDownToOneTileAndSampleInsideTheImage) {
    const std::vector<PyramidLevel> l = PyramidLevels(30000, 30000);
    ASSERT_EQ(l.size(), 8u);  // 30000 / 128 = 235 fits one tile
    EXPECT_EQ(l[0].columns, 118);
    EXPECT_EQ(l[7].width, 235);
    EXPECT_EQ(l[7].columns, 1);
    EXPECT_EQ(PyramidLevels(1, 50000).back().height, 196);
    EXPECT_EQ(PyramidSample(0, 17, 20), 17);
    EXPECT_EQ(PyramidSample(1, 3, 20), 7);
    EXPECT_EQ(PyramidSample(3, 2, 20), 19);  // the cut block: its last pixel
    EXPECT_TRUE(PyramidLevels(0, 10).empty());
}

// What is no regular file is refused by every reader of the builder at once, never waited
// on (a FIFO) nor read without end (a device); a TIFF is still read in strips.
TEST_F(PyramidTest, TheReadersOfTheSourceTakeRegularFilesOnly) {
    const std::string tiff = Save(dir, "scan.tif", 300, 200);
    EXPECT_TRUE(ReadsInStrips(tiff));
    EXPECT_TRUE(DecodesWholeWithinLimit(tiff));
    const std::string fifo = dir.file("pipe.tif");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.file("zero.jpg"));
    fs::create_directory(dir.file("folder.jpg"));
    alarm(20);
    for (const std::string& path :
         {fifo, dir.file("zero.jpg"), dir.file("folder.jpg"), dir.file("missing.tif")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReadsInStrips(path));
        EXPECT_FALSE(DecodesWholeWithinLimit(path));
        std::string reason;
        EXPECT_EQ(ScaledImageSource::open(path, 100, reason), nullptr);
        EXPECT_EQ(reason, "cannot read the image's size");
    }
    alarm(0);
}

}  // namespace
}  // namespace marvenna::map
