/*
 * Writes small pictures with Qt, from literal bytes and with edited headers, loads them back and
 * compares the resulting pixels or the reason for refusal. A load gives either a Surface or
 * nothing, and in the second case lastError() of the same loader tells why, so each picture gets a
 * loader of its own. Files live in a TempDir made by each test. The tests of the size limit rely
 * on headers that claim far more pixels than the file holds, and try them in child processes with
 * little address space. The last test goes below the loader and opens the device alone.
 */
#include "platform/drawing/ImageLoader.h"

#include "tests/support/TempDir.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// The expected values are built with MakeColour while the pictures are built with qRgb, so a
// loader that swapped red and blue between the two forms would fail at the red and blue corners.
constexpr ColourRef Red = MakeColour(255, 0, 0);
constexpr ColourRef Green = MakeColour(0, 255, 0);
constexpr ColourRef Blue = MakeColour(0, 0, 255);
constexpr ColourRef White = MakeColour(255, 255, 255);

// Gives the same four pixels as TinyGif. They are set in an RGB32 image first because setPixel on
// an indexed image takes a palette index, not a colour. Four colours fit a palette, so the
// conversion to Indexed8 loses nothing and the tests may ask for exact values.
QImage Quarters(QImage::Format format) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image.convertToFormat(format);
}

// Compares channel by channel, so errors in one channel cannot be made up by another. With a
// tolerance of 6, a red of 200 matches 194 to 206 and nothing outside.
bool Near(ColourRef a, ColourRef b, int tolerance) {
    return std::abs(RedOf(a) - RedOf(b)) <= tolerance &&
           std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
           std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

// These formats keep colours without loss, so the pixels are compared for equality. The four
// corners all differ, which also catches rows stored upside down: BMP files usually hold the
// bottom row first.
TEST(ImageLoader, DecodesBmpAndGifExactly) {
    TempDir dir;
    ASSERT_TRUE(
        Quarters(QImage::Format_RGB32).save(QString::fromStdString(dir.file("rgb.bmp")), "BMP"));
    // A second BMP with a palette, since the loader must turn indices into colours here instead of
    // copying them.
    ASSERT_TRUE(Quarters(QImage::Format_Indexed8)
                    .save(QString::fromStdString(dir.file("palette.bmp")), "BMP"));
    WriteWholeFile(dir.file("tiny.gif"), TinyGif);
    for (const char* name : {"rgb.bmp", "palette.bmp", "tiny.gif"}) {
        SCOPED_TRACE(name);
        ImageLoader loader;
        const std::optional<Surface> image = loader.load(dir.file(name));
        ASSERT_TRUE(image.has_value()) << loader.lastError();
        // After a success the error text must be empty, so that a caller can show it without
        // asking first whether the load failed.
        EXPECT_EQ(loader.lastError(), "");
        EXPECT_EQ(image->width(), 2);
        EXPECT_EQ(image->height(), 2);
        EXPECT_EQ(image->pixel(0, 0), Red);
        EXPECT_EQ(image->pixel(1, 0), Green);
        EXPECT_EQ(image->pixel(0, 1), Blue);
        EXPECT_EQ(image->pixel(1, 1), White);
    }
}

// The commonest forms of scans besides JPEG: PNG (Qt's own reader) and TIFF (the image
// format plugins, which the set-up installs).
TEST(ImageLoader, DecodesPngAndTiffExactly) {
    // The TIFF support of Qt is a plugin found at run time. The writer is asked because the test
    // has to make its own TIFF file; without it the whole test is skipped, the PNG half included.
    if (!QImageWriter::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "Qt's TIFF plugin (qt6-image-formats-plugins) is not installed";
    TempDir dir;
    ASSERT_TRUE(
        Quarters(QImage::Format_RGB32).save(QString::fromStdString(dir.file("scan.png")), "PNG"));
    ASSERT_TRUE(
        Quarters(QImage::Format_RGB32).save(QString::fromStdString(dir.file("scan.tif")), "TIFF"));
    for (const char* name : {"scan.png", "scan.tif"}) {
        SCOPED_TRACE(name);
        ImageLoader loader;
        const std::optional<Surface> image = loader.load(dir.file(name));
        ASSERT_TRUE(image.has_value()) << loader.lastError();
        EXPECT_EQ(image->width(), 2);
        EXPECT_EQ(image->pixel(0, 0), Red);
        EXPECT_EQ(image->pixel(1, 0), Green);
        EXPECT_EQ(image->pixel(0, 1), Blue);
        EXPECT_EQ(image->pixel(1, 1), White);
    }
}

// JPEG loses detail, so the picture is one flat colour and the check allows a tolerance. The
// second file holds JPEG data under a .bmp name and must load just the same: the format comes from
// the bytes. Width and height differ, 16 and 8, so that a mix-up of the two would show.
TEST(ImageLoader, DecodesJpegAndTrustsContentsOverNames) {
    TempDir dir;
    QImage flat(16, 8, QImage::Format_RGB32);
    flat.fill(qRgb(200, 100, 40));
    ASSERT_TRUE(flat.save(QString::fromStdString(dir.file("map.jpg")), "JPEG", 95));
    ASSERT_TRUE(flat.save(QString::fromStdString(dir.file("misnamed.bmp")), "JPEG", 95));
    for (const char* name : {"map.jpg", "misnamed.bmp"}) {
        SCOPED_TRACE(name);
        ImageLoader loader;
        const std::optional<Surface> image = loader.load(dir.file(name));
        ASSERT_TRUE(image.has_value()) << loader.lastError();
        EXPECT_EQ(image->width(), 16);
        EXPECT_EQ(image->height(), 8);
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
    // Each source pixel becomes a square of 120 x 120: column 119 maps to 119 * 2 / 240 = 0 and
    // column 120 to 1.
    area.stretch(0, 0, 240, 240, *image, 0, 0, 2, 2);
    // The points lie directly on both sides of the inner borders. A stretch that blended
    // neighbours or was off by one pixel would give another colour here.
    EXPECT_EQ(area.pixel(119, 119), Red);
    EXPECT_EQ(area.pixel(120, 119), Green);
    EXPECT_EQ(area.pixel(119, 120), Blue);
    EXPECT_EQ(area.pixel(239, 239), White);
}

// Each file fails at a different stage: finding it, checking that it is a regular file,
// recognising the format, or decoding. The reason must tell these apart, since it is the only
// thing the caller gets besides the missing image.
TEST(ImageLoader, RefusesWhatItCannotDecode) {
    TempDir dir;
    WriteWholeFile(dir.file("text.jpg"), "$GPMAP,city*\r\n");
    WriteWholeFile(dir.file("empty.bmp"), "");
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(small.save(QString::fromStdString(dir.file("whole.jpg")), "JPEG"));
    // Twenty bytes keep the JPEG signature, so the format is still recognised, but there is no
    // room for a frame header or pixel data. The failure therefore comes from decoding and not
    // from an unknown format.
    WriteWholeFile(dir.file("cut.jpg"), ReadWholeFile(dir.file("whole.jpg")).substr(0, 20));
    // Sixteen bytes are the 13 of the GIF header and the first palette entry of 3.
    WriteWholeFile(dir.file("cut.gif"), TinyGif.substr(0, 16));
    ASSERT_TRUE(small.save(QString::fromStdString(dir.file("other.ppm")), "PPM"));
    std::filesystem::create_directory(dir.file("folder.bmp"));
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo(dir.file("fifo.jpg").c_str(), 0600), 0);
    // The link has an image name but leads to a device, so the check has to look at what the link
    // points to.
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.bmp"));
    struct Case {
        const char* name;
        const char* reason;  // a part of lastError()
    };
    const std::vector<Case> cases = {
        {"text.jpg", "not a BMP, JPEG, GIF, PNG or TIFF image"},
        {"empty.bmp", "an empty file, not a BMP, JPEG, GIF, PNG or TIFF image"},
        {"cut.jpg", "cannot decode"},
        {"cut.gif", "cannot decode"},
        {"other.ppm", "unsupported image format: ppm"},
        {"missing.bmp", "file not found"},
        {"folder.bmp", "not a file"},
        {"fifo.jpg", "not a file"},  // refused at once, never waited on
        {"zero.bmp", "not a file"},  // never read without end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLoader loader;
        EXPECT_FALSE(loader.load(dir.file(c.name)).has_value());
        // Only a part of the message is compared, which leaves room for other words around the
        // reason.
        EXPECT_NE(loader.lastError().find(c.reason), std::string::npos) << loader.lastError();
    }
}

// A BMP header (core or info header) naming a size, with no pixels after it.
std::string BmpHeader(int32_t width, int32_t height, bool core = false) {
    // Writes the lowest byte first, as BMP fields want it. Width 20000 is 0x4E20, so le(20000, 2)
    // gives the bytes 20 4E.
    auto le = [](uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // The last field is where the pixels start: the file header of 14 bytes plus 12 for a core
    // header makes 26, plus 40 for an info header makes 54. The file size and the reserved field
    // stay zero.
    std::string bytes = "BM" + le(0, 4) + le(0, 4) + le(core ? 26 : 54, 4);
    // A core header has only 16 bits for each side, so a negative height can be expressed in the
    // info header alone.
    if (core)
        return bytes + le(12, 4) + le(static_cast<uint32_t>(width), 2) +
               le(static_cast<uint32_t>(height), 2) + le(1, 2) + le(24, 2);
    // The fields add up to 40 bytes: 4 + 4 + 4 + 2 + 2 and 24 zeros. A negative height, which in a
    // BMP means rows from top to bottom, passes through the cast as two's complement: -20000
    // becomes 0xFFFFB1E0.
    return bytes + le(40, 4) + le(static_cast<uint32_t>(width), 4) +
           le(static_cast<uint32_t>(height), 4) + le(1, 2) + le(8, 2) + std::string(24, '\0');
}

// A small JPEG whose frame header claims width x height: the header tells the size, the
// data is that of the small image.
std::string JpegClaiming(const std::string& small, int width, int height) {
    std::string bytes = small;
    // FF C0 starts the frame header of a baseline JPEG, so the small image has to be of that kind.
    // After the marker come two bytes of length and one of precision, which puts the height at
    // offset 5 and the width at offset 7.
    const size_t frame = bytes.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    // JPEG numbers have the high byte first, the reverse of BMP: 24576 is 0x6000 and is stored as
    // 60 00.
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

// The limit counts the pixels as the Surface holds them: 4 bytes a pixel for colour and for
// greyscale (decoded to 1 byte, then converted), 1 byte for palette images.
TEST(ImageLoader, LimitCountsThePixelsAsTheSurfaceHoldsThem) {
    TempDir dir;
    QImage colour(100, 50, QImage::Format_RGB32);
    colour.fill(qRgb(200, 100, 40));
    ASSERT_TRUE(colour.save(QString::fromStdString(dir.file("colour.jpg")), "JPEG"));
    ASSERT_TRUE(colour.convertToFormat(QImage::Format_Grayscale8)
                    .save(QString::fromStdString(dir.file("grey.jpg")), "JPEG"));
    ASSERT_TRUE(colour.convertToFormat(QImage::Format_Indexed8)
                    .save(QString::fromStdString(dir.file("palette.bmp")), "BMP"));
    struct Case {
        const char* name;
        uint64_t bytes;  // 100 x 50 pixels as the Surface holds them
    } cases[] = {
        {"colour.jpg", 100 * 50 * 4},
        {"grey.jpg", 100 * 50 * 4},
        {"palette.bmp", 100 * 50},
    };
    // Both sides of the limit are tried: a loader allowed exactly the needed bytes, 20000 for
    // colour.jpg, must load the image, and one allowed 19999 must refuse it. This pins the count
    // itself and that the limit is inclusive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLoader fits(c.bytes);
        EXPECT_TRUE(fits.load(dir.file(c.name)).has_value()) << fits.lastError();
        ImageLoader over(c.bytes - 1);
        EXPECT_FALSE(over.load(dir.file(c.name)).has_value());
        // A position of 0 means that the message starts with this text.
        EXPECT_EQ(over.lastError().find("too large to be shown: 100 x 50 pixels"), 0u)
            << over.lastError();
    }
    // The sizes must be worked out in 64 bits. 3600000000 is already beyond a signed 32-bit
    // number, and the next one, 17179344900, beyond an unsigned one; a product that wrapped would
    // let a huge image pass the limit.
    EXPECT_EQ(SurfaceBytes(30000, 30000, false), uint64_t{3600000000});
    EXPECT_EQ(SurfaceBytes(65535, 65535, false), uint64_t{65535} * 65535 * 4);
}

// The large maps a user may choose: refused from their headers with the reason, before any
// pixel memory is taken. The check runs in a child whose address space would not hold the
// pixels of any of them, so a decoder that allocated first would fail there.
TEST(ImageLoader, ImagesBeyondTheLimitAreRefusedBeforeTheirPixelsAreTaken) {
    TempDir dir;
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(small.save(QString::fromStdString(dir.file("small.jpg")), "JPEG"));
    ASSERT_TRUE(small.convertToFormat(QImage::Format_Grayscale8)
                    .save(QString::fromStdString(dir.file("smallgrey.jpg")), "JPEG"));
    // 24576 x 24576 pixels of 4 bytes are exactly 2304 MB, above the limit of 2048 MB.
    WriteWholeFile(dir.file("colour.jpg"),
                   JpegClaiming(ReadWholeFile(dir.file("small.jpg")), 24576, 24576));
    // One byte a pixel would make about 858 MB and pass. Counted with 4 bytes it is 3433.2 MB,
    // which the message rounds up to 3434, so this case fails if the limit is taken from the
    // decoded form.
    WriteWholeFile(dir.file("grey.jpg"),
                   JpegClaiming(ReadWholeFile(dir.file("smallgrey.jpg")), 30000, 30000));
    // The BMP cases stay below 2048 MB: 400 million pixels take 400 million bytes with a palette
    // and 1600 million in colour. They exceed 16384 x 16384, about 268 million pixels, and are
    // refused with the decoding message instead of the size message.
    WriteWholeFile(dir.file("wide.bmp"), BmpHeader(20000, 20000));
    WriteWholeFile(dir.file("tall.bmp"), BmpHeader(20000, -20000));
    WriteWholeFile(dir.file("core.bmp"), BmpHeader(20000, 20000, true));
    struct Case {
        const char* name;
        const char* reason;  // the start of lastError()
    } cases[] = {
        {"colour.jpg",
         "too large to be shown: 24576 x 24576 pixels take 2304 MB, more than the "
         "2048 MB an image may take"},
        {"grey.jpg", "too large to be shown: 30000 x 30000 pixels take 3434 MB"},
        {"wide.bmp",
         "cannot decode the BMP image: its header is damaged, or it has more than "
         "16384 x 16384 pixels"},
        {"tall.bmp", "cannot decode the BMP image"},
        {"core.bmp", "cannot decode the BMP image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address space limit is set in a child so that it ends with the child. The test
        // process keeps its memory for later tests, one of which needs 400 MB for a single image.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // 300 MB more than the child has now: not even the greyscale image's 900 MB of
            // decoded bytes would fit.
            rlimit limit{};
            // Reads the present limits first, so that the hard limit is handed back unchanged and
            // only the soft one moves.
            getrlimit(RLIMIT_AS, &limit);
            const long pages = sysconf(_SC_PAGESIZE);
            long size = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                // The first number in statm is the total size of the process in pages, hence the
                // multiplication by the page size below.
                if (std::fscanf(statm, "%ld", &size) != 1)
                    size = 0;
                std::fclose(statm);
            }
            // The limit is relative because a forked child starts with the address space of its
            // parent, whose size depends on what ran before.
            limit.rlim_cur = static_cast<rlim_t>(size * pages) + (300u << 20);
            setrlimit(RLIMIT_AS, &limit);
            ImageLoader loader;
            const bool refused = !loader.load(dir.file(c.name)).has_value() &&
                                 loader.lastError().find(c.reason) == 0;
            // Results recorded by the test framework in the child would be lost with it, so the
            // child reports through stderr and its exit status.
            if (!refused)
                std::fprintf(stderr, "%s: %s\n", c.name, loader.lastError().c_str());
            // _exit leaves at once. Returning would carry the child on through the remaining tests
            // and run the destructors of objects the parent still uses, the temporary folder among
            // them.
            _exit(refused ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has not exited normally, so a crash in the decoder counts as
        // a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Above Qt's default limit of 256 MB of decoded pixels: 10000 x 10000 x 4 bytes = 400 MB.
TEST(ImageLoader, LoadsALargeScannedMap) {
    TempDir dir;
    const std::string path = dir.file("scan.jpg");
    {
        // The inner block frees these 400 MB before the loader takes its own.
        QImage scan(10000, 10000, QImage::Format_RGB32);
        // QImage reports a failed allocation by being null, which would otherwise look like a
        // fault of the loader.
        ASSERT_FALSE(scan.isNull());
        scan.fill(qRgb(30, 60, 90));
        ASSERT_TRUE(scan.save(QString::fromStdString(path), "JPEG", 50));
    }
    ImageLoader loader;
    const std::optional<Surface> image = loader.load(path);
    ASSERT_TRUE(image.has_value()) << loader.lastError();
    EXPECT_EQ(image->width(), 10000);
    EXPECT_EQ(image->height(), 10000);
    // The last pixel of the last row shows that the picture was decoded to its end.
    EXPECT_TRUE(Near(image->pixel(9999, 9999), MakeColour(30, 60, 90), 6));
}

// The device of a reader of one's own: opened as the loader opens, or refused at once.
TEST(ImageLoader, OpenImageDeviceTakesRegularFilesOnly) {
    TempDir dir;
    WriteWholeFile(dir.file("tiny.gif"), TinyGif);
    {
        QFile device;
        ASSERT_EQ(OpenImageDevice(dir.file("tiny.gif"), device, FileSharing::Unlocked), 0);
        QImageReader reader(&device);
        // With this set, the reader judges by the bytes and not by a file name, so the answer
        // "gif" shows that the device is open, readable and at its start.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), "gif");
    }
    std::filesystem::create_directory(dir.file("folder.gif"));
    ASSERT_EQ(mkfifo(dir.file("fifo.gif").c_str(), 0600), 0);
    // The result is an errno value: ENODEV for pipes and devices, EISDIR for folders, and ENOENT
    // when nothing is there.
    const std::vector<std::pair<std::string, int>> refused = {
        {dir.file("fifo.gif"), ENODEV},
        {"/dev/zero", ENODEV},
        {dir.file("folder.gif"), EISDIR},
        {dir.file("missing.gif"), ENOENT},
    };
    // If opening the pipe waited for a writer, the alarm signal would end the process after 20
    // seconds instead of leaving the run hanging.
    alarm(20);
    for (const auto& [path, error] : refused) {
        SCOPED_TRACE(path);
        QFile device;
        EXPECT_EQ(OpenImageDevice(path, device, FileSharing::Shared), error);
        // A refused device is left closed, so the caller has nothing to clean up.
        EXPECT_FALSE(device.isOpen());
    }
    // Without this, the alarm could strike during a later test and kill the run.
    alarm(0);
}

}  // namespace
}  // namespace marvenna::platform
