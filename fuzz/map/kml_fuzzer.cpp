// Arbitrary bytes as KML: expat and the overlay reader refuse with a reason or give a box
// whose north lies north of its south, and its georeference.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "map/ChartReaders.h"

using namespace marvenna::map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<KmlOverlay> o =
        ParseKml(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!o) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (!(o->north > o->south))
        std::abort();
    const std::optional<Georeference> g = GeoreferenceOf(*o, 400, 300, error);
    if (g)
        g->box();
    return 0;
}
