// Arbitrary bytes as a world file and, after the first zero byte, as the WKT of its .prj: the
// readers refuse with a reason or give a georeference that inverts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "map/ChartReaders.h"

using namespace marvenna::map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\0');
    const std::string_view world = all.substr(0, cut);
    const std::string_view prjText =
        cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
    std::string error;
    const std::optional<AffineTransform> t = ParseWorldFile(world, error);
    if (!t && error.empty())
        std::abort();
    PrjRead prj;
    if (!prjText.empty()) {
        std::string prjError;
        const std::optional<PrjRead> read = ParsePrj(prjText, prjError);
        if (!read) {
            if (prjError.empty())
                std::abort();
        } else {
            prj = *read;
        }
    }
    if (!t)
        return 0;
    const std::optional<Georeference> g = WorldFileGeoreference(*t, prj, 640, 480, error);
    if (!g)
        return 0;
    LatLon ll;
    if (g->toLatLon({320, 240}, ll) && std::fabs(ll.lat) > 90.0)
        std::abort();
    g->box();
    return 0;
}
