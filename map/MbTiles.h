#pragma once
// Offline tile sets in the MBTiles layout (an SQLite database of 256 x 256 raster tiles in Web
// Mercator, levels 0..30) as map images, Qt-free: the metadata, the levels the tiles table
// holds, one tile's bytes by level/column/row, the set's Web Mercator georeference. Decoding
// the tiles (PNG, JPEG, WebP) is left to the caller.
//
// Tile coordinates here are always in XYZ order: at level z, column x counts from the west
// edge (longitude -180), row y from the north edge (latitude +85.05...), 0 .. 2^z - 1. The
// database stores rows in TMS order (row 0 at the south), tile_row = 2^z - 1 - y, unless its
// metadata says "scheme" = "xyz" (a convention of some writers): TileRowInDatabase() does the
// arithmetic.
//
// The map image of a set is its deepest level, cut to the whole tiles that cover its bounds
// (the metadata's "bounds", else the tiles the level holds): its level-0 pixel (0, 0) is the
// top-left corner of tile (firstColumn, firstRow) of that level.
//
// Opening never trusts the file: read-only, no URI names, no extensions, no SQL made from its
// contents (every value is a bound parameter), the schema's functions held to the harmless
// ones, blobs of at most MaxTileBytes. A TileSet is used by one thread at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/Georeference.h"

struct sqlite3;
struct sqlite3_stmt;

namespace marvenna::map {

// Web Mercator's tile edge [px] and deepest level the sets may have (2^30 tiles a row fit an
// int, and a level's pixels a signed 64-bit number).
inline constexpr int TileSize = 256;
inline constexpr int MaxTileLevel = 30;
// The latitude of Web Mercator's square edge [deg]: atan(sinh(pi)).
inline constexpr double WebMercatorLatLimit = 85.0511287798066;
// The longest tile read [bytes]: a 256 x 256 tile of 4 bytes a pixel, uncompressed, is 256 KiB.
inline constexpr int MaxTileBytes = 4 * 1024 * 1024;
// The longest metadata value kept [bytes] (a "json" entry of a vector set may be long; we use
// none of those).
inline constexpr size_t MaxMetadataValue = 64 * 1024;

enum class TileFormat : uint8_t { Unknown, Png, Jpeg, Webp };
enum class TileRowOrder : uint8_t { Tms, Xyz };

// "png", "jpg", "webp", "" for Unknown.
std::string_view TileFormatName(TileFormat format);

struct TileSetMetadata {
    std::string name;
    std::string description;
    std::string attribution;
    TileFormat format = TileFormat::Unknown;  // Unknown: "format" missing, told by the tiles
    std::optional<LatLonBox> bounds;          // within Web Mercator's square
    std::optional<int> minZoom;
    std::optional<int> maxZoom;
    TileRowOrder rowOrder = TileRowOrder::Tms;
    bool schemeGiven = false;
    std::optional<LatLon> center;
    std::optional<int> centerZoom;
    // Entries that were there but could not be used, one line each ("bounds: ..."): they
    // count as missing.
    std::vector<std::string> ignored;
};

// The metadata table's name/value pairs. Refused (nullopt, `error` saying why) only for a
// "format" that is no raster format (vector tiles, anything else); an entry of no use
// (damaged numbers, bounds beyond the world, levels beyond 0..30, an unknown scheme) is
// ignored and named in `ignored`. Names are case-sensitive as the layout writes them; the
// values of "format" and "scheme" are not. A later duplicate wins.
std::optional<TileSetMetadata> ParseTileSetMetadata(
    std::span<const std::pair<std::string, std::string>> entries, std::string& error);

// The database's row of the tile in row `y` (XYZ) of level `z`, and back (the same formula).
int64_t TileRowInDatabase(int z, int64_t y, TileRowOrder order);

// The tiles of level z that hold the box (its corners clamped to Web Mercator's square): the
// first and last column and row (XYZ), inclusive.
struct TileRange {
    int firstColumn = 0;
    int lastColumn = -1;
    int firstRow = 0;
    int lastRow = -1;
    int64_t columns() const { return int64_t(lastColumn) - firstColumn + 1; }
    int64_t rows() const { return int64_t(lastRow) - firstRow + 1; }
    bool empty() const { return lastColumn < firstColumn || lastRow < firstRow; }
    friend bool operator==(const TileRange&, const TileRange&) = default;
};
TileRange TilesOfBox(const LatLonBox& box, int z);

// The Web Mercator point [m] of the level-z pixel corner (px, py) counted from the world's
// top-left corner, and back.
void WebMercatorOfPixel(int z, double px, double py, double& x, double& y);
void PixelOfWebMercator(int z, double x, double y, double& px, double& py);

// One level the tiles table holds.
struct TileLevel {
    int zoom = 0;
    int64_t tiles = 0;  // 0 until counted (TileSet::countTiles)
    TileRange range;    // of the tiles it holds (XYZ), once counted
};

enum class TileRead : uint8_t { Found, Missing, Failed };

// A name that ends in ".mbtiles" (any letter case): the map opens it as a tile set.
bool IsTileSetName(std::string_view path);

class TileSet;

// The tile sets beside a set of box `box` in `folder` (its own file name `self` left out)
// that reach across each of its edges, in the order top, right, bottom, left: a set whose
// image's box (whole tiles of its deepest level) crosses or touches the edge and overlaps the box
// along it (of several, the one that overlaps most along the edge); "" where none does. Only plain
// file names of the folder are given, of at most MaxNeighbourCandidates sets looked at.
inline constexpr int MaxNeighbourCandidates = 64;
std::array<std::string, 4> AdjoiningTileSets(const std::string& folder, const std::string& self,
                                             const LatLonBox& box);

class TileSet {
  public:
    ~TileSet();
    TileSet(const TileSet&) = delete;
    TileSet& operator=(const TileSet&) = delete;

    // Opens the tile set at `path`; nullptr, with `error` one line for people, when it is no
    // regular file, no SQLite database, cut short or damaged, without a table (or view)
    // "tiles", without a tile at any level, of vector tiles, or when its deepest level's
    // image has more than 2^31 - 1 pixels a side. A set without a "metadata" table opens
    // with no metadata (`ignored` says so).
    static std::unique_ptr<TileSet> Open(const std::string& path, std::string& error);

    const std::string& path() const { return path_; }
    const TileSetMetadata& metadata() const { return metadata_; }
    // The row order used and how it was chosen: "scheme" when the metadata named it, else
    // "bounds" when only the XYZ order puts the tiles inside the bounds, else "default" (TMS,
    // the layout's own).
    TileRowOrder rowOrder() const { return order_; }
    const char* rowOrderSource() const { return orderSource_; }
    // The levels used, shallowest first (never empty): those holding tiles, within the
    // metadata's minzoom..maxzoom where both are given and some level between them holds a
    // tile.
    const std::vector<TileLevel>& levels() const { return levels_; }
    int deepestLevel() const { return levels_.back().zoom; }
    // The deepest level's tiles that make the map image, and its size [px].
    const TileRange& imageTiles() const { return imageTiles_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The image's georeference: affine in the Web Mercator plane, level-0 pixels.
    const Georeference& georeference() const { return *georeference_; }
    // The image's level-0 pixel (0, 0) in level-z pixels of the world: the origin of level z
    // is scaled by 2^(z - deepest).
    double originX(int z) const;
    double originY(int z) const;

    // The bytes of tile (z, x, y) (XYZ) into `bytes`. Missing: the table holds no such tile
    // (or an empty blob). Failed: the database could not be read (`error` says why) or the
    // tile is larger than MaxTileBytes.
    TileRead readTile(int z, int64_t x, int64_t y, std::vector<uint8_t>& bytes, std::string& error);

    // Fills every level's tile count and range (a walk through the tiles' index: for `info`,
    // not for showing the map). False, with `error`, when the database could not be read.
    bool countTiles(std::string& error);

  private:
    TileSet() = default;
    bool probeLevels(std::string& error);
    bool chooseRowOrder(std::string& error);
    bool rangeOfLevel(int z, TileLevel& level, std::string& error);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* tileQuery_ = nullptr;
    TileSetMetadata metadata_;
    TileRowOrder order_ = TileRowOrder::Tms;
    const char* orderSource_ = "default";
    std::vector<TileLevel> levels_;
    TileRange imageTiles_;
    int width_ = 0;
    int height_ = 0;
    std::optional<Georeference> georeference_;
};

}  // namespace marvenna::map
