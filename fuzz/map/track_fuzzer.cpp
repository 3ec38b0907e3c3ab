// Arbitrary track file contents: whole records only, at least two or nothing, the points
// in file order, and a view that holds every finite point.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "map/MapTrack.h"

using namespace marvenna;
using namespace marvenna::map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MapTrack track;
    const TrackReadResult result = ReadTrackBytes(bytes, track);
    const size_t records = size / TrackRecordBytes;
    if (records < 2) {
        if (result != TrackReadResult::TooFewPoints || track.loaded())
            std::abort();
        return 0;
    }
    if (result != TrackReadResult::Loaded || track.points.size() != records)
        std::abort();
    bool finite = true;
    for (size_t i = 0; i < records; ++i) {
        double c, w;
        std::memcpy(&c, data + i * 16, 8);
        std::memcpy(&w, data + i * 16 + 8, 8);
        const TrackPoint& p = track.points[i];
        if (std::memcmp(&p.colat, &c, 8) != 0 || std::memcmp(&p.west, &w, 8) != 0)
            std::abort();
        finite = finite && std::isfinite(c) && std::isfinite(w) && std::fabs(c) < 1e100 &&
                 std::fabs(w) < 1e100;
    }
    if (finite) {
        for (const TrackPoint& p : track.points) {
            // Within rounding: denormal extents lose digits in the margin arithmetic.
            const double cTol = 1e-9 * (1 + std::fabs(p.colat));
            const double wTol = 1e-9 * (1 + std::fabs(p.west));
            if (p.colat < track.view.viewTop - cTol || p.colat > track.view.viewBottom + cTol ||
                p.west > track.view.viewLeft + wTol || p.west < track.view.viewRight - wTol) {
                std::abort();
            }
        }
    }
    return 0;
}
