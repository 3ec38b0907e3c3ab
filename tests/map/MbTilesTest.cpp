// Offline tile sets: the metadata, the row arithmetic, sets built here with SQLite (missing
// tiles, empty, damaged, TMS and XYZ rows), a set made by GDAL from the demo chart against
// GDAL's own georeference, and our export read back by GDAL and by our reader.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "map/ChartFiles.h"
#include "map/MbTiles.h"
#include "map/MbTilesWriter.h"

using namespace marvenna::map;
namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// One line of the tiles table. MakeSet binds the row untouched, so each test decides by the number
// it writes whether the set counts from the south or from the north.
struct Tile {
    int z, column, row;  // row as stored
    std::string bytes;
};

// A folder of its own for one test, removed with all it holds when the object goes. The tests
// declare it before the sets they open, so it outlives them.
class Scratch {
  public:
    Scratch() {
        // mkdtemp writes the chosen name over the six X, so this must be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/mbtiles-test-XXXXXX";
        folder_ = ::mkdtemp(name);
    }
    ~Scratch() { fs::remove_all(folder_); }
    // An empty name gives the folder itself with a slash at its end; the export test uses that to
    // count the files left.
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

  private:
    std::string folder_;
};

// A tile set as other writers make it; `withTables` false: a database of another kind.
void MakeSet(const std::string& path, const Entries& metadata, const std::vector<Tile>& tiles,
             bool withTables = true) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only: the calling test is marked as failed but goes
    // on, and then meets a set that is half made or absent.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The unique index makes a second tile of the same level, column and row fail in the insert
    // below. The metadata table has no such index, so a name may be given twice there.
    const char* schema = withTables
                             ? "CREATE TABLE metadata (name TEXT, value TEXT);"
                               "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                               " tile_row INTEGER, tile_data BLOB);"
                               "CREATE UNIQUE INDEX t ON tiles (zoom_level, tile_column, tile_row);"
                             : "CREATE TABLE other (a TEXT); INSERT INTO other VALUES ('x');";
    ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    if (withTables) {
        sqlite3_prepare_v2(db, "INSERT INTO metadata VALUES (?1, ?2)", -1, &s, nullptr);
        for (const auto& [k, v] : metadata) {
            sqlite3_bind_text(s, 1, k.c_str(), -1, SQLITE_TRANSIENT);
            // A length of -1 means up to the terminating zero, and SQLITE_TRANSIENT makes SQLite
            // take its own copy, so the string need not outlive the call.
            sqlite3_bind_text(s, 2, v.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
            // A statement that has been stepped must be reset before new values can be bound to
            // it; the prepared insert is then used again for the next entry.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &s, nullptr);
        for (const Tile& t : tiles) {
            sqlite3_bind_int(s, 1, t.z);
            sqlite3_bind_int(s, 2, t.column);
            sqlite3_bind_int(s, 3, t.row);
            // The length is given because tile bytes may contain zeros. For an empty string the
            // pointer is still not null, so SQLite stores a blob of length 0 rather than NULL,
            // which the test of missing tiles relies on.
            sqlite3_bind_blob(s, 4, t.bytes.data(), static_cast<int>(t.bytes.size()),
                              SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    // sqlite3_close answers SQLITE_BUSY while a statement is still open, so both inserts must have
    // been finalized before this.
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

// Folds the three outcomes of a read into one string, so that a test can compare it in one line
// and a mismatch prints the reason. The row y is counted from the north, whatever order the set
// stores.
std::string TileText(std::unique_ptr<TileSet>& set, int z, int x, int y) {
    std::vector<uint8_t> bytes;
    std::string error;
    switch (set->readTile(z, x, y, bytes, error)) {
        case TileRead::Found:
            return std::string(bytes.begin(), bytes.end());
        case TileRead::Missing:
            return "(missing)";
        case TileRead::Failed:
            return "(failed: " + error + ")";
    }
    return "";
}

// Runs the command in a shell and gathers its standard output. The exit status is dropped and a
// pipe that cannot be opened gives an empty string, so callers must check what they parse from the
// result.
std::string Output(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
    return out;
}

// The shell's own "command -v" exits with 0 when it finds the tool, so nothing of the tool itself
// is run.
bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The numbers after "KEY":[ in GDAL's JSON.
std::vector<double> JsonNumbers(const std::string& json, const std::string& key, size_t count) {
    // This scans the text and does not parse JSON: it takes the first place where the quoted key
    // stands and reads on from the next bracket. Fewer numbers than asked for, or none, may come
    // back, so callers check the size.
    std::vector<double> out;
    size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos)
        return out;
    at = json.find('[', at);
    const char* p = json.c_str() + at + 1;
    while (out.size() < count) {
        char* end = nullptr;
        // strtod leaves end at p when no number starts there, for example at a closing brace or a
        // quoted key; that ends the scan.
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        out.push_back(v);
        // Brackets are skipped like commas, so nested arrays come out as one flat list. Only the
        // count keeps the scan from running on into a following array.
        p = end;
        while (*p == ',' || *p == ' ' || *p == '\n' || *p == '[' || *p == ']') ++p;
    }
    return out;
}

}  // namespace

// ---- metadata ----

struct MetadataCase {
    // Printed through SCOPED_TRACE, so that a failed check names the case it belongs to.
    const char* legend;
    Entries entries;
    // When this is true the fields after it are not looked at; only a reason is expected.
    bool refused;
    TileFormat format;
    std::optional<int> minZoom, maxZoom;
    TileRowOrder order;
    bool schemeGiven;
    // The number of notes, not of entries. Two levels that are each unreadable give 2, while a
    // minzoom of 9 against a maxzoom of 3 gives a single note although both are dropped.
    size_t ignored;
};

TEST(TileSetMetadata, ParsesTheTable) {
    // In the last case the unreadable minzoom "x" costs one note and the later "2" is still taken;
    // the png that jpg replaces is no fault and is not counted. A center is lon,lat,zoom, so
    // "10,95,3" fails by its latitude of 95.
    const MetadataCase cases[] = {
        {"all given",
         {{"name", "Sheet"},
          {"format", "png"},
          {"bounds", "10.4,48.29,10.55,48.34"},
          {"minzoom", "11"},
          {"maxzoom", "14"},
          {"center", "10.47,48.31,12"}},
         false,
         TileFormat::Png,
         11,
         14,
         TileRowOrder::Tms,
         false,
         0},
        {"format jpg",
         {{"format", "jpg"}},
         false,
         TileFormat::Jpeg,
         {},
         {},
         TileRowOrder::Tms,
         false,
         0},
        {"format JPEG, any case",
         {{"format", " JPEG "}},
         false,
         TileFormat::Jpeg,
         {},
         {},
         TileRowOrder::Tms,
         false,
         0},
        {"format webp",
         {{"format", "webp"}},
         false,
         TileFormat::Webp,
         {},
         {},
         TileRowOrder::Tms,
         false,
         0},
        {"no format: told by the tiles",
         {{"name", "x"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         0},
        {"vector tiles refused",
         {{"format", "pbf"}},
         true,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         0},
        {"another format refused",
         {{"format", "tiff"}},
         true,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         0},
        {"scheme xyz",
         {{"scheme", "xyz"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Xyz,
         true,
         0},
        {"scheme TMS",
         {{"scheme", "TMS"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         true,
         0},
        {"unknown scheme ignored",
         {{"scheme", "quadkey"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         1},
        {"levels beyond 0..30 ignored",
         {{"minzoom", "-1"}, {"maxzoom", "31"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         2},
        {"a level that is no whole number",
         {{"minzoom", "2.5"}, {"maxzoom", "x"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         2},
        {"minzoom beyond maxzoom: both ignored",
         {{"minzoom", "9"}, {"maxzoom", "3"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         1},
        {"damaged bounds ignored",
         {{"bounds", "1,2,3"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         1},
        {"bounds west beyond east ignored",
         {{"bounds", "11,48,10,49"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         1},
        {"bounds of no number ignored",
         {{"bounds", "nan,48,10,49"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         1},
        {"a damaged center ignored",
         {{"center", "10,95,3"}},
         false,
         TileFormat::Unknown,
         {},
         {},
         TileRowOrder::Tms,
         false,
         1},
        {"a later entry wins",
         {{"format", "png"},
          {"format", "jpg"},
          {"minzoom", "x"},
          {"minzoom", "2"},
          {"maxzoom", "4"}},
         false,
         TileFormat::Jpeg,
         2,
         4,
         TileRowOrder::Tms,
         false,
         1},
    };
    for (const MetadataCase& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string error;
        const std::optional<TileSetMetadata> m = ParseTileSetMetadata(c.entries, error);
        // An ASSERT, because the checks below read through m: a set refused against expectation
        // must end the test here.
        ASSERT_EQ(!m, c.refused) << error;
        if (!m) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(m->format, c.format);
        EXPECT_EQ(m->minZoom, c.minZoom);
        EXPECT_EQ(m->maxZoom, c.maxZoom);
        EXPECT_EQ(m->rowOrder, c.order);
        EXPECT_EQ(m->schemeGiven, c.schemeGiven);
        EXPECT_EQ(m->ignored.size(), c.ignored);
    }
}

TEST(TileSetMetadata, BoundsAndCenter) {
    std::string error;
    // Bounds are given as west, south, east, north and the center as longitude before latitude,
    // the other way round from LatLon. The center's zoom may be left out, and then centerZoom
    // stays empty.
    const Entries e = {{"bounds", "-180,-90,180,90"}, {"center", "10.5,48.3"}};
    const std::optional<TileSetMetadata> m = ParseTileSetMetadata(e, error);
    ASSERT_TRUE(m && m->bounds && m->center);
    // The poles are beyond Web Mercator's square: held at its edge.
    EXPECT_DOUBLE_EQ(m->bounds->north, WebMercatorLatLimit);
    EXPECT_DOUBLE_EQ(m->bounds->south, -WebMercatorLatLimit);
    // Longitudes need no limiting, so they are compared exactly, unlike the latitudes above.
    EXPECT_EQ(m->bounds->west, -180.0);
    EXPECT_EQ(m->bounds->east, 180.0);
    EXPECT_EQ(m->center->lat, 48.3);
    EXPECT_EQ(m->center->lon, 10.5);
    EXPECT_FALSE(m->centerZoom);
}

// ---- rows and tiles ----

TEST(TileRows, TmsIsCountedFromTheSouth) {
    struct Row {
        int z;
        int64_t y;
        TileRowOrder order;
        int64_t stored;
    };
    const Row rows[] = {
        {0, 0, TileRowOrder::Tms, 0},
        {1, 0, TileRowOrder::Tms, 1},
        {1, 1, TileRowOrder::Tms, 0},
        {14, 5672, TileRowOrder::Tms, 16383 - 5672},
        {30, 0, TileRowOrder::Tms, (int64_t{1} << 30) - 1},
        {14, 5672, TileRowOrder::Xyz, 5672},
    };
    // A TMS row is 2^z - 1 - y. At level 14 row 5672 is stored as 16383 - 5672 = 10711, and 16383
    // - 10711 gives 5672 again, so one function serves both directions. In XYZ order the row
    // passes unchanged.
    for (const Row& r : rows) {
        EXPECT_EQ(TileRowInDatabase(r.z, r.y, r.order), r.stored) << r.z << "/" << r.y;
        // The same formula back.
        EXPECT_EQ(TileRowInDatabase(r.z, r.stored, r.order), r.y);
    }
}

TEST(TileRows, TilesOfABox) {
    // The world at level 2: all 4 x 4; the north-east quarter at level 1: tile (1, 0); an
    // edge on a tile boundary belongs to the tile before it.
    EXPECT_EQ(TilesOfBox({90, -90, 180, -180}, 2), (TileRange{0, 3, 0, 3}));
    // The box is north, south, east, west and the range is first and last column, then first and
    // last row. South 0 lies just between rows 0 and 1 and goes to row 0; west 0 lies between
    // columns 0 and 1 but starts column 1.
    EXPECT_EQ(TilesOfBox({80, 0, 180, 0}, 1), (TileRange{1, 1, 0, 0}));
    EXPECT_EQ(TilesOfBox({10, 1, 10, 1}, 0), (TileRange{0, 0, 0, 0}));
    // The demo sheet at level 14 (columns by lon: (lon + 180) / 360 * 2^14).
    const TileRange r = TilesOfBox({48.34, 48.29, 10.545, 10.405}, 14);
    // The west edge falls at 8665.54 and the east edge at 8671.91, so the sheet covers columns
    // 8665 to 8671. Neither is near a whole number, so rounding cannot move them.
    EXPECT_EQ(r.firstColumn, static_cast<int>((10.405 + 180) / 360 * 16384));
    EXPECT_EQ(r.lastColumn, static_cast<int>((10.545 + 180) / 360 * 16384));
}

TEST(TileSetFile, MissingTilesAreMissingAndLevelsComeFromTheTable) {
    Scratch s;
    const std::string path = s.path("set.mbtiles");
    // Level 1's north-east tile (TMS row 1) and level 2's tile (3, 0) (TMS row 3); no
    // minzoom/maxzoom, no bounds.
    MakeSet(path, {{"name", "t"}, {"format", "png"}},
            {{1, 1, 1, "ne1"}, {2, 3, 3, "ne2"}, {2, 2, 3, ""}});
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(path, error);
    ASSERT_TRUE(set) << error;
    // The metadata names no levels, so the two found in the table count, the shallower one first.
    ASSERT_EQ(set->levels().size(), 2u);
    EXPECT_EQ(set->levels()[0].zoom, 1);
    EXPECT_EQ(set->deepestLevel(), 2);
    EXPECT_EQ(TileText(set, 1, 1, 0), "ne1");
    EXPECT_EQ(TileText(set, 2, 3, 0), "ne2");
    EXPECT_EQ(TileText(set, 1, 0, 0), "(missing)");
    EXPECT_EQ(TileText(set, 2, 2, 0), "(missing)") << "an empty blob is no tile";
    // Level 2 has the columns 0 to 3 only. A place outside the level, or a level above 30 as in
    // the next check, is an ordinary missing tile and not a failure.
    EXPECT_EQ(TileText(set, 2, 4, 0), "(missing)") << "beyond the level";
    EXPECT_EQ(TileText(set, 31, 0, 0), "(missing)");
    // Without bounds the image is the tiles the deepest level holds: (2..3, 0) at level 2.
    EXPECT_EQ(set->imageTiles(), (TileRange{2, 3, 0, 0}));
    // Two columns and one row of 256 pixels. Column 2 counts although its blob is empty: the
    // extent comes from the places in the table, not from what a read would find.
    EXPECT_EQ(set->width(), 512);
    EXPECT_EQ(set->height(), 256);
    // Corners 0 and 2 are opposite ones, top left and bottom right. Column 2 of 4 begins at
    // longitude 0 and column 3 ends at 180.
    const LatLon tl = set->georeference().corners()[0];
    const LatLon br = set->georeference().corners()[2];
    EXPECT_NEAR(tl.lat, WebMercatorLatLimit, 1e-9);
    EXPECT_NEAR(tl.lon, 0.0, 1e-9);
    // Row 0 of 4 ends a quarter of the way down the square, which runs from pi to -pi: pi - 2 pi /
    // 4 = pi / 2.
    EXPECT_NEAR(br.lat, 66.51326044311186, 1e-9);  // atan(sinh(pi / 2))
    EXPECT_NEAR(br.lon, 180.0, 1e-9);
    ASSERT_TRUE(set->countTiles(error)) << error;
    // Two rows of the table at level 2, the empty blob included.
    EXPECT_EQ(set->levels()[1].tiles, 2);
}

TEST(TileSetFile, TheMetadataLevelsChooseAmongTheTables) {
    Scratch s;
    const std::string path = s.path("set.mbtiles");
    MakeSet(path, {{"minzoom", "1"}, {"maxzoom", "1"}},
            {{0, 0, 0, "a"}, {1, 0, 0, "b"}, {2, 0, 0, "c"}});
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(path, error);
    ASSERT_TRUE(set) << error;
    // The table holds levels 0, 1 and 2, but the metadata allows 1 to 1, so the other two are left
    // out.
    ASSERT_EQ(set->levels().size(), 1u);
    EXPECT_EQ(set->deepestLevel(), 1);
    // Levels given that hold no tile: the table's own.
    MakeSet(s.path("other.mbtiles"), {{"minzoom", "5"}, {"maxzoom", "6"}}, {{0, 0, 0, "a"}});
    set = TileSet::Open(s.path("other.mbtiles"), error);
    ASSERT_TRUE(set) << error;
    // No tile lies in levels 5 to 6, so the metadata gives way to the one level that is there
    // instead of leaving the set without levels.
    EXPECT_EQ(set->deepestLevel(), 0);
}

TEST(TileSetFile, TmsAndXyzRows) {
    Scratch s;
    // The same two tiles of level 3 (north row 2, south row 5 in XYZ) over bounds that hold
    // both, stored in each order.
    const std::string bounds = "0,-40,44,40";  // columns 4..4, XYZ rows 3..4 at level 3
    struct Case {
        const char* legend;
        Entries metadata;
        int northRow, southRow;  // as stored
        TileRowOrder order;
        const char* source;
    };
    // In the first case the rows 3 and 4 fit the bounds in either order, so the default holds. In
    // the last the bounds reach up to 70 degrees and cover XYZ rows 1 to 4: the stored rows 2 and
    // 4 fit as they are, but read as TMS, row 2 would be 5, south of the bounds.
    const Case cases[] = {
        {"TMS, the layout's own", {{"bounds", bounds}}, 4, 3, TileRowOrder::Tms, "default"},
        {"TMS named", {{"bounds", bounds}, {"scheme", "tms"}}, 4, 3, TileRowOrder::Tms, "scheme"},
        {"XYZ named", {{"scheme", "xyz"}}, 3, 4, TileRowOrder::Xyz, "scheme"},
        {"XYZ told by the bounds", {{"bounds", "0,-40,44,70"}}, 2, 4, TileRowOrder::Xyz, "bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Each case needs a file of its own, since CREATE TABLE would fail in a database that
        // already has the tables. The first three letters and the source together differ in all
        // four cases.
        const std::string path = s.path(std::string(c.legend).substr(0, 3) + c.source);
        MakeSet(path, c.metadata, {{3, 4, c.northRow, "north"}, {3, 4, c.southRow, "south"}});
        std::string error;
        std::unique_ptr<TileSet> set = TileSet::Open(path, error);
        ASSERT_TRUE(set) << error;
        EXPECT_EQ(set->rowOrder(), c.order);
        EXPECT_STREQ(set->rowOrderSource(), c.source);
        // Level 3 has the rows 0 to 7, so 7 minus the stored row is the row from the north: stored
        // 4 and 3 become 3 and 4.
        const int north = c.order == TileRowOrder::Tms ? 7 - c.northRow : c.northRow;
        const int south = c.order == TileRowOrder::Tms ? 7 - c.southRow : c.southRow;
        // Checks the case table itself: whatever the stored order, the northern tile must come out
        // with the smaller row.
        EXPECT_LT(north, south);
        EXPECT_EQ(TileText(set, 3, 4, north), "north");
        EXPECT_EQ(TileText(set, 3, 4, south), "south");
    }
}

TEST(TileSetFile, WithoutMetadataTheTilesTell) {
    Scratch s;
    const std::string path = s.path("bare.mbtiles");
    // Built by hand because MakeSet cannot make tiles without a metadata table.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                           " tile_row INTEGER, tile_data BLOB);"
                           "INSERT INTO tiles VALUES (4, 8, 10, x'89504e47');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(path, error);
    ASSERT_TRUE(set) << error;
    // The absent table is no reason to refuse the set; it leaves one note, in the same list as
    // entries that could not be used.
    ASSERT_EQ(set->metadata().ignored.size(), 1u);
    EXPECT_EQ(set->metadata().ignored[0], "no table \"metadata\"");
    EXPECT_EQ(set->metadata().format, TileFormat::Unknown);
    // TMS row 10 of level 4 is XYZ row 5.
    EXPECT_EQ(set->imageTiles(), (TileRange{8, 8, 5, 5}));
    // The blob's four bytes come back unchanged. The escape \x89 ends before the P, which is no
    // hexadecimal digit.
    EXPECT_EQ(TileText(set, 4, 8, 5), "\x89PNG");
}

TEST(TileSetFile, RefusedWithAReason) {
    Scratch s;
    // A valid set to cut short.
    std::vector<Tile> many;
    for (int x = 0; x < 64; ++x) many.push_back({6, x, 10, std::string(3000, char('a' + x % 26))});
    const std::string whole = s.path("whole.mbtiles");
    MakeSet(whole, {{"format", "png"}}, many);
    const std::string cut = s.path("cut.mbtiles");
    fs::copy_file(whole, cut);
    // The tiles hold 192000 bytes, so half the file still has the SQLite header and the schema's
    // beginning but lacks many pages. That makes it a damaged database and not a file of another
    // kind.
    fs::resize_file(cut, fs::file_size(whole) / 2);
    {
        // The braces close the stream, and so write out its buffer, before the file is opened
        // below. The bytes come from a formula and are the same in each run; the first is 0, so
        // the file cannot pass for a SQLite header.
        std::ofstream garbage(s.path("garbage.mbtiles"), std::ios::binary);
        for (int i = 0; i < 5000; ++i) garbage.put(static_cast<char>((i * 7919) % 251));
    }
    // SQLite takes a file of no bytes for a valid database without tables, so the reason expected
    // is the missing table and not a wrong file type.
    std::ofstream(s.path("zero.mbtiles")).close();
    // Here both tables exist but no tile does, which has a reason of its own.
    MakeSet(s.path("empty.mbtiles"), {{"format", "png"}}, {});
    MakeSet(s.path("other.mbtiles"), {}, {}, false);
    MakeSet(s.path("vector.mbtiles"), {{"format", "pbf"}}, {{0, 0, 0, "x"}});
    fs::create_directory(s.path("folder.mbtiles"));
    struct Case {
        const char* file;
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {"cut.mbtiles", "damaged"},         {"garbage.mbtiles", "no SQLite database"},
        {"empty.mbtiles", "empty"},         {"other.mbtiles", "no table \"tiles\""},
        {"vector.mbtiles", "vector tiles"}, {"folder.mbtiles", "not a regular file"},
        {"none.mbtiles", "No such file"},   {"zero.mbtiles", "no table \"tiles\""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        EXPECT_FALSE(TileSet::Open(s.path(c.file), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // The uncut set opens, so the refusal of its half is due to the cut and not to how the set was
    // built.
    EXPECT_TRUE(TileSet::Open(whole, error)) << error;
}

// ---- GDAL ----

// A set GDAL made from the demo GeoTIFF: our image's positions are GDAL's within a pixel.
TEST(TileSetGdal, ASetMadeByGdalAgreesWithItsGeoreference) {
    if (!Have("gdal_translate") || !Have("gdaltransform") || !Have("gdalinfo"))
        GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
    Scratch s;
    const std::string path = s.path("gdal.mbtiles");
    ASSERT_EQ(std::system(("gdal_translate -q -of MBTILES '" MARVENNA_DEMO_SOURCE_DIR
                           "/charts/erlenried-geo.tif' '" +
                           path + "'")
                              .c_str()),
              0);
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(path, error);
    ASSERT_TRUE(set) << error;
    // The six numbers are the left edge, the pixel width, a turn, the top edge, a turn and the
    // pixel height, in metres of the Web Mercator plane. The height is negative, because rows go
    // south.
    const std::vector<double> gt =
        JsonNumbers(Output("gdalinfo -json '" + path + "'"), "geoTransform", 6);
    ASSERT_EQ(gt.size(), 6u);
    const double pixelMetres = gt[1];
    // GDAL's pixels (its image is cut to the bounds, ours is whole tiles) to positions by
    // GDAL and by us.
    const double pixels[][2] = {{0, 0}, {100.5, 20.25}, {300, 150}, {17, 99}};
    std::string input;
    for (const auto& p : pixels) input += std::to_string(p[0]) + " " + std::to_string(p[1]) + "\n";
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before gdaltransform reads it.
    std::ofstream(s.path("pixels")) << input;
    const std::string out =
        Output("gdaltransform -t_srs EPSG:4326 '" + path + "' < '" + s.path("pixels") + "'");
    std::istringstream lines(out);
    for (const auto& p : pixels) {
        double lon = 0, lat = 0, h = 0;
        // gdaltransform writes one line for each input line, in the same order: longitude,
        // latitude, height. The height is read only to reach the next line.
        ASSERT_TRUE(lines >> lon >> lat >> h) << out;
        double wx, wy;
        PixelOfWebMercator(set->deepestLevel(), gt[0] + p[0] * gt[1], gt[3] + p[1] * gt[5], wx, wy);
        // PixelOfWebMercator counts from the corner of the whole world at this level; taking off
        // the set's origin gives the pixel in our image.
        const ImagePoint ours{wx - set->originX(set->deepestLevel()),
                              wy - set->originY(set->deepestLevel())};
        LatLon position;
        ASSERT_TRUE(set->georeference().toLatLon(ours, position));
        // Within a pixel on the ground (a Web Mercator pixel is cos(lat) of its plane size).
        const double metres = GeodesicDistance(position, {lat, lon});
        // At about 48.3 degrees the cosine is 0.665, so the error allowed is two thirds of the
        // pixel width that GDAL reports.
        EXPECT_LT(metres, pixelMetres * std::cos(lat * M_PI / 180.0))
            << p[0] << " " << p[1] << ": " << position.lat << " " << position.lon << " vs " << lat
            << " " << lon;
        // And the marker: the pixel of GDAL's position is ours within a pixel.
        ImagePoint back;
        ASSERT_TRUE(set->georeference().toPixel(LatLon{lat, lon}, back));
        EXPECT_LT(std::hypot(back.x - ours.x, back.y - ours.y), 1.0);
    }
}

// The demo chart exported by marvenna-tiles: GDAL reads the same bounds, our reader the same
// levels, and a tile holds the chart's pixel of its place.
TEST(TileSetExport, ReadBackByGdalAndByUs) {
    Scratch s;
    const std::string out = s.path("demo.mbtiles");
    const std::string image = MARVENNA_DEMO_SOURCE_DIR "/erlenried.jpeg";
    // The offscreen platform lets the Qt tool run where there is no display.
    ASSERT_EQ(std::system(("QT_QPA_PLATFORM=offscreen '" MARVENNA_TILES_TOOL "' export '" + image +
                           "' '" + out + "' >/dev/null")
                              .c_str()),
              0);
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(out, error);
    ASSERT_TRUE(set) << error;
    const ChartFile chart = OpenChart(image);
    ASSERT_TRUE(chart.georeference);
    const LatLonBox box = chart.georeference->box();
    ASSERT_TRUE(set->metadata().bounds);
    EXPECT_NEAR(set->metadata().bounds->north, box.north, 1e-9);
    EXPECT_NEAR(set->metadata().bounds->west, box.west, 1e-9);
    EXPECT_EQ(set->rowOrder(), TileRowOrder::Tms);
    int minZoom = 0, maxZoom = 0;
    // The expected levels are computed from the chart's georeference, so the test holds no numbers
    // that a change of the sheet would make wrong.
    ASSERT_TRUE(ExportLevels(*chart.georeference, minZoom, maxZoom));
    EXPECT_EQ(set->levels().front().zoom, minZoom);
    EXPECT_EQ(set->deepestLevel(), maxZoom);
    EXPECT_EQ(set->metadata().format, TileFormat::Png);

    // A place on the chart: its pixel in the chart and in the set's deepest level.
    QImage source(QString::fromStdString(image));
    ASSERT_FALSE(source.isNull());
    const LatLon place{48.3184, 10.4527};
    ImagePoint inChart, inSet;
    ASSERT_TRUE(chart.georeference->toPixel(place, inChart));
    ASSERT_TRUE(set->georeference().toPixel(place, inSet));
    const int z = set->deepestLevel();
    // The image pixel plus the origin is a pixel of the whole level. Divided by the tile size it
    // gives the tile, and its remainder below gives the place inside that tile.
    const double wx = set->originX(z) + inSet.x, wy = set->originY(z) + inSet.y;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(set->readTile(z, int64_t(wx) / TileSize, int64_t(wy) / TileSize, bytes, error),
              TileRead::Found)
        << error;
    QImage tile;
    ASSERT_TRUE(tile.loadFromData(bytes.data(), static_cast<int>(bytes.size())));
    const QColor a = source.pixelColor(int(inChart.x), int(inChart.y));
    const QColor b = tile.pixelColor(int(wx) % TileSize, int(wy) % TileSize);
    // Nearest neighbour of a finer grid: the chart's pixel or one beside it.
    int best = 1 << 30;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // The clamp keeps a neighbour inside the chart when the place lies at its edge; a
            // border pixel is then compared twice, which does not change the minimum.
            const QColor c =
                source.pixelColor(std::clamp(int(inChart.x) + dx, 0, source.width() - 1),
                                  std::clamp(int(inChart.y) + dy, 0, source.height() - 1));
            best = std::min(best, std::abs(c.red() - b.red()) + std::abs(c.green() - b.green()) +
                                      std::abs(c.blue() - b.blue()));
        }
    }
    // The difference is summed over red, green and blue, so 6 allows for example 2 in each
    // channel.
    EXPECT_LE(best, 6) << a.name().toStdString() << " vs " << b.name().toStdString();

    // The skip stands after the checks that need only our own reader, so those run on a machine
    // without GDAL too.
    if (!Have("gdalinfo"))
        GTEST_SKIP() << "GDAL (gdal-bin) is not installed: not read back by it";
    const std::string json = Output("gdalinfo -json '" + out + "'");
    EXPECT_NE(json.find("\"MBTiles\""), std::string::npos) << json.substr(0, 400);
    // GDAL cuts its image to the bounds: its corners are ours within a level-z pixel.
    const std::vector<double> ul = JsonNumbers(json, "upperLeft", 2);
    const std::vector<double> lr = JsonNumbers(json, "lowerRight", 2);
    ASSERT_EQ(ul.size(), 2u);
    ASSERT_EQ(lr.size(), 2u);
    double x0, y0, x1, y1;
    // The radius of Web Mercator's sphere in metres. The corners are worked out here from the
    // formula, x = r lon and y = r asinh(tan(lat)), and not by the code under test.
    const double rad = M_PI / 180.0, r = 6378137.0;
    x0 = r * box.west * rad;
    y0 = r * std::asinh(std::tan(box.north * rad));
    x1 = r * box.east * rad;
    y1 = r * std::asinh(std::tan(box.south * rad));
    // The equator's length over the pixels in one row of the level. With tiles of 256 pixels,
    // level 14 gives 40075017 / 4194304, about 9.55 m.
    const double pixel = 2 * M_PI * r / (TileSize * std::ldexp(1.0, z));
    EXPECT_NEAR(ul[0], x0, pixel);
    EXPECT_NEAR(ul[1], y0, pixel);
    EXPECT_NEAR(lr[0], x1, pixel);
    EXPECT_NEAR(lr[1], y1, pixel);
}

// A failed or cancelled export leaves the former file and no temporary one.
TEST(TileSetExport, AFailureLeavesWhatWasThere) {
    Scratch s;
    const std::string out = s.path("keep.mbtiles");
    std::ofstream(out) << "former";
    SlotGeometry slot;
    slot.width = 512;
    slot.height = 512;
    // The slot counts down from the pole and westward: top is 41.66 and bottom 41.71, left -10.405
    // and right -10.545. Both differences below are therefore positive, as degrees per pixel.
    slot.top = 90 - 48.34;
    slot.bottom = 90 - 48.29;
    slot.left = -10.405;
    slot.right = -10.545;
    slot.degPerPixelX = (slot.left - slot.right) / slot.width;
    slot.degPerPixelY = (slot.bottom - slot.top) / slot.height;
    const Georeference g = Georeference::Linear(slot);
    struct Grey : ExportImage {
        uint32_t pixel(int, int, int) override { return 0xFF808080u; }
    } grey;
    // Captured by reference and shared by all three exports. The first fails at its third tile; in
    // the second the count has already passed 3, so only the progress callback can end it.
    int encoded = 0;
    const TileEncoder encoder = [&encoded](std::span<const uint32_t>, TileFormat,
                                           std::vector<uint8_t>& bytes, std::string& error) {
        if (++encoded == 3) {
            error = "no room";
            return false;
        }
        // Four bytes that are no image are enough, because the test counts tiles and does not
        // decode them.
        bytes.assign(4, 1);
        return true;
    };
    ExportResult r = WriteTileSet(out, g, grey, encoder, ExportOptions{});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no room"), std::string::npos) << r.error;
    // The callback answers whether to go on: it returns false as soon as two tiles are reported
    // done, and the export ends with exactly "cancelled".
    r = WriteTileSet(out, g, grey, encoder, ExportOptions{},
                     [](int64_t done, int64_t) { return done < 2; });
    EXPECT_EQ(r.error, "cancelled");
    std::ifstream in(out);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "former");
    int files = 0;
    // Counted after both broken exports, so a temporary file left by either of them would show as
    // a second one.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(s.path(""))) ++files;
    EXPECT_EQ(files, 1);
    // A whole export replaces it.
    encoded = -1000000;
    // The count now starts so far below zero that the encoder would reach its failure at 3 only
    // after more than a million tiles.
    r = WriteTileSet(out, g, grey, encoder, ExportOptions{});
    ASSERT_TRUE(r.ok) << r.error;
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(out, error);
    ASSERT_TRUE(set) << error;
    EXPECT_TRUE(set->countTiles(error));
    int64_t tiles = 0;
    for (const TileLevel& l : set->levels()) tiles += l.tiles;
    // The writer's own number must agree with the rows counted over all levels of the file read
    // back.
    EXPECT_EQ(tiles, r.tiles);
}
