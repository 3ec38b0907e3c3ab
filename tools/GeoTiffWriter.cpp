/*
 * Turns a block of RGB samples and a georeference into a TIFF file through libtiff. libtiff does
 * not know the GeoTIFF tags by itself, so they are registered through its tag extender before the
 * first file is created. After that the order is fixed: image layout and compression, geo tags,
 * pixels, flush and sync, close, rename. The target name is replaced only by that last step, so an
 * error before it leaves the target as it was.
 */
#include "tools/GeoTiffWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include <tiffio.h>

#include "platform/io/ReplaceFile.h"

namespace marvenna::tools {

namespace {

// These columns decide how TIFFSetField reads its variable arguments: the five numeric tags take a
// uint32_t count and then a pointer, the text tag just a NUL-terminated string. The calls below
// must match, since the compiler cannot check them.
const TIFFFieldInfo GeoFields[] = {
    {33550, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ModelPixelScaleTag")},
    {33922, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ModelTiepointTag")},
    {34264, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ModelTransformationTag")},
    {34735, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_SHORT, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("GeoKeyDirectoryTag")},
    {34736, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("GeoDoubleParamsTag")},
    {34737, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GeoAsciiParamsTag")},
};

TIFFExtendProc previous = nullptr;

// libtiff calls this while it sets up a handle's tag table. An extender installed earlier is
// called as well, so that its tags stay known.
void Extend(TIFF* tif) {
    TIFFMergeFieldInfo(tif, GeoFields, sizeof GeoFields / sizeof GeoFields[0]);
    if (previous != nullptr)
        previous(tif);
}

}  // namespace

bool WriteGeoTiff(const std::string& path, const GeoTiffSpec& s, std::string& error) {
    // Installed once per process: a second installation would get Extend itself back as
    // `previous`, and Extend would then call itself without end.
    static std::once_flag once;
    std::call_once(once, [] { previous = TIFFSetTagExtender(Extend); });
    // The cast comes first so that the product is made in size_t and not in int. An image of 100 x
    // 50 must bring exactly 15000 bytes.
    if (s.width <= 0 || s.height <= 0 ||
        s.rgb.size() != static_cast<size_t>(s.width) * s.height * 3) {
        error = "no pixels";
        return false;
    }
    // Built beside the file and renamed over it once whole, as every replacement of ours.
    const std::string target = ReplacementTarget(path);
    std::string temporary;
    const int fd = CreateReplacementBeside(target, temporary);
    TIFF* tif = fd >= 0 && ::fchmod(fd, ReplacementMode(target)) == 0
                    ? TIFFFdOpen(fd, temporary.c_str(), "w")
                    : nullptr;
    if (tif == nullptr) {
        // A valid descriptor here means that the mode or the TIFF handle failed, so the temporary
        // exists and has to go.
        if (fd >= 0) {
            ::close(fd);  // libtiff closes only what it took
            ::unlink(temporary.c_str());
        }
        error = "cannot create " + path;
        return false;
    }
    const uint32_t w = static_cast<uint32_t>(s.width), h = static_cast<uint32_t>(s.height);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (s.jpeg) {
        // The compression is set before the JPEG quality and color mode, which libtiff knows only
        // once that codec is chosen. With JPEGCOLORMODE_RGB the codec takes RGB samples and stores
        // them as YCbCr.
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 80);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    // The directory's header: version 1, revision 1.0, then the number of keys. Three keys give 4
    // + 3 * 4 = 16 shorts, the fourth of them 3.
    std::vector<uint16_t> dir = {1, 1, 0, static_cast<uint16_t>(s.keys.size())};
    for (const auto& k : s.keys) dir.insert(dir.end(), k.begin(), k.end());
    if (!s.keys.empty())
        TIFFSetField(tif, 34735, static_cast<uint32_t>(dir.size()), dir.data());
    if (!s.doubles.empty())
        TIFFSetField(tif, 34736, static_cast<uint32_t>(s.doubles.size()), s.doubles.data());
    if (!s.ascii.empty())
        TIFFSetField(tif, 34737, s.ascii.c_str());
    if (!s.tiePoints.empty())
        TIFFSetField(tif, 33922, static_cast<uint32_t>(s.tiePoints.size()), s.tiePoints.data());
    if (!s.pixelScale.empty())
        TIFFSetField(tif, 33550, static_cast<uint32_t>(s.pixelScale.size()), s.pixelScale.data());
    if (!s.transformation.empty()) {
        TIFFSetField(tif, 34264, static_cast<uint32_t>(s.transformation.size()),
                     s.transformation.data());
    }
    bool ok = true;
    if (s.tiled) {
        // TIFF wants tile sides in multiples of 16.
        const uint32_t tile = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
        std::vector<uint8_t> buffer(tile * tile * 3);
        for (uint32_t ty = 0; ty < h && ok; ty += tile) {
            for (uint32_t tx = 0; tx < w && ok; tx += tile) {
                // Tiles are stored whole even at the edges, and the buffer is reused. With w = 20
                // the tile at tx = 16 has 4 columns of image; without the clearing the other 12
                // would show the tile before.
                std::fill(buffer.begin(), buffer.end(), 0);
                for (uint32_t y = 0; y < tile && ty + y < h; ++y) {
                    for (uint32_t x = 0; x < tile && tx + x < w; ++x) {
                        for (int c = 0; c < 3; ++c)
                            buffer[(y * tile + x) * 3 + c] = s.rgb[((ty + y) * w + tx + x) * 3 + c];
                    }
                }
                ok = TIFFWriteTile(tif, buffer.data(), tx, ty, 0, 0) >= 0;
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        for (uint32_t y = 0; y < h && ok; ++y) {
            ok = TIFFWriteScanline(tif, const_cast<uint8_t*>(s.rgb.data()) + size_t{y} * w * 3, y,
                                   0) >= 0;
        }
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file. The sync needs the descriptor, so it comes before the close.
    ok = ok && TIFFFlush(tif) == 1 && ::fsync(fd) == 0;
    TIFFClose(tif);  // and the descriptor
    if (ok)
        ok = RenameReplacement(temporary, target) == 0;
    else
        ::unlink(temporary.c_str());
    if (!ok)
        error = "cannot write " + path;
    return ok;
}

}  // namespace marvenna::tools
