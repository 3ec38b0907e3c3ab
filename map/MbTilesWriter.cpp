/*
 * Reprojects a georeferenced image into Web Mercator tiles and stores them in an SQLite database
 * that takes the target's name only once it is complete. WriteTileSet settles levels, box and tile
 * count before anything is created, then lets Building make the temporary database, fills it
 * through two Insert statements inside one transaction, and ends with finish followed by rename.
 * Pixels are mapped backwards: PositionOfPixel gives the place of a tile pixel, and the
 * georeference gives the image pixel lying there. An early return leaves the cleanup to the
 * destructors, so the inner block and the order of declarations matter.
 */
#include "map/MbTilesWriter.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "platform/io/Files.h"
#include "platform/io/ReplaceFile.h"

namespace marvenna::map {

namespace {

// Radius of the Web Mercator sphere [m]: x / EarthRadius is a longitude in radians.
constexpr double EarthRadius = 6378137.0;
// The deepest level an export chooses by itself (about 2 cm a pixel).
constexpr int DeepestChosenLevel = 23;

// A NaN comes through unchanged, as both comparisons with it are false; callers have to refuse it
// themselves.
double Clamp(double v, double low, double high) {
    return std::min(std::max(v, low), high);
}

// The position of a point of level z [px of the world], on the sphere.
LatLon PositionOfPixel(int z, double px, double py) {
    // The inverse of the spherical Mercator formulas: y = 0 gives latitude 0, and x = pi *
    // EarthRadius gives longitude 180.
    double x, y;
    WebMercatorOfPixel(z, px, py, x, y);
    return {std::atan(std::sinh(y / EarthRadius)) * 180.0 / std::numbers::pi,
            x / EarthRadius * 180.0 / std::numbers::pi};
}

// The SQLite file being built, removed unless it was renamed into place.
class Building {
  public:
    // Closes before unlinking. After a successful rename both members are empty and nothing
    // happens; on an earlier exit the unfinished file goes.
    ~Building() {
        if (db_ != nullptr)
            sqlite3_close_v2(db_);
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
    }
    sqlite3* db() const { return db_; }
    const std::string& temporary() const { return temporary_; }

    // Makes an empty file beside the target, which SQLite then opens by name as an empty database.
    // The page size has to be set before the first table is written, and the transaction begun
    // here stays open until finish commits it.
    bool create(const std::string& target, std::string& error) {
        std::string name;
        const int fd = CreateReplacementBeside(target, name);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        ::close(fd);
        // Remembered before the open, so that the destructor also removes the file when a later
        // step fails.
        temporary_ = name;
        const int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite usually hands back a handle even when opening fails; it holds the message, and
        // the destructor closes it.
        if (rc != SQLITE_OK) {
            error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            return false;
        }
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // A file nobody reads before it is whole needs no journal; it is synced at the end.
        return exec(
            "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA page_size = 4096;"
            "CREATE TABLE metadata (name TEXT, value TEXT);"
            "CREATE UNIQUE INDEX name ON metadata (name);"
            "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER,"
            " tile_data BLOB);"
            "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);"
            "BEGIN;",
            error);
    }

    // The message is allocated by SQLite and has to go back through sqlite3_free, which accepts
    // null.
    bool exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }

    // Commits and closes; the file is then whole on the device.
    bool finish(std::string& error) {
        if (!exec("COMMIT;", error))
            return false;
        // Plain sqlite3_close refuses with SQLITE_BUSY while a statement is not finalized, so both
        // Insert objects must be gone by now. On failure db_ stays set for the destructor.
        const int rc = sqlite3_close(db_);
        if (rc != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        db_ = nullptr;
        // With synchronous = OFF SQLite did not flush the file itself, so it is opened again and
        // synced before it may replace the former one.
        platform::File written;
        if (!written.open(temporary_, platform::FileMode::Read, platform::FileSharing::Unlocked) ||
            !written.sync()) {
            error = written.errorText();
            return false;
        }
        return true;
    }

    // Gives the file its name (and the former file's permission bits).
    bool rename(const std::string& target, std::string& error) {
        // Set before the rename, so the target's name never shows the temporary file's own
        // permission bits.
        if (::chmod(temporary_.c_str(), ReplacementMode(target)) != 0) {
            error = std::strerror(errno);
            return false;
        }
        const int failed = RenameReplacement(temporary_, target);
        temporary_.clear();  // renamed, or removed by the failed rename
        if (failed != 0) {
            error = std::strerror(failed);
            return false;
        }
        return true;
    }

  private:
    sqlite3* db_ = nullptr;
    std::string temporary_;
};

// One prepared statement, run once per row. A failed prepare is kept in code_ and comes out as the
// error of the first run, so the constructor needs no result of its own.
class Insert {
  public:
    Insert(sqlite3* db, const char* sql) : db_(db) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
    }
    ~Insert() { sqlite3_finalize(s_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;
    sqlite3_stmt* get() const { return s_; }
    bool run(std::string& error) {
        const int rc = code_ != SQLITE_OK ? code_ : sqlite3_step(s_);
        // Readies the statement for the next row. Bindings survive a reset, so the caller binds
        // each parameter anew; on the null statement of a failed prepare this does nothing.
        sqlite3_reset(s_);
        if (rc != SQLITE_DONE && rc != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
    int code_;
};

// 12.5 is printed as 12.500000000 and cut to 12.5; 10 is cut to "10." and then to 10. The point
// stops the loop, so zeros of the whole part stay.
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", v);
    // Without trailing zeros, as other writers do.
    std::string s = text;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

}  // namespace

// Measures the ground size of an image pixel at the centre by stepping one pixel right and one
// down, and takes the smaller, so that the finer direction decides the level.
bool ExportLevels(const Georeference& g, int& minZoom, int& maxZoom) {
    const ImagePoint centre{g.width() / 2.0, g.height() / 2.0};
    LatLon c, right, down;
    if (!g.toLatLon(centre, c) || !g.toLatLon({centre.x + 1.0, centre.y}, right) ||
        !g.toLatLon({centre.x, centre.y + 1.0}, down) || std::fabs(c.lat) >= WebMercatorLatLimit)
        return false;
    const double metres = std::min(GeodesicDistance(c, right), GeodesicDistance(c, down));
    // Written as a negation so that NaN is refused as well.
    if (!(metres > 0.0) || !std::isfinite(metres))
        return false;
    // A level-z pixel on the ground at the centre's latitude [m].
    const double world =
        2.0 * std::numbers::pi * EarthRadius * std::cos(c.lat * std::numbers::pi / 180.0);
    // With pixels of 1 m at the equator: 40075017 / 256 = 156543, whose log2 is 17.26, so level
    // 18. The small subtraction keeps a size that matches a level exactly from being rounded up to
    // the next one.
    const double z = std::ceil(std::log2(world / (TileSize * metres)) - 1e-9);
    maxZoom = static_cast<int>(Clamp(z, 0.0, DeepestChosenLevel));
    const double side = std::max(g.width(), g.height());
    // The number of halvings that bring the longer side down to one tile: 5000 / 256 = 19.5, log2
    // 4.29, so 5 levels, and a deepest level of 18 gives 13 as the shallowest.
    const int down2 = static_cast<int>(std::ceil(std::log2(std::max(1.0, side / TileSize))));
    minZoom = std::max(0, maxZoom - down2);
    return true;
}

ExportResult WriteTileSet(const std::string& path, const Georeference& g, ExportImage& image,
                          const TileEncoder& encoder, const ExportOptions& options,
                          const std::function<bool(int64_t, int64_t)>& progress) {
    ExportResult result;
    if (options.format != TileFormat::Png && options.format != TileFormat::Jpeg) {
        result.error = "tiles are written as PNG or JPEG";
        return result;
    }
    int minZoom = 0, maxZoom = 0;
    // Called even when both levels are given, because it also finds out whether the image has a
    // place in the projection.
    if (!ExportLevels(g, minZoom, maxZoom)) {
        result.error = "the image has no place in Web Mercator (beyond 85 degrees of latitude)";
        return result;
    }
    if (options.maxZoom >= 0)
        maxZoom = options.maxZoom;
    if (options.minZoom >= 0)
        minZoom = options.minZoom;
    // A chosen shallowest level gives way to the deepest one asked for: chosen 13..18 with maxZoom
    // 10 becomes 10..10. A minZoom the caller set itself is not moved, and is refused below if it
    // is too deep.
    if (options.minZoom < 0 && minZoom > maxZoom)
        minZoom = maxZoom;
    if (maxZoom > MaxTileLevel || minZoom > maxZoom) {
        result.error = "levels " + std::to_string(minZoom) + ".." + std::to_string(maxZoom) +
                       ": none between 0 and " + std::to_string(MaxTileLevel);
        return result;
    }
    LatLonBox box = g.box();
    // A box wholly beyond the limit ends with north equal to south, which the next check refuses,
    // as it does NaN.
    box.north = Clamp(box.north, -WebMercatorLatLimit, WebMercatorLatLimit);
    box.south = Clamp(box.south, -WebMercatorLatLimit, WebMercatorLatLimit);
    if (!(box.north > box.south) || !(box.east > box.west) || box.west < -180.0 ||
        box.east > 180.0) {
        result.error = "the image's box has no place in Web Mercator (or crosses 180 degrees)";
        return result;
    }
    int64_t total = 0;
    for (int z = minZoom; z <= maxZoom; ++z) {
        const TileRange r = TilesOfBox(box, z);
        // Checked after each level, so the sum stops at the first one that passes the limit, while
        // no file exists yet.
        total += r.columns() * r.rows();
        if (total > MaxExportTiles) {
            result.error = "levels " + std::to_string(minZoom) + ".." + std::to_string(maxZoom) +
                           " take more than " + std::to_string(MaxExportTiles) + " tiles";
            return result;
        }
    }

    // The target's folder (a link's target's), where the new file is built.
    const std::string target = ReplacementTarget(path);
    const platform::PathFacts former = platform::FactsOf(target);
    if (former.kind != platform::PathKind::Absent && former.kind != platform::PathKind::Regular) {
        result.error = path + ": " +
                       std::strerror(former.kind == platform::PathKind::Folder ? EISDIR : EINVAL);
        return result;
    }
    // Declared outside the block below: on an early return the statements are finalized first,
    // then this object closes the database and removes the file.
    Building file;
    std::string error;
    if (!file.create(target, error)) {
        result.error = path + ": " + error;
        return result;
    }

    {  // the statements end before the file is closed
        Insert meta(file.db(), "INSERT INTO metadata (name, value) VALUES (?1, ?2)");
        // The names are literals that outlive the statement, so SQLite may keep the pointer; the
        // values are often temporaries and have to be copied.
        const auto put = [&](const char* name, const std::string& value) {
            sqlite3_bind_text(meta.get(), 1, name, -1, SQLITE_STATIC);
            sqlite3_bind_text(meta.get(), 2, value.c_str(), -1, SQLITE_TRANSIENT);
            return meta.run(error);
        };
        LatLon centre;
        if (!g.toLatLon({g.width() / 2.0, g.height() / 2.0}, centre))
            centre = {(box.north + box.south) / 2, (box.east + box.west) / 2};
        // The chain stops at the first failure, so error keeps that message. Bounds are west,
        // south, east, north; the centre is longitude, latitude, level.
        const bool metaOk = put("name", options.name) && put("type", "overlay") &&
                            put("version", "1.1") && put("description", options.description) &&
                            put("format", std::string(TileFormatName(options.format))) &&
                            put("bounds", Number(box.west) + "," + Number(box.south) + "," +
                                              Number(box.east) + "," + Number(box.north)) &&
                            put("center", Number(centre.lon) + "," + Number(centre.lat) + "," +
                                              std::to_string(minZoom)) &&
                            put("minzoom", std::to_string(minZoom)) &&
                            put("maxzoom", std::to_string(maxZoom));
        if (!metaOk) {
            result.error = error;
            return result;
        }

        Insert tile(file.db(),
                    "INSERT INTO tiles (zoom_level, tile_column, tile_row, tile_data) "
                    "VALUES (?1, ?2, ?3, ?4)");
        std::vector<uint32_t> pixels(TileSize * TileSize);
        std::vector<uint8_t> bytes;
        int64_t done = 0;
        for (int z = minZoom; z <= maxZoom; ++z) {
            // A level-z pixel covers about 2^(maxZoom - z) image pixels: sampled from the image
            // reduced as much (no reduction at the deepest level and beyond the image's own).
            const int reduction = std::max(0, maxZoom - z);
            // With maxZoom 18, level 15 has reduction 3 and scale 0.125: image x 1000.6 is read at
            // x 125 of the reduced image.
            const double scale = std::ldexp(1.0, -reduction);
            const TileRange r = TilesOfBox(box, z);
            for (int ty = r.firstRow; ty <= r.lastRow; ++ty) {
                for (int tx = r.firstColumn; tx <= r.lastColumn; ++tx) {
                    bool any = false;
                    for (int j = 0; j < TileSize; ++j) {
                        for (int i = 0; i < TileSize; ++i) {
                            // Samples at the middle of the tile pixel, hence 0.5: the first pixel
                            // of column 3 lies at 768.5.
                            const LatLon p = PositionOfPixel(z, double(tx) * TileSize + i + 0.5,
                                                             double(ty) * TileSize + j + 0.5);
                            ImagePoint at;
                            uint32_t argb = 0;
                            // Tested before the cast, which would turn -0.4 into 0 and smear the
                            // image's edge outwards. Pixels that fail stay 0, fully transparent.
                            if (g.toPixel(p, at) && at.x >= 0.0 && at.y >= 0.0 &&
                                at.x < g.width() && at.y < g.height()) {
                                argb = image.pixel(reduction, static_cast<int>(at.x * scale),
                                                   static_cast<int>(at.y * scale));
                            }
                            any = any || (argb >> 24) != 0;
                            pixels[size_t(j) * TileSize + i] = argb;
                        }
                    }
                    // Counted before the test for an empty tile, so that done reaches total
                    // although empty tiles are not stored.
                    ++done;
                    if (progress && !progress(done, total)) {
                        result.error = "cancelled";
                        return result;
                    }
                    if (!any)
                        continue;
                    if (!encoder(pixels, options.format, bytes, error)) {
                        result.error = "tile " + std::to_string(z) + "/" + std::to_string(tx) +
                                       "/" + std::to_string(ty) + ": " + error;
                        return result;
                    }
                    sqlite3_bind_int(tile.get(), 1, z);
                    sqlite3_bind_int(tile.get(), 2, tx);
                    // TMS rows count from the south: row 1 of level 3 is stored as 8 - 1 - 1 = 6.
                    sqlite3_bind_int64(tile.get(), 3, TileRowInDatabase(z, ty, TileRowOrder::Tms));
                    // Copied by SQLite, since bytes is used again for the next tile.
                    sqlite3_bind_blob(tile.get(), 4, bytes.data(), static_cast<int>(bytes.size()),
                                      SQLITE_TRANSIENT);
                    if (!tile.run(error)) {
                        result.error = error;
                        return result;
                    }
                    ++result.tiles;
                }
            }
        }
    }
    // The rename comes after the commit and sync; if finish fails it is not tried, and the former
    // file stays.
    if (!file.finish(error) || !file.rename(target, error)) {
        result.error = path + ": " + error;
        return result;
    }
    result.ok = true;
    result.minZoom = minZoom;
    result.maxZoom = maxZoom;
    result.bounds = box;
    return result;
}

}  // namespace marvenna::map
