// Arbitrary bytes as the name/value pairs of a tile set's metadata table (records separated
// by zero bytes: name, value, name, value, ...), then the row arithmetic and the tiles of the
// bounds at every level given: the parser refuses with a reason or gives metadata within its
// promises, and the arithmetic stays inside the levels. SQLite itself is not fuzzed here: the
// pairs are what the reader takes from it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/MbTiles.h"

using namespace marvenna::map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> records;
    while (!rest.empty() && records.size() < 64) {
        const size_t cut = rest.find('\0');
        records.emplace_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i + 1 < records.size(); i += 2)
        entries.emplace_back(records[i], records[i + 1]);

    std::string error;
    const std::optional<TileSetMetadata> m = ParseTileSetMetadata(entries, error);
    if (!m) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (m->minZoom && (*m->minZoom < 0 || *m->minZoom > MaxTileLevel))
        std::abort();
    if (m->maxZoom && (*m->maxZoom < 0 || *m->maxZoom > MaxTileLevel))
        std::abort();
    if (m->minZoom && m->maxZoom && *m->minZoom > *m->maxZoom)
        std::abort();
    if (!m->bounds)
        return 0;
    const LatLonBox& b = *m->bounds;
    if (!(b.west < b.east) || !(b.south < b.north) || b.west < -180.0 || b.east > 180.0 ||
        std::fabs(b.north) > WebMercatorLatLimit || std::fabs(b.south) > WebMercatorLatLimit)
        std::abort();
    const int low = m->minZoom.value_or(0);
    const int high = m->maxZoom.value_or(MaxTileLevel);
    for (int z = low; z <= high; ++z) {
        const TileRange r = TilesOfBox(b, z);
        const int64_t last = (int64_t{1} << z) - 1;
        if (r.empty() || r.firstColumn < 0 || r.lastColumn > last || r.firstRow < 0 ||
            r.lastRow > last)
            std::abort();
        for (const int64_t y : {int64_t{r.firstRow}, int64_t{r.lastRow}}) {
            const int64_t stored = TileRowInDatabase(z, y, m->rowOrder);
            if (stored < 0 || stored > last || TileRowInDatabase(z, stored, m->rowOrder) != y)
                std::abort();
        }
    }
    return 0;
}
