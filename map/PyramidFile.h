#pragma once
// The file of a tile pyramid: every tile of every level of one large map image in one file
// of the user's cache folder, so that drawing reads a few tiles instead of decoding the image.
//
// Layout (all numbers little-endian):
//   header   PyramidHeaderBytes bytes: magic "MVNPYR01", the format version, the image's width
//            and height, the tile side, the number of levels, the bytes per pixel (3: R, G, B),
//            the source's size [bytes] and modification time [ns], the length of the source's
//            canonical path, the index's offset, length and CRC-32, and the CRC-32 of all the
//            header's bytes before it;
//   path     the canonical path of the source image (UTF-8), checked against the one opened;
//   tiles    each tile's pixels, rows from the top, R G B, deflated (zlib), one after another;
//   index    per tile, level by level, rows from the top, columns from the left: its offset
//            (8 bytes) and length (4), and the CRC-32 of its pixels as decoded (4).
// Level L is the image at 1:2^L: ceil(width / 2^L) x ceil(height / 2^L) pixels; its pixel
// (x, y) is level-0 pixel (PyramidSample(L, x, width), PyramidSample(L, y, height)), the
// pixel nearest the centre of the 2^L x 2^L block it stands for (the last of the image in a
// block cut by its edge): every pixel of every level is a pixel of the image, none mixed.
// The levels go down to the first whose both sides fit into one tile.
//
// A pyramid is written under a temporary name in the same folder, synced and then renamed to
// its name, so a file of that name is always whole; a reader still trusts nothing it reads:
// every offset and length is checked against the file, every tile against its CRC.
//
// No Qt. Any thread; one object is used by one thread at a time.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marvenna::map {

inline constexpr int PyramidTileSize = 256;
inline constexpr int PyramidHeaderBytes = 80;
inline constexpr uint32_t PyramidVersion = 1;
// The most levels a pyramid may have: 2^31 pixels fit into one tile after 24 halvings.
inline constexpr int PyramidMaxLevels = 24;
// [bytes] the longest source path a header may name.
inline constexpr uint32_t PyramidMaxPathBytes = 4096;

// What a pyramid was built from: a changed file (another size or time) is built anew.
struct PyramidKey {
    std::string canonicalPath;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    friend bool operator==(const PyramidKey&, const PyramidKey&) = default;
};

struct PyramidLevel {
    int width = 0;    // [px]
    int height = 0;   // [px]
    int columns = 0;  // of tiles
    int rows = 0;
    uint64_t firstTile = 0;  // its first tile's number in the index
};

// The levels of a width x height image (PyramidMaxLevels at most; none for an empty size).
std::vector<PyramidLevel> PyramidLevels(int width, int height);
// The level-0 coordinate that level `level`'s coordinate `v` samples along a side of `size`.
int PyramidSample(int level, int v, int size);

struct PyramidHeader {
    int width = 0;
    int height = 0;
    int levels = 0;
    uint64_t sourceSize = 0;
    int64_t sourceModifiedNs = 0;
    uint32_t pathBytes = 0;
    uint64_t indexOffset = 0;
    uint64_t indexBytes = 0;
    uint32_t indexCrc = 0;
};

struct PyramidTileEntry {
    uint64_t offset = 0;
    uint32_t length = 0;
    uint32_t crc = 0;  // of the decoded pixels
};

// The header's bytes as written; ParsePyramidHeader reads them back.
std::vector<uint8_t> EncodePyramidHeader(const PyramidHeader& header);
// The header in `bytes` (at least PyramidHeaderBytes), or nullopt with `reason`: another
// magic or version, a CRC that does not match, a size beyond what a pyramid may be.
std::optional<PyramidHeader> ParsePyramidHeader(std::span<const uint8_t> bytes,
                                                std::string& reason);
// The index in `bytes` for `header` of a file of `fileBytes`, or nullopt with `reason`: a
// length or CRC that does not match, a tile that lies outside the tiles' part of the file.
std::optional<std::vector<PyramidTileEntry>> ParsePyramidIndex(const PyramidHeader& header,
                                                               std::span<const uint8_t> bytes,
                                                               uint64_t fileBytes,
                                                               std::string& reason);

// Writes a pyramid under a temporary name beside `path`; commit() makes it `path`.
class PyramidWriter {
  public:
    PyramidWriter() = default;
    ~PyramidWriter();  // abandons what was not committed
    PyramidWriter(const PyramidWriter&) = delete;
    PyramidWriter& operator=(const PyramidWriter&) = delete;

    // False with reason() when the folder takes no file.
    bool open(const std::string& path, const PyramidKey& key, int width, int height);
    // One tile's pixels, R G B rows of the tile's width; tiles in any order, each once.
    bool addTile(int level, int column, int row, std::span<const uint8_t> rgb);
    // A tile's pixels made ready for addPackedTile (deflated, its CRC): any thread, so that
    // the tiles of a row are packed side by side.
    struct PackedTile {
        std::vector<uint8_t> deflated;
        uint32_t crc = 0;
        size_t pixelBytes = 0;
        bool ok = false;
    };
    static void Pack(std::span<const uint8_t> rgb, PackedTile& packed);
    bool addPackedTile(int level, int column, int row, const PackedTile& packed);
    // Index and header written, synced, renamed to the path: true when the file is whole.
    bool commit();
    // Removes the temporary file.
    void abandon();
    const std::string& reason() const { return reason_; }
    const std::vector<PyramidLevel>& levels() const { return levels_; }

  private:
    bool fail(const std::string& what);
    int fd_ = -1;
    std::string path_;
    std::string temporary_;
    std::string reason_;
    PyramidHeader header_;
    std::vector<PyramidLevel> levels_;
    std::vector<PyramidTileEntry> index_;
    uint64_t end_ = 0;
};

// Reads the tiles of a whole pyramid file; holds a shared lock on it while open and marks it
// used (its modification time) when it opens it (PyramidCacheBudget).
class PyramidReader {
  public:
    PyramidReader() = default;
    ~PyramidReader();
    PyramidReader(const PyramidReader&) = delete;
    PyramidReader& operator=(const PyramidReader&) = delete;

    // False with reason() when there is no such file, or it is damaged, or it was built
    // from another file than `key` names (another path, size or time).
    bool open(const std::string& path, const PyramidKey& key);
    int width() const { return header_.width; }
    int height() const { return header_.height; }
    const std::vector<PyramidLevel>& levels() const { return levels_; }
    // The tile's R G B pixels (the tile's width x height of them); false when the tile does
    // not exist or its bytes are damaged.
    bool readTile(int level, int column, int row, std::vector<uint8_t>& rgb) const;
    const std::string& reason() const { return reason_; }

  private:
    int fd_ = -1;
    PyramidHeader header_;
    std::vector<PyramidLevel> levels_;
    std::vector<PyramidTileEntry> index_;
    mutable std::vector<uint8_t> deflated_;
    std::string reason_;
};

// The bound of the cache folder: when a pyramid is committed, the least recently used
// others (the oldest modification time: a reader marks its file used when it opens it) are
// removed until the folder's pyramids take at most `bytes` and number at most `files`. Never
// removed: the one just committed, one a reader holds open (it keeps a shared lock on it, of
// this process or another), and anything that is not our own (a regular file directly in the
// folder named as PyramidFileName names one: IsPyramidFileName).
struct PyramidCacheBudget {
    uint64_t bytes = uint64_t{4} << 30;  // 4 GiB: a 30 000² scan's pyramid is about 2.1 GB
    int files = 16;
};
bool IsPyramidFileName(const std::string& name);
// Removes what the budget asks from `folder` (with its trailing "/"), never the file named
// `keep` there; the number of files removed.
int PrunePyramidCache(const std::string& folder, const std::string& keep,
                      const PyramidCacheBudget& budget);

// The cache folder of pyramids: $XDG_CACHE_HOME/marvenna/tiles/ (else
// $HOME/.cache/marvenna/tiles/), with its trailing "/"; "" without either.
std::string PyramidCacheFolder(const char* xdgCacheHome, const char* home);
// The pyramid file of the image at `canonicalPath` in `folder`: its file name (cut to 64
// bytes, control bytes and a leading "." made "_"), "-", the SHA-256 of the path, ".tiles".
std::string PyramidFileName(const std::string& folder, const std::string& canonicalPath);

}  // namespace marvenna::map
