/*
 * Opens an SQLite file of map tiles, works out which levels and which row order it uses, and then
 * serves single tiles as encoded bytes. Open() runs in a fixed order, since later steps rest on
 * earlier ones: file checks, metadata, levels, row order, image range, georeference. The levels
 * fix the deepest level, which the row order test and the image size need, and the row order turns
 * stored rows into the north-based rows used everywhere else. One prepared query lives as long as
 * the set and is shared by the tile reads. The search for neighbouring sets opens candidate files
 * through the same Open() and compares their boxes.
 */
#include "map/MbTiles.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "core/AsciiText.h"
#include "map/ChartReaders.h"
#include "platform/io/Files.h"

namespace marvenna::map {

namespace {

// The sphere of Web Mercator [m] and half the world's width in its plane.
constexpr double EarthRadius = 6378137.0;
// About 20037508.34 m. The projected world is a square, so this is half its height as well, and
// the pixel conversions below use it for both axes.
constexpr double HalfWorld = std::numbers::pi * EarthRadius;
// How long a read waits for a writer of another program [ms].
constexpr int BusyTimeoutMs = 2000;
// [deg] Edges this close count as one (the rounding of two computations of a tile edge).
constexpr double EdgeSlack = 1e-9;
// More metadata entries than any writer makes; the rest is not read.
constexpr int MaxMetadataEntries = 4096;

// Returns a view into `text`, without a copy, so it must not outlive the string behind it. Line
// ends are dropped at the back only.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Comma-separated numbers, exactly `count` of them.
bool Numbers(std::string_view text, std::span<double> out) {
    // `n` counts the values stored so far. On failure the leading places of `out` may already be
    // overwritten, so a caller must not rely on their old contents.
    size_t n = 0;
    while (true) {
        const size_t comma = text.find(',');
        // Tested before storing, so a surplus number never lands past the end: "1,2,3" for two
        // places fails at the third piece.
        if (n == out.size())
            return false;
        const std::optional<double> v = ReadNumber(Trimmed(text.substr(0, comma)));
        if (!v || !std::isfinite(*v))
            return false;
        out[n++] = *v;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // Too few numbers end up here with n short of the size, which is a failure too.
    return n == out.size();
}

// A whole number in 0..MaxTileLevel, else nullopt: "4.5" and "31" are refused. A NaN fails the
// comparison with its own floor and an infinity the upper limit, so the cast below stays within an
// int.
std::optional<int> Level(std::string_view text) {
    const std::optional<double> v = ReadNumber(Trimmed(text));
    if (!v || *v != std::floor(*v) || *v < 0 || *v > MaxTileLevel)
        return std::nullopt;
    return static_cast<int>(*v);
}

// Makes a value from the file fit for a one-line message: control characters become '?', and past
// 40 bytes the rest is replaced by "...".
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text.substr(0, 40))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    if (text.size() > 40)
        out += "...";
    return out + "\"";
}

double Clamp(double v, double low, double high) {
    return std::min(std::max(v, low), high);
}

// The text of a failed SQLite call, for people.
std::string DatabaseError(sqlite3* db, int code) {
    // The low byte is the primary result code. Open() turns on extended codes, so damage may
    // arrive as 267 (SQLITE_CORRUPT_VTAB), and 267 & 0xFF = 11 is SQLITE_CORRUPT.
    switch (code & 0xFF) {
        case SQLITE_NOTADB:
            return "no SQLite database";
        case SQLITE_CORRUPT:
            return std::string("the database is damaged (") + sqlite3_errmsg(db) + ")";
        default:
            // sqlite3_errmsg() tells of the connection's latest call, so this function must run
            // before another call on `db`. Without a connection only the code's general text is
            // left.
            return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
}

// A prepared statement, finalised on leaving.
class Statement {
  public:
    // A failed prepare leaves `s_` null and the reason in code(), which callers check before they
    // bind or step.
    Statement(sqlite3* db, const char* sql) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
    }
    // Finalising a null statement does nothing, so this also holds after a failed prepare. The
    // connection must still be open here; in Open() the set that owns it is declared first and so
    // destroyed last.
    ~Statement() { sqlite3_finalize(s_); }
    // A copy would finalise the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int code() const { return code_; }
    sqlite3_stmt* get() const { return s_; }

  private:
    sqlite3_stmt* s_ = nullptr;
    int code_ = SQLITE_OK;
};

// The return value says whether the lookup worked, not whether the table is there: a missing table
// gives true with `exists` false. On failure `exists` is left as it was.
bool TableExists(sqlite3* db, const char* name, bool& exists, std::string& error) {
    Statement s(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1");
    if (s.code() != SQLITE_OK) {
        error = DatabaseError(db, s.code());
        return false;
    }
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so `name` must live until
    // the statement is finalised; the callers pass literals.
    sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        error = DatabaseError(db, rc);
        return false;
    }
    exists = rc == SQLITE_ROW;
    return true;
}

// A PRAGMA's one number.
bool PragmaNumber(sqlite3* db, const char* sql, int64_t& value, std::string& error) {
    Statement s(db, sql);
    const int rc = s.code() != SQLITE_OK ? s.code() : sqlite3_step(s.get());
    if (rc != SQLITE_ROW) {
        error = DatabaseError(db, rc);
        return false;
    }
    value = sqlite3_column_int64(s.get(), 0);
    return true;
}

}  // namespace

std::string_view TileFormatName(TileFormat format) {
    switch (format) {
        case TileFormat::Png:
            return "png";
        case TileFormat::Jpeg:
            return "jpg";
        case TileFormat::Webp:
            return "webp";
        case TileFormat::Unknown:
            break;
    }
    return "";
}

// One pass over the entries. A usable entry overwrites what an earlier one of the same name set,
// and a damaged one clears it, so the last entry counts even when it is useless. A refused
// "format" ends the pass at once, whatever follows it. Names not handled here are passed over
// without a note.
std::optional<TileSetMetadata> ParseTileSetMetadata(
    std::span<const std::pair<std::string, std::string>> entries, std::string& error) {
    TileSetMetadata m;
    std::optional<int> minZoom, maxZoom;
    for (const auto& [name, value] : entries) {
        const std::string_view v = value;
        if (name == "name") {
            m.name = value;
        } else if (name == "description") {
            m.description = value;
        } else if (name == "attribution") {
            m.attribution = value;
        } else if (name == "format") {
            const std::string f = AsciiLower(Trimmed(v));
            if (f == "png") {
                m.format = TileFormat::Png;
            } else if (f == "jpg" || f == "jpeg") {
                m.format = TileFormat::Jpeg;
            } else if (f == "webp") {
                m.format = TileFormat::Webp;
            } else if (f == "pbf" || f == "mvt") {
                error = "vector tiles (" + f + "), not pictures";
                return std::nullopt;
            } else {
                error = "tiles of the format " + Quoted(v) + ", not PNG, JPEG or WebP";
                return std::nullopt;
            }
        } else if (name == "bounds") {
            double b[4];
            // west, south, east, north
            if (!Numbers(v, b) || b[0] < -180.0 || b[2] > 180.0 || b[0] >= b[2] || b[1] < -90.0 ||
                b[3] > 90.0 || b[1] >= b[3] || b[3] <= -WebMercatorLatLimit ||
                b[1] >= WebMercatorLatLimit) {
                // West must be less than east, so a box across the 180th meridian ends up here
                // too. So does one wholly beyond Web Mercator's square, which clamping would
                // flatten to no height.
                m.ignored.push_back("bounds " + Quoted(v));
                m.bounds.reset();
            } else {
                // Latitudes up to the poles are accepted and then cut to the square: a north of 90
                // becomes 85.05...
                m.bounds =
                    LatLonBox{Clamp(b[3], -WebMercatorLatLimit, WebMercatorLatLimit),
                              Clamp(b[1], -WebMercatorLatLimit, WebMercatorLatLimit), b[2], b[0]};
            }
        } else if (name == "minzoom" || name == "maxzoom") {
            std::optional<int>& zoom = name == "minzoom" ? minZoom : maxZoom;
            // Kept in a local until the pass is over, because the check of minzoom against maxzoom
            // needs both and they may come in either order.
            zoom = Level(v);
            if (!zoom)
                m.ignored.push_back(name + " " + Quoted(v));
        } else if (name == "scheme") {
            const std::string s = AsciiLower(Trimmed(v));
            if (s == "tms" || s == "xyz") {
                m.rowOrder = s == "tms" ? TileRowOrder::Tms : TileRowOrder::Xyz;
                m.schemeGiven = true;
            } else {
                // Back to the state of a missing scheme, so that chooseRowOrder() makes its own
                // choice even if an earlier duplicate was valid.
                m.ignored.push_back("scheme " + Quoted(v));
                m.rowOrder = TileRowOrder::Tms;
                m.schemeGiven = false;
            }
        } else if (name == "center") {
            // longitude, latitude and, by most writers, a level
            double c[3] = {0.0, 0.0, -1.0};
            // Three numbers are tried first, then two. For "10,50" the first try fails on the
            // count and the second fills c[0] and c[1] again.
            const bool three = Numbers(v, c);
            if ((three || Numbers(v, std::span<double>(c, 2))) && std::fabs(c[0]) <= 180.0 &&
                std::fabs(c[1]) <= 90.0) {
                m.center = LatLon{c[1], c[0]};
                // An earlier duplicate's level must not stay with the new point. A level that is
                // fractional or out of range is dropped without a note, and the point is kept.
                m.centerZoom.reset();
                if (three && c[2] == std::floor(c[2]) && c[2] >= 0 && c[2] <= MaxTileLevel)
                    m.centerZoom = static_cast<int>(c[2]);
            } else {
                m.ignored.push_back("center " + Quoted(v));
                m.center.reset();
                m.centerZoom.reset();
            }
        }
    }
    // If the two contradict each other, neither can be believed more than the other, so both stay
    // unset and probeLevels() uses the levels that hold tiles.
    if (minZoom && maxZoom && *minZoom > *maxZoom) {
        m.ignored.push_back("minzoom " + std::to_string(*minZoom) + " beyond maxzoom " +
                            std::to_string(*maxZoom));
    } else {
        m.minZoom = minZoom;
        m.maxZoom = maxZoom;
    }
    return m;
}

// The TMS formula is its own inverse, so it serves for both directions: at z = 3, y = 2 gives 7 -
// 2 = 5, and 5 gives 2 again. `y` is not checked against the level here.
int64_t TileRowInDatabase(int z, int64_t y, TileRowOrder order) {
    if (order == TileRowOrder::Xyz)
        return y;
    return ((int64_t{1} << z) - 1) - y;
}

// At level 0 the world is 256 px wide, about 156543 m a pixel, and px = 128 gives x = 0. Pixel
// rows grow southwards while y grows northwards, hence the minus sign.
void WebMercatorOfPixel(int z, double px, double py, double& x, double& y) {
    const double metresPerPixel = 2.0 * HalfWorld / (TileSize * std::ldexp(1.0, z));
    x = -HalfWorld + px * metresPerPixel;
    y = HalfWorld - py * metresPerPixel;
}

void PixelOfWebMercator(int z, double x, double y, double& px, double& py) {
    const double pixelsPerMetre = TileSize * std::ldexp(1.0, z) / (2.0 * HalfWorld);
    px = (x + HalfWorld) * pixelsPerMetre;
    py = (HalfWorld - y) * pixelsPerMetre;
}

// Maps the north-west and south-east corners to pixels and those to tiles, held to the level's
// 0..2^z - 1. The result has at least one column and one row.
TileRange TilesOfBox(const LatLonBox& box, int z) {
    const int64_t last = (int64_t{1} << z) - 1;
    // The pixel of a point [level-z px of the world], by the sphere's formula.
    // (In fractions of the world, so that a tile edge of whole degrees lands on its pixel.)
    const double size = TileSize * std::ldexp(1.0, z);
    const auto pixel = [size](double lat, double lon, double& px, double& py) {
        const double phi =
            Clamp(lat, -WebMercatorLatLimit, WebMercatorLatLimit) * std::numbers::pi / 180.0;
        px = (Clamp(lon, -180.0, 180.0) + 180.0) / 360.0 * size;
        // At the northern limit asinh(tan(phi)) is pi, which gives py = 0; at the equator it is 0,
        // which gives half the size.
        py = (1.0 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2.0 * size;
    };
    double left, top, right, bottom;
    pixel(box.north, box.west, left, top);
    pixel(box.south, box.east, right, bottom);
    const auto tile = [last](double p, bool upper) {
        double t = std::floor(p / TileSize);
        // An edge on a tile boundary belongs to the tile before it.
        if (upper && t * TileSize == p)
            t -= 1.0;
        return static_cast<int>(Clamp(t, 0.0, static_cast<double>(last)));
    };
    TileRange r;
    r.firstColumn = tile(left, false);
    // For a box of no width on a tile boundary the step back would put the last column before the
    // first; the larger of the two keeps one tile.
    r.lastColumn = std::max(r.firstColumn, tile(right, true));
    r.firstRow = tile(top, false);
    r.lastRow = std::max(r.firstRow, tile(bottom, true));
    return r;
}

bool IsTileSetName(std::string_view path) {
    constexpr std::string_view Suffix = ".mbtiles";
    // The strict comparison refuses a bare ".mbtiles" with nothing before it, and keeps the
    // substr() start from wrapping below zero.
    return path.size() > Suffix.size() &&
           AsciiLower(path.substr(path.size() - Suffix.size())) == Suffix;
}

// Opens the candidates one after another and keeps the best overlap per edge. A set may be named
// for more than one edge. A file that does not open is passed over without a message.
std::array<std::string, 4> AdjoiningTileSets(const std::string& folder, const std::string& self,
                                             const LatLonBox& box) {
    std::array<std::string, 4> names;
    std::array<double, 4> best{};  // [deg] overlap along the edge
    std::error_code failed;
    // The error_code forms do not throw on file system errors: an unreadable folder gives four
    // empty names, and an error on the way ends the loop with what was found until then.
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, failed), end;
    int looked = 0;
    for (; !failed && it != end && looked < MaxNeighbourCandidates; it.increment(failed)) {
        const std::string name = it->path().filename().string();
        if (name == self || !IsTileSetName(name))
            continue;
        // Counted before the open, so files that fail to open use up the limit too. The folder's
        // order is unspecified, so with more candidates than the limit it is left open which are
        // looked at.
        ++looked;
        std::string error;
        const std::unique_ptr<TileSet> other = TileSet::Open(it->path().string(), error);
        if (!other)
            continue;
        // The boxes of the images as drawn (whole tiles), so that sets of one level that
        // adjoin share their edges exactly.
        const LatLonBox b = other->georeference().box();
        // Negative when the two lie apart. Longitudes 10..12 against 11..15 give min(12, 15) -
        // max(10, 11) = 1.
        const double alongLon = std::min(b.east, box.east) - std::max(b.west, box.west);
        const double alongLat = std::min(b.north, box.north) - std::max(b.south, box.south);
        // top, right, bottom, left: beyond the edge, and reaching it
        const bool across[4] = {b.north > box.north && b.south <= box.north + EdgeSlack,
                                b.east > box.east && b.west <= box.east + EdgeSlack,
                                b.south < box.south && b.north >= box.south - EdgeSlack,
                                b.west < box.west && b.east >= box.west - EdgeSlack};
        const double along[4] = {alongLon, alongLat, alongLon, alongLat};
        for (int e = 0; e < 4; ++e) {
            // `best` starts at 0, so a set that meets the box just at a corner, with no length
            // along the edge, is not taken. On a tie the one found first stays.
            if (across[e] && along[e] > best[e]) {
                best[e] = along[e];
                names[e] = name;
            }
        }
    }
    return names;
}

// The query goes before the connection it belongs to. Both calls accept null, so a set that Open()
// gives up halfway is released here as well.
TileSet::~TileSet() {
    sqlite3_finalize(tileQuery_);
    sqlite3_close_v2(db_);
}

std::unique_ptr<TileSet> TileSet::Open(const std::string& path, std::string& error) {
    // A regular file, by the program's one rule, before SQLite opens it by its name; its
    // length for the check of a file cut short.
    int64_t fileBytes = 0;
    {
        platform::File probe;
        if (!probe.open(path, platform::FileMode::Read, platform::FileSharing::Unlocked)) {
            const int failed = probe.error();
            error =
                failed == EISDIR || failed == ENODEV ? "not a regular file" : std::strerror(failed);
            return nullptr;
        }
        fileBytes = probe.length();
    }
    std::unique_ptr<TileSet> set(new TileSet);
    set->path_ = path;
    // A plain file name, never a URI, whatever SQLite was built to take by default.
    const std::string name = (!path.empty() && path[0] == '/') ? path : "./" + path;
    int rc = sqlite3_open_v2(name.c_str(), &set->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    sqlite3* db = set->db_;
    // SQLite mostly hands out a connection even when the open fails. It is already in the set, so
    // its message can be read and the destructor closes it.
    if (rc != SQLITE_OK) {
        error = DatabaseError(db, rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // "tiles" and "metadata" may be views, whose SQL comes from the file and runs with our
    // queries. This setting keeps such SQL to functions marked as innocuous.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Longer values make SQLite itself fail with SQLITE_TOOBIG before they are handed over;
    // readTile() turns that code into its own message.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxTileBytes + 1);

    // A file cut short (a copy broken off) holds fewer pages than its header counts; its
    // tables may still open and fail only at the tiles past the cut.
    int64_t pages = 0, pageSize = 0;
    // SQLite opens lazily, so this is the first real read of the file, and one that is no database
    // usually shows itself here rather than at the open.
    if (!PragmaNumber(db, "PRAGMA page_count", pages, error) ||
        !PragmaNumber(db, "PRAGMA page_size", pageSize, error))
        return nullptr;
    // 1000 pages of 4096 bytes need 4096000 bytes, so a file of 3000000 is refused. A file longer
    // than its pages passes.
    if (pages * pageSize > fileBytes) {
        error = "the database is cut short (" + std::to_string(fileBytes) + " of " +
                std::to_string(pages * pageSize) + " bytes)";
        return nullptr;
    }

    bool hasTiles = false, hasMetadata = false;
    if (!TableExists(db, "tiles", hasTiles, error) ||
        !TableExists(db, "metadata", hasMetadata, error))
        return nullptr;
    if (!hasTiles) {
        error = "no tile set: the database has no table \"tiles\"";
        return nullptr;
    }

    std::vector<std::pair<std::string, std::string>> entries;
    if (hasMetadata) {
        Statement s(db, "SELECT name, value FROM metadata");
        if (s.code() != SQLITE_OK) {
            error = "the table \"metadata\" cannot be read: " + DatabaseError(db, s.code());
            return nullptr;
        }
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW &&
               static_cast<int>(entries.size()) < MaxMetadataEntries) {
            // The text is fetched before its length, because sqlite3_column_text() may convert the
            // value and the byte count must be that of the converted text.
            const unsigned char* key = sqlite3_column_text(s.get(), 0);
            const int keyBytes = sqlite3_column_bytes(s.get(), 0);
            const unsigned char* value = sqlite3_column_text(s.get(), 1);
            const int valueBytes = sqlite3_column_bytes(s.get(), 1);
            // A NULL name or value, or a value over the limit, is left out without an entry in
            // `ignored`.
            if (key == nullptr || value == nullptr ||
                static_cast<size_t>(valueBytes) > MaxMetadataValue)
                continue;
            entries.emplace_back(std::string(reinterpret_cast<const char*>(key), keyBytes),
                                 std::string(reinterpret_cast<const char*>(value), valueBytes));
        }
        // The loop steps before it tests the count, so stopping at the limit leaves SQLITE_ROW in
        // `rc`. That is a normal end here, like SQLITE_DONE.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            error = DatabaseError(db, rc);
            return nullptr;
        }
    }
    // Without a metadata table `entries` is empty, and the result is the struct's defaults.
    std::optional<TileSetMetadata> metadata = ParseTileSetMetadata(entries, error);
    if (!metadata)
        return nullptr;
    set->metadata_ = std::move(*metadata);
    if (!hasMetadata)
        set->metadata_.ignored.push_back("no table \"metadata\"");

    // Prepared once and reset for reuse by readTile(); the PERSISTENT flag tells SQLite that the
    // statement will be kept for long.
    rc = sqlite3_prepare_v3(db,
                            "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND "
                            "tile_column = ?2 AND tile_row = ?3",
                            -1, SQLITE_PREPARE_PERSISTENT, &set->tileQuery_, nullptr);
    if (rc != SQLITE_OK) {
        error = "the table \"tiles\" cannot be read: " + DatabaseError(db, rc);
        return nullptr;
    }
    // The order matters: chooseRowOrder() calls deepestLevel(), which needs the non-empty
    // `levels_` that probeLevels() leaves.
    if (!set->probeLevels(error) || !set->chooseRowOrder(error))
        return nullptr;

    // The map image: the deepest level's tiles over the bounds, else over what it holds.
    const int z = set->deepestLevel();
    if (set->metadata_.bounds) {
        set->imageTiles_ = TilesOfBox(*set->metadata_.bounds, z);
    } else {
        // A local level serves for the result, so the entries in `levels_` stay uncounted until
        // countTiles(). It needs the row order settled above.
        TileLevel level;
        level.zoom = z;
        if (!set->rangeOfLevel(z, level, error))
            return nullptr;
        set->imageTiles_ = level.range;
    }
    const TileRange& r = set->imageTiles_;
    // columns() and rows() are 64-bit, so the products do not overflow before the test. The whole
    // world at level 23 is 2^23 * 256 = 2^31 pixels, one too many; at level 22 it fits.
    if (r.columns() * TileSize > INT_MAX || r.rows() * TileSize > INT_MAX) {
        error = "level " + std::to_string(z) + " is too large to show (" +
                std::to_string(r.columns()) + " x " + std::to_string(r.rows()) + " tiles)";
        return nullptr;
    }
    set->width_ = static_cast<int>(r.columns() * TileSize);
    set->height_ = static_cast<int>(r.rows() * TileSize);

    ProjectionParams params;
    params.kind = ProjectionKind::WebMercator;
    std::optional<Projection> mercator = Projection::Make(params, error);
    if (!mercator)
        return nullptr;
    // Two pixel corners, one apart in both directions, give the image's origin and its metres per
    // pixel. y1 - y0 is negative, because rows run south.
    double x0, y0, x1, y1;
    WebMercatorOfPixel(z, double(r.firstColumn) * TileSize, double(r.firstRow) * TileSize, x0, y0);
    WebMercatorOfPixel(z, double(r.firstColumn) * TileSize + 1.0,
                       double(r.firstRow) * TileSize + 1.0, x1, y1);
    AffineTransform t;
    t.a = {x0, x1 - x0, 0.0};
    t.b = {y0, 0.0, y1 - y0};
    set->georeference_ = Georeference::Affine(t, *mercator, set->width_, set->height_, error);
    if (!set->georeference_)
        return nullptr;
    return set;
}

// Asks for one tile per level instead of grouping the whole table, so that an index on zoom_level
// keeps opening quick. Levels are tried in rising order, which makes the last of `levels_` the
// deepest.
bool TileSet::probeLevels(std::string& error) {
    Statement s(db_, "SELECT 1 FROM tiles WHERE zoom_level = ?1 LIMIT 1");
    if (s.code() != SQLITE_OK) {
        error = DatabaseError(db_, s.code());
        return false;
    }
    std::vector<TileLevel> all;
    for (int z = 0; z <= MaxTileLevel; ++z) {
        // A statement that has returned a row must be reset before a new value can be bound to it.
        sqlite3_reset(s.get());
        sqlite3_bind_int(s.get(), 1, z);
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW) {
            all.push_back(TileLevel{z, 0, {}});
        } else if (rc != SQLITE_DONE) {
            error = DatabaseError(db_, rc);
            return false;
        }
    }
    if (all.empty()) {
        error = "an empty tile set: no tile at any level 0.." + std::to_string(MaxTileLevel);
        return false;
    }
    const std::optional<int>& low = metadata_.minZoom;
    const std::optional<int>& high = metadata_.maxZoom;
    // With tiles at 3, 4 and 8, a range of 0..5 keeps 3 and 4. A range of 10..12 would keep none,
    // and then the three levels are used after all.
    if (low && high) {
        for (const TileLevel& l : all) {
            if (l.zoom >= *low && l.zoom <= *high)
                levels_.push_back(l);
        }
    }
    if (levels_.empty())
        levels_ = std::move(all);
    return true;
}

// A scheme in the metadata decides by itself. Otherwise TMS stands unless a sample tile, checked
// against the bounds, speaks for XYZ.
bool TileSet::chooseRowOrder(std::string& error) {
    if (metadata_.schemeGiven) {
        order_ = metadata_.rowOrder;
        orderSource_ = "scheme";
        return true;
    }
    order_ = TileRowOrder::Tms;
    orderSource_ = "default";
    if (!metadata_.bounds)
        return true;
    // One tile of the deepest level: inside the bounds in TMS order, or only in XYZ order.
    const int z = deepestLevel();
    Statement s(db_, "SELECT tile_column, tile_row FROM tiles WHERE zoom_level = ?1 LIMIT 1");
    if (s.code() != SQLITE_OK) {
        error = DatabaseError(db_, s.code());
        return false;
    }
    sqlite3_bind_int(s.get(), 1, z);
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) {
        error = DatabaseError(db_, rc);
        return false;
    }
    const int64_t row = sqlite3_column_int64(s.get(), 1);
    const TileRange r = TilesOfBox(*metadata_.bounds, z);
    const auto inside = [&r](int64_t y) { return y >= r.firstRow && y <= r.lastRow; };
    // With bounds over rows 2..3 at z = 3, a stored row 5 is 7 - 5 = 2 in TMS and fits. A stored
    // row 2 would be 5 in TMS, outside, but fits as XYZ. Where both fit, as with bounds symmetric
    // about the equator, TMS stays.
    if (!inside(TileRowInDatabase(z, row, TileRowOrder::Tms)) &&
        inside(TileRowInDatabase(z, row, TileRowOrder::Xyz))) {
        order_ = TileRowOrder::Xyz;
        orderSource_ = "bounds";
    }
    return true;
}

// Reads through `order_`, so chooseRowOrder() must have run. An aggregate without GROUP BY yields
// a row even for a level with no tiles; its count is then 0 and the NULL extremes read as 0.
bool TileSet::rangeOfLevel(int z, TileLevel& level, std::string& error) {
    Statement s(db_,
                "SELECT COUNT(*), MIN(tile_column), MAX(tile_column), MIN(tile_row), "
                "MAX(tile_row) FROM tiles WHERE zoom_level = ?1");
    if (s.code() != SQLITE_OK) {
        error = DatabaseError(db_, s.code());
        return false;
    }
    sqlite3_bind_int(s.get(), 1, z);
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) {
        error = DatabaseError(db_, rc);
        return false;
    }
    const int64_t last = (int64_t{1} << z) - 1;
    // The table may hold numbers outside the level; these are held to its edge, which also makes
    // them fit an int.
    const auto held = [last](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, 0, last));
    };
    level.tiles = sqlite3_column_int64(s.get(), 0);
    level.range.firstColumn = held(sqlite3_column_int64(s.get(), 1));
    level.range.lastColumn = held(sqlite3_column_int64(s.get(), 2));
    const int64_t a = TileRowInDatabase(z, sqlite3_column_int64(s.get(), 3), order_);
    const int64_t b = TileRowInDatabase(z, sqlite3_column_int64(s.get(), 4), order_);
    // TMS turns the order round: stored rows 2..3 at z = 3 become 5 and 4, so the smaller must be
    // picked anew as the first row.
    level.range.firstRow = held(std::min(a, b));
    level.range.lastRow = held(std::max(a, b));
    return true;
}

// On failure the levels before the failing one keep their new counts, and those after it are
// unchanged.
bool TileSet::countTiles(std::string& error) {
    for (TileLevel& level : levels_) {
        if (!rangeOfLevel(level.zoom, level, error))
            return false;
    }
    return true;
}

// With a deepest level of 10 and first column 512 the origin is 131072 px there and 65536 px at
// level 9. It may be a fraction at shallow levels (column 1 gives 0.25 px at level 0), hence the
// double.
double TileSet::originX(int z) const {
    return std::ldexp(double(imageTiles_.firstColumn) * TileSize, z - deepestLevel());
}

double TileSet::originY(int z) const {
    return std::ldexp(double(imageTiles_.firstRow) * TileSize, z - deepestLevel());
}

TileRead TileSet::readTile(int z, int64_t x, int64_t y, std::vector<uint8_t>& bytes,
                           std::string& error) {
    bytes.clear();
    // x >> z is non-zero from 2^z on: at z = 3, 8 >> 3 = 1 is outside while 7 >> 3 = 0 is inside.
    // The level is tested first, since a negative shift is undefined.
    if (z < 0 || z > MaxTileLevel || x < 0 || y < 0 || x >> z != 0 || y >> z != 0)
        return TileRead::Missing;
    sqlite3_stmt* s = tileQuery_;
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, z);
    sqlite3_bind_int64(s, 2, x);
    sqlite3_bind_int64(s, 3, TileRowInDatabase(z, y, order_));
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(s);
        return TileRead::Missing;
    }
    if (rc != SQLITE_ROW) {
        // The message is made before the reset, while the connection still holds this step's
        // error.
        error = (rc & 0xFF) == SQLITE_TOOBIG
                    ? "a tile larger than " + std::to_string(MaxTileBytes) + " bytes"
                    : DatabaseError(db_, rc);
        sqlite3_reset(s);
        return TileRead::Failed;
    }
    const void* blob = sqlite3_column_blob(s, 0);
    const int size = sqlite3_column_bytes(s, 0);
    if (blob != nullptr && size > 0) {
        // The blob belongs to SQLite and is valid only until the statement is stepped or reset, so
        // it is copied first.
        const auto* begin = static_cast<const uint8_t*>(blob);
        bytes.assign(begin, begin + size);
    }
    // Resetting now, not at the next read, ends the read on the database, so no lock is held
    // between tiles.
    sqlite3_reset(s);
    return bytes.empty() ? TileRead::Missing : TileRead::Found;
}

}  // namespace marvenna::map
