// Arbitrary bytes as a TIFF: the image size reader, the GeoKey reader and the decoder
// (libtiff, read through our byte source) refuse with a reason or give what they promise.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "map/ChartReaders.h"

using namespace marvenna::map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemorySource source(bytes);
    ImageSizeOf(source);
    std::string error;
    const std::optional<GeoTiffRead> g = ReadGeoTiff(source, error);
    if (!g && error.empty())
        std::abort();
    if (g)
        g->georeference.box();
    const std::optional<TiffPixels> p = DecodeTiff(source, error, 1 << 16);
    if (p && p->argb.size() != static_cast<size_t>(p->width) * p->height)
        std::abort();
    return 0;
}
