// Arbitrary bytes as a tile pyramid file of the cache (read back from the disk, where a card
// or another program may have changed it): the reader takes it only with a header, index and
// path that agree with each other and the file, never reads past it, and every tile it gives
// has the size its level says, or none.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "map/PyramidFile.h"

using namespace marvenna::map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string reason;
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<PyramidHeader> header = ParsePyramidHeader(bytes, reason);
    if (!header)
        return 0;
    if (header->indexOffset <= size && header->indexBytes <= size - header->indexOffset) {
        ParsePyramidIndex(*header, bytes.subspan(header->indexOffset, header->indexBytes), size,
                          reason);
    }
    // The whole reader on the bytes as a file, with the key the bytes name.
    PyramidKey key;
    key.size = header->sourceSize;
    key.modifiedNs = header->sourceModifiedNs;
    if (size < PyramidHeaderBytes + uint64_t{header->pathBytes})
        return 0;
    key.canonicalPath.assign(reinterpret_cast<const char*>(data) + PyramidHeaderBytes,
                             header->pathBytes);
    const int fd = memfd_create("pyramid", 0);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        PyramidReader reader;
        if (reader.open("/proc/self/fd/" + std::to_string(fd), key)) {
            const std::vector<PyramidLevel>& levels = reader.levels();
            if (reader.width() != header->width || levels.empty())
                std::abort();
            std::vector<uint8_t> rgb;
            int read = 0;
            for (int l = 0; l < int(levels.size()) && read < 64; ++l) {
                for (int r = 0; r < levels[l].rows && read < 64; ++r) {
                    for (int c = 0; c < levels[l].columns && read < 64; ++c, ++read) {
                        if (!reader.readTile(l, c, r, rgb))
                            continue;
                        const size_t w =
                            std::min(PyramidTileSize, levels[l].width - c * PyramidTileSize);
                        const size_t h =
                            std::min(PyramidTileSize, levels[l].height - r * PyramidTileSize);
                        if (rgb.size() != w * h * 3)
                            std::abort();
                    }
                }
            }
        }
    }
    close(fd);
    return 0;
}
