// Image sizes from the first bytes of JPEG, PNG, GIF and BMP files (TIFF: GeoTiff.cpp).

#include <cstdlib>

#include "map/ChartReaders.h"

namespace marvenna::map {

std::optional<ImageSize> TiffImageSize(ByteSource& source);

namespace {

// Images larger than this a side are no map [px].
constexpr int MaxSide = 1 << 20;
// How far into a JPEG its frame header is looked for [bytes] (after EXIF and ICC data).
constexpr uint64_t JpegScanLimit = 16u << 20;

uint32_t Be16(const unsigned char* p) {
    return (uint32_t{p[0]} << 8) | p[1];
}
uint32_t Be32(const unsigned char* p) {
    return (Be16(p) << 16) | Be16(p + 2);
}
uint32_t Le16(const unsigned char* p) {
    return (uint32_t{p[1]} << 8) | p[0];
}
uint32_t Le32(const unsigned char* p) {
    return (Le16(p + 2) << 16) | Le16(p);
}

std::optional<ImageSize> Checked(int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide)
        return std::nullopt;
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageSize> JpegSize(ByteSource& s) {
    uint64_t at = 2;
    unsigned char m[9];
    while (at < JpegScanLimit) {
        if (s.read(at, m, 4) != 4 || m[0] != 0xFF)
            return std::nullopt;
        const unsigned char marker = m[1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const uint32_t length = Be16(m + 2);
        if (length < 2)
            return std::nullopt;
        // Start of frame: every SOFn except DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            if (s.read(at + 4, m, 5) != 5)
                return std::nullopt;
            return Checked(Be16(m + 3), Be16(m + 1));
        }
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> ImageSizeOf(ByteSource& s) {
    unsigned char h[26] = {};
    const int64_t n = s.read(0, h, sizeof h);
    if (n < 4)
        return std::nullopt;
    if (h[0] == 0xFF && h[1] == 0xD8)
        return JpegSize(s);
    if (n >= 24 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G')
        return Checked(Be32(h + 16), Be32(h + 20));
    if (n >= 10 && h[0] == 'G' && h[1] == 'I' && h[2] == 'F')
        return Checked(Le16(h + 6), Le16(h + 8));
    if (n >= 26 && h[0] == 'B' && h[1] == 'M') {
        const int32_t w = static_cast<int32_t>(Le32(h + 18));
        const int32_t hh = static_cast<int32_t>(Le32(h + 22));
        return Checked(w, std::llabs(int64_t{hh}));
    }
    if ((h[0] == 'I' && h[1] == 'I' && h[2] == 42) || (h[0] == 'M' && h[1] == 'M' && h[3] == 42))
        return TiffImageSize(s);
    return std::nullopt;
}

}  // namespace marvenna::map
