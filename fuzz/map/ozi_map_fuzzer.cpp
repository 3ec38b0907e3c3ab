// Arbitrary bytes as an OziExplorer .map: the parser and the fit never read out of bounds or
// loop, and a georeference it accepts gives positions on the earth or says it cannot.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "map/ChartReaders.h"

using namespace marvenna::map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<OziMap> map =
        ParseOziMap(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!map) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (map->points.size() < 2)
        std::abort();
    const int w = map->width > 0 ? map->width : 1000, h = map->height > 0 ? map->height : 800;
    const std::optional<Georeference> g = GeoreferenceOf(*map, w, h, error);
    if (!g)
        return 0;
    for (const LatLon& c : g->corners()) {
        if (std::fabs(c.lat) > 90.0)
            std::abort();
    }
    ImagePoint p;
    g->toPixel(LatLon{g->corners()[0].lat, g->corners()[0].lon}, p);
    g->box();
    return 0;
}
