/*
 * Checks that ImageLoader turns BMP, GIF and JPEG files into a Surface with the right size and
 * colours, and refuses other input with a reason. Each test writes its pictures into a temporary
 * folder, through Qt or byte by byte, and loads them by path. A successful load returns a Surface
 * and leaves lastError() empty; a refused one returns nothing and puts the reason there. Exact
 * formats are compared pixel by pixel, JPEG within a tolerance.
 */
#include "platform/ImageLoader.h"

#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace marvenna::platform {
namespace {

using marvenna::test::ReadWholeFile;
using marvenna::test::TempDir;
using marvenna::test::WriteWholeFile;

// A 2 x 2 GIF written by hand (Qt writes no GIF): palette red, green, blue, white; pixels
// red green / blue white. LZW: clear, 0, 1, 2 in 3 bits, then 3 and end in 4 bits.
const std::string TinyGif = std::string(
    "GIF89a\x02\x00\x02\x00\x81\x00\x00"
    "\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF"
    "\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00"
    "\x02\x03\x44\x34\x05\x00\x3B",
    13 + 12 + 10 + 7);

constexpr ColourRef Red = MakeColour(255, 0, 0);
constexpr ColourRef Green = MakeColour(0, 255, 0);
constexpr ColourRef Blue = MakeColour(0, 0, 255);
constexpr ColourRef White = MakeColour(255, 255, 255);

// Drawn in RGB32 first, because setPixel() on an indexed image takes a palette index, not a
// colour. Four colours fit an indexed palette, so converting loses nothing.
QImage Quarters(QImage::Format format) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image.convertToFormat(format);
}

// The tolerance holds for each channel by itself: with 6, (206, 94, 40) is near (200, 100, 40),
// but (207, 100, 40) is not.
bool Near(ColourRef a, ColourRef b, int tolerance) {
    return std::abs(RedOf(a) - RedOf(b)) <= tolerance &&
           std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
           std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

TEST(ImageLoader, DecodesBmpAndGifExactly) {
    TempDir dir;
    ASSERT_TRUE(Quarters(QImage::Format_RGB32).save(QString::fromStdString(dir.file("rgb.bmp")), "BMP"));
    // The indexed format makes Qt write a BMP with a palette, so both ways of storing BMP colours
    // are covered.
    ASSERT_TRUE(Quarters(QImage::Format_Indexed8)
                    .save(QString::fromStdString(dir.file("palette.bmp")), "BMP"));
    WriteWholeFile(dir.file("tiny.gif"), TinyGif);
    for (const char* name : {"rgb.bmp", "palette.bmp", "tiny.gif"}) {
        SCOPED_TRACE(name);
        ImageLoader loader;
        const std::optional<Surface> image = loader.load(dir.file(name));
        ASSERT_TRUE(image.has_value()) << loader.lastError();
        EXPECT_EQ(loader.lastError(), "");
        EXPECT_EQ(image->width(), 2);
        EXPECT_EQ(image->height(), 2);
        EXPECT_EQ(image->pixel(0, 0), Red);
        EXPECT_EQ(image->pixel(1, 0), Green);
        EXPECT_EQ(image->pixel(0, 1), Blue);
        EXPECT_EQ(image->pixel(1, 1), White);
    }
}

TEST(ImageLoader, DecodesJpegAndTrustsContentsOverNames) {
    TempDir dir;
    QImage flat(16, 8, QImage::Format_RGB32);
    flat.fill(qRgb(200, 100, 40));
    ASSERT_TRUE(flat.save(QString::fromStdString(dir.file("map.jpg")), "JPEG", 95));
    // The explicit "JPEG" overrides the suffix, so this file has JPEG contents under a .bmp name.
    // A loader that went by the name would fail on it.
    ASSERT_TRUE(flat.save(QString::fromStdString(dir.file("misnamed.bmp")), "JPEG", 95));
    for (const char* name : {"map.jpg", "misnamed.bmp"}) {
        SCOPED_TRACE(name);
        ImageLoader loader;
        const std::optional<Surface> image = loader.load(dir.file(name));
        ASSERT_TRUE(image.has_value()) << loader.lastError();
        EXPECT_EQ(image->width(), 16);
        EXPECT_EQ(image->height(), 8);
        // JPEG is lossy, so even a flat colour may come back slightly changed.
        EXPECT_TRUE(Near(image->pixel(8, 4), MakeColour(200, 100, 40), 6));
    }
}

TEST(ImageLoader, LoadedImageStretchesOntoASurface) {
    TempDir dir;
    WriteWholeFile(dir.file("tiny.gif"), TinyGif);
    ImageLoader loader;
    const std::optional<Surface> image = loader.load(dir.file("tiny.gif"));
    ASSERT_TRUE(image.has_value());
    Surface area(240, 240);
    // Each source pixel grows to a block of 240 / 2 = 120 pixels a side. Columns 119 and 120 lie
    // on the two sides of the seam, so their pure colours show that nothing was blended or
    // shifted.
    area.stretch(0, 0, 240, 240, *image, 0, 0, 2, 2);
    EXPECT_EQ(area.pixel(119, 119), Red);
    EXPECT_EQ(area.pixel(120, 119), Green);
    EXPECT_EQ(area.pixel(119, 120), Blue);
    EXPECT_EQ(area.pixel(239, 239), White);
}

TEST(ImageLoader, RefusesWhatItCannotDecode) {
    TempDir dir;
    WriteWholeFile(dir.file("text.jpg"), "$GPMAP,city*\r\n");
    WriteWholeFile(dir.file("empty.bmp"), "");
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(small.save(QString::fromStdString(dir.file("whole.jpg")), "JPEG"));
    // Enough bytes stay for the format to be recognised, so the failure comes from decoding and
    // not from the check of the contents. The same goes for the cut GIF.
    WriteWholeFile(dir.file("cut.jpg"), ReadWholeFile(dir.file("whole.jpg")).substr(0, 20));
    WriteWholeFile(dir.file("cut.gif"), TinyGif.substr(0, 16));
    // Qt reads PNG, so this row shows that the loader itself limits the formats and names the one
    // it found.
    ASSERT_TRUE(small.save(QString::fromStdString(dir.file("other.png")), "PNG"));
    std::filesystem::create_directory(dir.file("folder.bmp"));
    ASSERT_EQ(mkfifo(dir.file("fifo.jpg").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.bmp"));
    struct Case {
        const char* name;
        const char* reason;  // a part of lastError()
    };
    const std::vector<Case> cases = {
        {"text.jpg", "not a BMP, JPEG or GIF image"},
        {"empty.bmp", "not a BMP, JPEG or GIF image"},
        {"cut.jpg", "cannot decode"},
        {"cut.gif", "cannot decode"},
        {"other.png", "unsupported image format: png"},
        {"missing.bmp", "file not found"},
        {"folder.bmp", "not a file"},
        {"fifo.jpg", "not a file"},  // refused at once, never waited on
        {"zero.bmp", "not a file"},  // never read without end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLoader loader;
        EXPECT_FALSE(loader.load(dir.file(c.name)).has_value());
        EXPECT_NE(loader.lastError().find(c.reason), std::string::npos) << loader.lastError();
    }
}

// Above Qt's default limit of 256 MB of decoded pixels: 10000 x 10000 x 4 bytes = 400 MB.
TEST(ImageLoader, LoadsALargeScannedMap) {
    TempDir dir;
    const std::string path = dir.file("scan.jpg");
    {
        // The block frees these 400 MB before the load, so the source and the decoded picture are
        // not in memory together.
        QImage scan(10000, 10000, QImage::Format_RGB32);
        // QImage reports a failed allocation as a null image, and the test cannot go on without
        // its picture.
        ASSERT_FALSE(scan.isNull());
        scan.fill(qRgb(30, 60, 90));
        ASSERT_TRUE(scan.save(QString::fromStdString(path), "JPEG", 50));
    }
    ImageLoader loader;
    const std::optional<Surface> image = loader.load(path);
    ASSERT_TRUE(image.has_value()) << loader.lastError();
    EXPECT_EQ(image->width(), 10000);
    EXPECT_EQ(image->height(), 10000);
    // The last pixel shows that decoding reached the end of the picture.
    EXPECT_TRUE(Near(image->pixel(9999, 9999), MakeColour(30, 60, 90), 6));
}

}  // namespace
}  // namespace marvenna::platform
