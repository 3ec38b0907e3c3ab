/*
 * Writes all levels of one large image as separately deflated tiles in a single file, reads single
 * tiles back, and keeps the folder of such files within a budget. The writer reserves room for the
 * header, appends tiles as they come while noting each in an in-memory index, and only at commit
 * writes index and header, syncs and renames. The reader goes the other way: header, source key,
 * path, index, then tiles on demand. Both sides derive the level layout from PyramidLevels, so a
 * tile's number in the index means the same to each. A reader's shared lock and refreshed
 * modification time are what the pruning goes by.
 */
#include "map/PyramidFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "map/CalibrationFile.h"
#include "platform/io/Files.h"
#include "platform/io/ReplaceFile.h"

namespace marvenna::map {

namespace {

constexpr char Magic[8] = {'M', 'V', 'N', 'P', 'Y', 'R', '0', '1'};
// One index entry on disk: offset (8 bytes), length (4) and CRC (4), at +0, +8 and +12. It is
// packed by hand and does not depend on sizeof(PyramidTileEntry).
constexpr int EntryBytes = 16;
constexpr int BytesPerPixel = 3;
// Offsets of the header's fields.
enum : size_t {
    AtVersion = 8,
    AtWidth = 12,
    AtHeight = 16,
    AtTileSize = 20,
    AtLevels = 24,
    AtPixelBytes = 28,
    AtSourceSize = 32,
    AtSourceTime = 40,
    AtPathBytes = 48,
    AtIndexOffset = 52,
    AtIndexBytes = 60,
    AtIndexCrc = 68,
    // The header's CRC covers bytes 0 to 71, so a new field has to go before it. The fields end at
    // byte 76; the last four of the 80 bytes stay zero.
    AtHeaderCrc = 72,
};

// Lowest byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01 00 00. The
// buffer must already reach to at + bytes.
void Put(std::vector<uint8_t>& b, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
uint64_t Get(std::span<const uint8_t> b, size_t at, int bytes) {
    uint64_t value = 0;
    // Widened to 64 bits before the shift, which goes up to 56 and would be undefined on an int.
    for (int i = 0; i < bytes; ++i) value |= uint64_t{b[at + i]} << (8 * i);
    return value;
}

uint32_t Crc(std::span<const uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GB at once; a tile or an index is far below.
    crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    return static_cast<uint32_t>(crc);
}

// All `bytes` at offset `at` through `transfer` (pread or pwrite), which may move fewer at
// once; false on an error or at the end of the file.
template <typename Byte, typename Transfer>
bool TransferAll(Transfer transfer, int fd, Byte* p, size_t bytes, uint64_t at) {
    // Zero bytes to move succeed without a call.
    while (bytes > 0) {
        const ssize_t n = transfer(fd, p, bytes, static_cast<off_t>(at));
        // A signal interrupted the call before anything moved, so the same range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too: for pread it is the end of the file, and going on would loop
        // forever.
        if (n <= 0)
            return false;
        p += n;
        at += static_cast<uint64_t>(n);
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t bytes, uint64_t at) {
    return TransferAll(pwrite, fd, static_cast<const uint8_t*>(data), bytes, at);
}

bool ReadAll(int fd, void* data, size_t bytes, uint64_t at) {
    return TransferAll(pread, fd, static_cast<uint8_t*>(data), bytes, at);
}

// Levels are numbered one after another, so the last level's first tile plus its own tiles is the
// total.
uint64_t TileCount(const std::vector<PyramidLevel>& levels) {
    if (levels.empty())
        return 0;
    const PyramidLevel& last = levels.back();
    return last.firstTile + uint64_t(last.columns) * uint64_t(last.rows);
}

// Tiles in the last column and row are cut at the image's edge, not padded. In a 1000 x 600 level,
// column 3 is 1000 - 768 = 232 wide and row 2 is 600 - 512 = 88 high: 20 416 pixels. Column and
// row must lie within the level; the callers check that first.
size_t TilePixels(const PyramidLevel& level, int column, int row) {
    const int w = std::min(PyramidTileSize, level.width - column * PyramidTileSize);
    const int h = std::min(PyramidTileSize, level.height - row * PyramidTileSize);
    return size_t(w) * size_t(h);
}

}  // namespace

// For 1000 x 600: level 0 has 4 x 3 tiles from number 0, level 1 (500 x 300) has 2 x 2 from 12,
// level 2 (250 x 150) has one, number 16, and ends the list. Changing this rule changes the
// meaning of files already written, since the layout is not stored but computed again on reading.
std::vector<PyramidLevel> PyramidLevels(int width, int height) {
    std::vector<PyramidLevel> levels;
    if (width <= 0 || height <= 0)
        return levels;
    uint64_t first = 0;
    for (int l = 0; l < PyramidMaxLevels; ++l) {
        PyramidLevel level;
        const int64_t step = int64_t{1} << l;
        level.width = static_cast<int>((width + step - 1) / step);
        level.height = static_cast<int>((height + step - 1) / step);
        level.columns = (level.width + PyramidTileSize - 1) / PyramidTileSize;
        level.rows = (level.height + PyramidTileSize - 1) / PyramidTileSize;
        level.firstTile = first;
        first += uint64_t(level.columns) * uint64_t(level.rows);
        levels.push_back(level);
        // Tested after the push, so even an image smaller than one tile gets its level 0.
        if (level.width <= PyramidTileSize && level.height <= PyramidTileSize)
            break;
    }
    return levels;
}

// At level 3 coordinate 1 stands for pixels 8 to 15 and samples 8 + 4 = 12. With a side of 20,
// coordinate 2 would give 16 + 4 = 20, beyond the image, and is held at 19.
int PyramidSample(int level, int v, int size) {
    // Level 0 has no half block: the shift by level - 1 below would be negative.
    if (level == 0)
        return v;
    const int64_t at = (int64_t{v} << level) + (int64_t{1} << (level - 1));
    return static_cast<int>(std::min<int64_t>(at, size - 1));
}

std::vector<uint8_t> EncodePyramidHeader(const PyramidHeader& h) {
    std::vector<uint8_t> b(PyramidHeaderBytes, 0);
    std::memcpy(b.data(), Magic, sizeof Magic);
    Put(b, AtVersion, PyramidVersion, 4);
    Put(b, AtWidth, static_cast<uint32_t>(h.width), 4);
    Put(b, AtHeight, static_cast<uint32_t>(h.height), 4);
    Put(b, AtTileSize, PyramidTileSize, 4);
    Put(b, AtLevels, static_cast<uint32_t>(h.levels), 4);
    Put(b, AtPixelBytes, BytesPerPixel, 4);
    Put(b, AtSourceSize, h.sourceSize, 8);
    Put(b, AtSourceTime, static_cast<uint64_t>(h.sourceModifiedNs), 8);
    Put(b, AtPathBytes, h.pathBytes, 4);
    Put(b, AtIndexOffset, h.indexOffset, 8);
    Put(b, AtIndexBytes, h.indexBytes, 8);
    Put(b, AtIndexCrc, h.indexCrc, 4);
    // Must stay the last Put, as it sums the bytes all the others have written.
    Put(b, AtHeaderCrc, Crc(std::span(b).first(AtHeaderCrc)), 4);
    return b;
}

// The checks build on each other: length before any field is read, CRC before any field is
// believed, version before the fields are given their meaning.
std::optional<PyramidHeader> ParsePyramidHeader(std::span<const uint8_t> b, std::string& reason) {
    if (b.size() < size_t{PyramidHeaderBytes} || std::memcmp(b.data(), Magic, sizeof Magic) != 0) {
        reason = "not a tile pyramid";
        return std::nullopt;
    }
    if (Get(b, AtHeaderCrc, 4) != Crc(b.first(AtHeaderCrc))) {
        reason = "damaged header";
        return std::nullopt;
    }
    if (Get(b, AtVersion, 4) != PyramidVersion || Get(b, AtTileSize, 4) != PyramidTileSize ||
        Get(b, AtPixelBytes, 4) != BytesPerPixel) {
        reason = "another version of the tile pyramid";
        return std::nullopt;
    }
    PyramidHeader h;
    const uint64_t width = Get(b, AtWidth, 4);
    const uint64_t height = Get(b, AtHeight, 4);
    // Stored as 32 unsigned bits but used as int, so the upper half of the range is refused before
    // the cast.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) {
        reason = "no image size";
        return std::nullopt;
    }
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);
    const uint64_t levels = Get(b, AtLevels, 4);
    // The level count is redundant with the size; a mismatch means the writer laid out its tiles
    // by another rule.
    if (levels != PyramidLevels(h.width, h.height).size()) {
        reason = "levels that do not fit the size";
        return std::nullopt;
    }
    h.levels = static_cast<int>(levels);
    h.sourceSize = Get(b, AtSourceSize, 8);
    h.sourceModifiedNs = static_cast<int64_t>(Get(b, AtSourceTime, 8));
    h.pathBytes = static_cast<uint32_t>(Get(b, AtPathBytes, 4));
    if (h.pathBytes > PyramidMaxPathBytes) {
        reason = "a path beyond its room";
        return std::nullopt;
    }
    h.indexOffset = Get(b, AtIndexOffset, 8);
    h.indexBytes = Get(b, AtIndexBytes, 8);
    h.indexCrc = static_cast<uint32_t>(Get(b, AtIndexCrc, 4));
    return h;
}

std::optional<std::vector<PyramidTileEntry>> ParsePyramidIndex(const PyramidHeader& h,
                                                               std::span<const uint8_t> b,
                                                               uint64_t fileBytes,
                                                               std::string& reason) {
    const std::vector<PyramidLevel> levels = PyramidLevels(h.width, h.height);
    const uint64_t count = TileCount(levels);
    const uint64_t tilesStart = uint64_t{PyramidHeaderBytes} + h.pathBytes;
    // The index must be exactly as long as the image size demands and end exactly at the end of
    // the file, which also catches a truncated or extended one. This comes before the vector of
    // `count` entries is allocated, so a huge claimed size costs no memory.
    if (h.indexBytes != count * EntryBytes || b.size() != h.indexBytes ||
        h.indexOffset < tilesStart || h.indexOffset > fileBytes ||
        fileBytes - h.indexOffset != h.indexBytes) {
        reason = "an index that does not fit the file";
        return std::nullopt;
    }
    if (Crc(b) != h.indexCrc) {
        reason = "damaged index";
        return std::nullopt;
    }
    std::vector<PyramidTileEntry> index(count);
    for (uint64_t i = 0; i < count; ++i) {
        PyramidTileEntry& e = index[i];
        e.offset = Get(b, i * EntryBytes, 8);
        e.length = static_cast<uint32_t>(Get(b, i * EntryBytes + 8, 4));
        e.crc = static_cast<uint32_t>(Get(b, i * EntryBytes + 12, 4));
        // Tiles must lie between the path and the index. The offset is compared first, so that the
        // subtraction cannot wrap, and the length is compared with what remains instead of being
        // added to the offset, which could overflow.
        if (e.length == 0 || e.offset < tilesStart || e.offset > h.indexOffset ||
            h.indexOffset - e.offset < e.length) {
            reason = "a tile outside the file";
            return std::nullopt;
        }
    }
    return index;
}

// ---- writer ----

PyramidWriter::~PyramidWriter() {
    abandon();
}

bool PyramidWriter::fail(const std::string& what) {
    // The message is made before abandon(), whose close and unlink may overwrite errno. Callers
    // must therefore arrive here with errno still that of the failure.
    reason_ = what + ": " + std::strerror(errno);
    abandon();
    return false;
}

bool PyramidWriter::open(const std::string& path, const PyramidKey& key, int width, int height) {
    // An earlier pyramid still being written is dropped, its temporary file included.
    abandon();
    reason_.clear();
    levels_ = PyramidLevels(width, height);
    if (levels_.empty() || key.canonicalPath.size() > PyramidMaxPathBytes) {
        reason_ = "no image to build tiles of";
        return false;
    }
    path_ = path;
    std::random_device random;
    platform::File part;
    // A name that is already taken is tried again with another random number, up to eight times;
    // any other error would recur and ends the loop at once.
    for (int attempt = 0; attempt < 8 && !part.isOpen(); ++attempt) {
        temporary_ = path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(random());
        // Written at offsets (pwrite) through the descriptor; no lock: the name is ours alone.
        if (!part.open(temporary_, platform::FileMode::CreateNew,
                       platform::FileSharing::Unlocked) &&
            part.error() != EEXIST)
            break;
    }
    if (!part.isOpen()) {
        // No file was created under this name, so abandon() must not try to unlink it.
        temporary_.clear();
        reason_ = "cannot write " + path + ": " + platform::ErrorText(part.error());
        return false;
    }
    // The descriptor now belongs to the writer; `part` no longer closes it, abandon() or commit()
    // does.
    fd_ = part.release();
    header_ = {};
    header_.width = width;
    header_.height = height;
    header_.levels = static_cast<int>(levels_.size());
    header_.sourceSize = key.size;
    header_.sourceModifiedNs = key.modifiedNs;
    header_.pathBytes = static_cast<uint32_t>(key.canonicalPath.size());
    // A length of 0 marks a tile not yet added; commit() looks for it.
    index_.assign(TileCount(levels_), PyramidTileEntry{});
    // The header is written last, whole: until then the file is no pyramid at all.
    const std::vector<uint8_t> blank(PyramidHeaderBytes, 0);
    if (!WriteAll(fd_, blank.data(), blank.size(), 0) ||
        !WriteAll(fd_, key.canonicalPath.data(), key.canonicalPath.size(), PyramidHeaderBytes)) {
        return fail("cannot write " + temporary_);
    }
    // Where the next tile goes: right behind the path. It moves only after a tile has been written
    // in full.
    end_ = uint64_t{PyramidHeaderBytes} + key.canonicalPath.size();
    return true;
}

// Touches no member of the writer, which is what lets several threads pack at once; only
// addPackedTile needs the writer to itself.
void PyramidWriter::Pack(std::span<const uint8_t> rgb, PackedTile& packed) {
    // The worst case for this input, so the output fits even when pixels do not compress.
    // compress2 then replaces `length` with the size really used.
    uLongf length = compressBound(static_cast<uLong>(rgb.size()));
    packed.deflated.resize(length);
    // Level 1 is zlib's fastest, trading some file size for time.
    packed.ok = compress2(packed.deflated.data(), &length, rgb.data(),
                          static_cast<uLong>(rgb.size()), 1) == Z_OK;
    packed.deflated.resize(packed.ok ? length : 0);
    packed.crc = Crc(rgb);
    packed.pixelBytes = rgb.size();
}

bool PyramidWriter::addTile(int level, int column, int row, std::span<const uint8_t> rgb) {
    PackedTile packed;
    Pack(rgb, packed);
    return addPackedTile(level, column, row, packed);
}

// A tile refused for its place, size or packing leaves the writer open, so others may follow. A
// failed write abandons the whole file, and later calls return false because fd_ is -1.
bool PyramidWriter::addPackedTile(int level, int column, int row, const PackedTile& packed) {
    if (fd_ < 0 || level < 0 || level >= int(levels_.size()))
        return false;
    const PyramidLevel& l = levels_[size_t(level)];
    if (column < 0 || row < 0 || column >= l.columns || row >= l.rows ||
        packed.pixelBytes != TilePixels(l, column, row) * BytesPerPixel) {
        reason_ = "a tile of another size";
        return false;
    }
    if (!packed.ok || packed.deflated.empty()) {
        reason_ = "cannot compress a tile";
        return false;
    }
    if (!WriteAll(fd_, packed.deflated.data(), packed.deflated.size(), end_))
        return fail("cannot write " + temporary_);
    // In the 1000 x 600 example, level 1, row 1, column 1 is entry 12 + 1 * 2 + 1 = 15. Adding the
    // same tile again points the entry to the newer bytes; the older ones stay in the file
    // unreferenced.
    PyramidTileEntry& e =
        index_[l.firstTile + uint64_t(row) * uint64_t(l.columns) + uint64_t(column)];
    e.offset = end_;
    e.length = static_cast<uint32_t>(packed.deflated.size());
    e.crc = packed.crc;
    end_ += packed.deflated.size();
    return true;
}

bool PyramidWriter::commit() {
    if (fd_ < 0)
        return false;
    // The reader refuses an index with an empty entry, so an incomplete pyramid is given up here
    // and never gets its final name.
    for (const PyramidTileEntry& e : index_) {
        if (e.length == 0) {
            reason_ = "tiles missing";
            abandon();
            return false;
        }
    }
    std::vector<uint8_t> index(index_.size() * EntryBytes);
    for (size_t i = 0; i < index_.size(); ++i) {
        Put(index, i * EntryBytes, index_[i].offset, 8);
        Put(index, i * EntryBytes + 8, index_[i].length, 4);
        Put(index, i * EntryBytes + 12, index_[i].crc, 4);
    }
    header_.indexOffset = end_;
    header_.indexBytes = index.size();
    header_.indexCrc = Crc(index);
    const std::vector<uint8_t> header = EncodePyramidHeader(header_);
    // The header goes over the blank one only after the index is written, and all of it is synced
    // before the rename, so that the final name does not come to stand for contents that are not
    // on the disk yet.
    if (!WriteAll(fd_, index.data(), index.size(), end_) ||
        !WriteAll(fd_, header.data(), header.size(), 0) || fsync(fd_) != 0) {
        return fail("cannot write " + temporary_);
    }
    if (::close(fd_) != 0) {
        // Given up even though close failed: closing again in abandon() could hit a descriptor of
        // the same number opened elsewhere meanwhile.
        fd_ = -1;
        return fail("cannot write " + temporary_);
    }
    fd_ = -1;
    // Renamed into place and made lasting with the folder, as every replacement is.
    const int failed = RenameReplacement(temporary_, path_);
    temporary_.clear();  // renamed, or removed by the failed rename
    if (failed != 0) {
        // fail() takes its text from errno, so the code returned by the rename is put there.
        errno = failed;
        return fail("cannot write " + path_);
    }
    return true;
}

// Does nothing when nothing is open, as after a successful commit(), so the destructor and open()
// may call it at any time.
void PyramidWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

// ---- reader ----

PyramidReader::~PyramidReader() {
    // Closing the descriptor also gives up the shared lock, after which the file may be pruned.
    if (fd_ >= 0)
        ::close(fd_);
}

bool PyramidReader::open(const std::string& path, const PyramidKey& key) {
    if (fd_ >= 0)
        ::close(fd_);
    reason_.clear();
    // Through the program's one open of a regular file; the lock of a reader in use is taken
    // below, once the file is known to be a whole pyramid.
    platform::File file;
    const bool opened = file.open(path, platform::FileMode::Read, platform::FileSharing::Unlocked);
    // Read before release(), while `file` still stands for this attempt.
    const int openError = file.error();
    fd_ = opened ? file.release() : -1;
    // Every refusal after the file is open goes through here, leaving fd_ at -1, by which readTile
    // knows that there is nothing to read.
    auto refuse = [this](const std::string& why) {
        reason_ = why;
        ::close(fd_);
        fd_ = -1;
        return false;
    };
    if (fd_ < 0) {
        if (openError == EISDIR || openError == ENODEV)
            reason_ = "not a file";
        else
            reason_ = std::strerror(openError);
        return false;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0)
        return refuse("not a file");
    const auto fileBytes = static_cast<uint64_t>(st.st_size);
    std::vector<uint8_t> head(PyramidHeaderBytes);
    if (fileBytes < head.size() || !ReadAll(fd_, head.data(), head.size(), 0))
        return refuse("not a tile pyramid");
    const std::optional<PyramidHeader> header = ParsePyramidHeader(head, reason_);
    // Passes reason_ to a lambda that assigns it to reason_; assigning a string to itself leaves
    // it unchanged.
    if (!header)
        return refuse(reason_);
    // The cheap comparisons come first; the path is read from the file only when its length
    // already agrees.
    if (header->sourceSize != key.size || header->sourceModifiedNs != key.modifiedNs ||
        header->pathBytes != key.canonicalPath.size()) {
        return refuse("built from another file");
    }
    std::string named(header->pathBytes, '\0');
    if (!ReadAll(fd_, named.data(), named.size(), PyramidHeaderBytes) || named != key.canonicalPath)
        return refuse("built from another file");
    // Bounds the allocation below by the real size of the file.
    if (header->indexBytes > fileBytes)
        return refuse("an index that does not fit the file");
    std::vector<uint8_t> indexBytes(header->indexBytes);
    if (!ReadAll(fd_, indexBytes.data(), indexBytes.size(), header->indexOffset))
        return refuse("an index that does not fit the file");
    std::optional<std::vector<PyramidTileEntry>> index =
        ParsePyramidIndex(*header, indexBytes, fileBytes, reason_);
    if (!index)
        return refuse(reason_);
    // Taken over only once every check has passed, so these members never describe a refused file.
    header_ = *header;
    levels_ = PyramidLevels(header_.width, header_.height);
    index_ = std::move(*index);
    // In use: a pruning of the cache leaves it (it asks for an exclusive lock first), and it
    // is the most recently used (its time, never its bytes).
    flock(fd_, LOCK_SH | LOCK_NB);
    // Null times set both access and modification time to now, which moves the file to the end of
    // PrunePyramidCache's order.
    futimens(fd_, nullptr);
    return true;
}

bool PyramidReader::readTile(int level, int column, int row, std::vector<uint8_t>& rgb) const {
    if (fd_ < 0 || level < 0 || level >= int(levels_.size()))
        return false;
    const PyramidLevel& l = levels_[size_t(level)];
    if (column < 0 || row < 0 || column >= l.columns || row >= l.rows)
        return false;
    const PyramidTileEntry& e =
        index_[l.firstTile + uint64_t(row) * uint64_t(l.columns) + uint64_t(column)];
    // The size follows from the level layout, not from the file, so the stored data cannot decide
    // how much is allocated for pixels.
    const size_t expected = TilePixels(l, column, row) * BytesPerPixel;
    // A scratch buffer kept between calls to spare an allocation per tile. It is changed even in
    // this const method, so two threads must not read through one reader.
    deflated_.resize(e.length);
    if (!ReadAll(fd_, deflated_.data(), e.length, e.offset))
        return false;
    rgb.resize(expected);
    uLongf length = static_cast<uLongf>(expected);
    // Data that inflates to more than `expected` makes uncompress fail; data that inflates to less
    // is caught by the length. When false is returned from here, rgb has already been resized and
    // its contents mean nothing.
    if (uncompress(rgb.data(), &length, deflated_.data(), e.length) != Z_OK || length != expected ||
        Crc(rgb) != e.crc) {
        return false;
    }
    return true;
}

std::string PyramidCacheFolder(const char* xdgCacheHome, const char* home) {
    auto withoutSlashes = [](std::string path) {
        while (!path.empty() && path.back() == '/') path.pop_back();
        return path;
    };
    // An unset, empty or relative value is passed over in favour of the home folder. "/cache//"
    // gives "/cache/marvenna/tiles/", and "/" gives "/marvenna/tiles/".
    if (xdgCacheHome != nullptr && xdgCacheHome[0] == '/')
        return withoutSlashes(xdgCacheHome) + "/marvenna/tiles/";
    if (home != nullptr && home[0] == '/')
        return withoutSlashes(home) + "/.cache/marvenna/tiles/";
    return {};
}

std::string PyramidFileName(const std::string& folder, const std::string& canonicalPath) {
    // The naming is shared with the calibration files; one trailing "/" is taken off the folder
    // before it is passed on. The cut below relies on a four-character extension there, and
    // IsPyramidFileName has to accept what comes out.
    std::string name = UserCalibrationFileName(
        folder.empty() || folder.back() != '/' ? folder : folder.substr(0, folder.size() - 1),
        canonicalPath);
    name.resize(name.size() - 4);  // ".cal"
    return name + ".tiles";
}

// Decides what the pruning may delete, so it has to stay in step with PyramidFileName. A writer's
// temporary name ends in a random number instead of ".tiles" and is therefore left alone.
bool IsPyramidFileName(const std::string& name) {
    // "<file name>-<64 hex digits of the SHA-256>.tiles", never beginning with ".".
    constexpr size_t Hash = 64;
    const std::string end = ".tiles";
    // The shortest name is 1 + 1 + 64 + 6 = 72 characters. This also keeps the positions computed
    // below inside the string: at 72, the hash starts at 2 and the "-" is at 1.
    if (name.size() < 1 + 1 + Hash + end.size() || name[0] == '.' ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return false;
    const size_t hash = name.size() - end.size() - Hash;
    if (name[hash - 1] != '-')
        return false;
    return std::all_of(name.begin() + long(hash), name.begin() + long(hash + Hash),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Works oldest first and does what it can: a folder that cannot be opened gives 0, and files that
// are in use or cannot be removed are skipped, so the folder may stay above the budget.
int PrunePyramidCache(const std::string& folder, const std::string& keep,
                      const PyramidCacheBudget& budget) {
    const int dirFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    // closedir() closes the descriptor it was given, while dirFd is still needed for the
    // deletions, hence the duplicate.
    DIR* dir = fdopendir(::dup(dirFd));
    if (dir == nullptr) {
        ::close(dirFd);
        return 0;
    }
    struct Entry {
        std::string name;
        uint64_t bytes = 0;
        int64_t usedNs = 0;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        struct stat st {};
        // Links are looked at themselves, not followed, so neither a link nor a subfolder with a
        // fitting name is counted or removed.
        if (!IsPyramidFileName(name) ||
            fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const auto bytes = static_cast<uint64_t>(st.st_size);
        total += bytes;
        entries.push_back(
            {name, bytes, int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    closedir(dir);
    // Least recently used first; equal times are ordered by name so that the choice does not
    // depend on the order of the directory.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.usedNs != b.usedNs ? a.usedNs < b.usedNs : a.name < b.name;
    });
    // `keep` may be a full path or a bare name; only its last part is compared with the entries.
    const size_t slash = keep.rfind('/');
    const std::string kept = slash == std::string::npos ? keep : keep.substr(slash + 1);
    size_t count = entries.size();
    int removed = 0;
    for (const Entry& e : entries) {
        // Both bounds must hold before it stops: with 17 small files and a budget of 16, one
        // removal is enough. The kept file and those in use still count, and a negative file
        // budget is taken as 0.
        if (total <= budget.bytes && count <= size_t(std::max(0, budget.files)))
            break;
        if (e.name == kept)
            continue;
        // Never one in use: a reader holds a shared lock on it. The program's one open relative
        // to a folder's descriptor, not File::open: what is deleted is the very entry listed,
        // never what a link or a renamed folder would put in its place.
        const int fd = ::openat(dirFd, e.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // The type is checked again on the opened file, since the entry may have changed after it
        // was listed. The exclusive lock is not waited for: it fails at once while a reader holds
        // its shared one, and the file is then left in place.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            unlinkat(dirFd, e.name.c_str(), 0) == 0) {
            // Limited to what is left, so that the unsigned total cannot wrap below zero.
            total -= std::min(total, e.bytes);
            --count;
            ++removed;
        }
        ::close(fd);
    }
    ::close(dirFd);
    return removed;
}

}  // namespace marvenna::map
