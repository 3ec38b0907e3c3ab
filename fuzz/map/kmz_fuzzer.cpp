// Arbitrary bytes as a KMZ archive: libzip and the reader refuse with a reason or give the
// overlay and an image no larger than the limit; the image's extension is letters and digits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "map/ChartReaders.h"

using namespace marvenna::map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t Limit = 1 << 20;
    std::string error;
    const std::optional<KmzRead> k =
        ReadKmz(std::string_view(reinterpret_cast<const char*>(data), size), error, Limit);
    if (!k) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (k->imageBytes.size() > Limit)
        std::abort();
    for (char c : k->imageExtension) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            std::abort();
    }
    return 0;
}
