// Arbitrary route files through the reader, with positions files beside them: the input's
// first byte is the length of the contents written to "p.pos" before the rest is read as a
// route file ("q.pos" always holds a good position, "gone.pos" never exists). Whatever the
// reader takes keeps its indices equal to positions, and a route read back from what the
// writer makes of it is the same route, unreadable waypoints included (or the writer refuses
// it).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/NavState.h"
#include "core/Windows1252.h"
#include "route/RouteFile.h"

using namespace marvenna;

namespace {

void WriteFile(const char* name, const char* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

// Reads `bytes`; checks the list and counts the waypoints kept unreadable.
bool Read(const std::string& bytes, Route& route, size_t& missing) {
    LineFile file;
    file.openMemory(bytes.data(), bytes.size());
    missing = 0;
    const bool ok = ReadRouteLines(file, u"fuzz", route);
    int32_t expected = 0;
    for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w)) {
        if (w->index != expected++)
            std::abort();
        if (!w->readable)
            ++missing;
    }
    if (expected != route.count())
        std::abort();
    if (!ok && route.count() != 0)
        std::abort();
    return ok;
}

char folder[] = "/tmp/marvenna-fuzz-route-XXXXXX";

// The scratch folder goes when the run ends.
void RemoveFolder() {
    unlink("p.pos");
    unlink("q.pos");
    if (chdir("/") == 0)
        rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
        std::abort();
    std::atexit(RemoveFolder);
    const char good[] = "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12\r\n";
    WriteFile("q.pos", good, sizeof good - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t positionsSize = std::min<size_t>(data[0], size - 1);
    const char* rest = reinterpret_cast<const char*>(data + 1);
    WriteFile("p.pos", rest, positionsSize);
    const std::string bytes(rest + positionsSize, size - 1 - positionsSize);

    navState = NavState{};
    Route route;
    size_t missing = 0;
    if (!Read(bytes, route, missing))
        return 0;

    const RouteHeader header{route.toNext, FromWindows1252(std::to_string(route.toNextRadius)),
                             route.loop};
    const RouteFileText text = RouteFileBytes(header, route);
    if (text.fault != RouteTextFault::None)
        return 0;
    // The same files beside it: the same waypoints read, the same kept unreadable.
    const size_t missingBefore = missing;
    Route back;
    if (!Read(text.bytes, back, missing) || missing != missingBefore)
        std::abort();
    if (back.count() != route.count() || back.toNext != route.toNext || back.loop != route.loop ||
        back.toNextRadius != route.toNextRadius) {
        std::abort();
    }
    for (const Waypoint* a = route.first(); a != nullptr; a = route.next(*a)) {
        const Waypoint* b = back.at(a->index);
        if (b == nullptr || b->title != a->title || b->path != a->path ||
            b->readable != a->readable)
            std::abort();
    }
    return 0;
}
