// The map screen with charts calibrated by other tools and no ".cal" beside them: each demo
// chart opens online with the marker where the chart's own drawing (linear in latitude and
// longitude, independent of any projection code) puts the fix; a turned KML overlay, whose
// box and image disagree everywhere but at the centre, places the marker and reads out a
// tapped point through its georeference; a damaged file says so and loads the image
// uncalibrated; a ".cal" beside the image still wins. Offline tile sets open with their own
// georeference, draw from the level the view asks for, join the sets beside them, and a
// damaged one changes nothing.

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <sqlite3.h>

#include <QBuffer>

#include "core/Coordinates.h"
#include "map/TileSetImageSource.h"
#include "resources/Commands.h"
#include "tests/map/MapFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::mapscreen;

// The demo chart at half size: 550 x 295 pixels from 48.34 N 10.405 E to 48.29 N 10.545 E.
constexpr double West = 10.405, East = 10.545, North = 48.34, South = 48.29;
constexpr int Width = 550, Height = 295;

class ChartScreenTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        // A KMZ's image goes to our cache folder: the test's own.
        const char* cache = std::getenv("XDG_CACHE_HOME");
        savedCache = cache ? cache : "";
        hadCache = cache != nullptr;
        setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
    }
    void TearDown() override {
        if (hadCache)
            setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        MapTest::TearDown();
    }
    // Copies demo charts' files into the test's folder.
    std::string copy(const std::string& name) {
        const std::string from = std::string(MARVENNA_DEMO_SOURCE_DIR) + "/charts/" + name;
        std::filesystem::copy_file(from, dir.file(name));
        return dir.file(name);
    }
    // The marker's tip rim (orange pen of 3) on the area pixel (x, y) or next to it.
    bool markerAt(int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && px < 240 && py >= 0 && py < 240 &&
                    areaPixel(px, py) == QColor(253, 148, 39)) {
                    return true;
                }
            }
        }
        return false;
    }
    std::string savedCache;
    bool hadCache = false;
};

// Positions of the demo flight's area within the bounds that keep the view at View all:
// the threshold, and two more.
const double Fixes[][2] = {{48.3184, 10.4527}, {48.33, 10.44}, {48.30, 10.51}};

TEST_F(ChartScreenTest, EachDemoChartPutsTheMarkerWhereItsDrawingDoes) {
    struct Case {
        const char* legend;
        std::vector<std::string> files;  // the first is opened
    } cases[] = {
        {"OziExplorer map, Lambert", {"erlenried-lcc.jpeg", "erlenried-lcc.map"}},
        {"world file, UTM 32N", {"erlenried-utm.jpeg", "erlenried-utm.jgw", "erlenried-utm.prj"}},
        {"KMZ", {"erlenried.kmz"}},
        {"GeoTIFF", {"erlenried-geo.tif"}},
    };
    for (const Case& c : cases) {
        for (const std::string& f : c.files) copy(f);
        loadMap(dir.file(c.files[0]));
        EXPECT_TRUE(prompts.boxes().empty()) << c.legend;
        ASSERT_TRUE(map->geoView) << c.legend;
        EXPECT_TRUE(map->online) << c.legend;
        EXPECT_EQ(map->getText(ids::MapNameLabel), Wide(c.files[0])) << c.legend;
        EXPECT_EQ(map->currentSlot->image.width(), Width) << c.legend;
        showMap();
        for (const auto& f : Fixes) {
            fix(90 - f[0], -f[1]);
            // At View all the image fills the area: its drawing's pixel, scaled to 240.
            const int x = static_cast<int>((f[1] - West) / (East - West) * 240);
            const int y = static_cast<int>((North - f[0]) / (North - South) * 240);
            EXPECT_FALSE(map::NeedsRecentring({x, y}));
            EXPECT_TRUE(markerAt(x, y)) << c.legend << " at " << f[0] << " " << f[1];
        }
        for (const std::string& f : c.files) std::filesystem::remove(dir.file(f));
    }
}

TEST_F(ChartScreenTest, TurnedChartPlacesTheFixAndReadsOutTapsThroughItsGeoreference) {
    // A 480 x 240 image in geographic WGS 84, 0.0005 deg a pixel, turned 30 degrees: pixel
    // (x, y) at lon = 10.4 + a x + b y, lat = 48.4 + d x + e y. Its box (48.52 N to
    // 48.296 N, 10.4 E to 10.668 E) and the image agree only at the centre.
    image("turned.jpg", 480, 240);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const double a = 0.0005 * c, b = 0.0005 * s, d = 0.0005 * s, e = -0.0005 * c;
    char world[256];
    std::snprintf(world, sizeof world, "%.12f\n%.12f\n%.12f\n%.12f\n%.12f\n%.12f\n", a, d, b, e,
                  10.4 + 0.5 * a + 0.5 * b, 48.4 + 0.5 * d + 0.5 * e);
    file("turned.jgw", world);
    loadMap(dir.file("turned.jpg"));
    ASSERT_TRUE(map->geoView);
    ASSERT_TRUE(map->currentSlot->georeference);
    showMap();
    // The position of image pixel (400, 60), which View all draws at area (200, 60).
    const double lat = 48.4 + 400 * d + 60 * e, lon = 10.4 + 400 * a + 60 * b;
    fix(90 - lat, -lon);
    EXPECT_TRUE(markerAt(200, 60));
    // The box's linear space alone would have put it elsewhere.
    const map::PixelPoint linear = map::GeoToArea(map->view, 90 - lat, -lon);
    EXPECT_GT(std::abs(linear.x - 200) + std::abs(linear.y - 60), 20);
    EXPECT_FALSE(markerAt(linear.x, linear.y));
    // A tap there in "LOCAL" reads out that position.
    ASSERT_TRUE(Press(*map, ids::OnlineButton));
    Tap(*map, 200, 60 + map::AreaTop);
    char dms[DmsTextRoom];
    EXPECT_EQ(map->getText(ids::LatitudeEdit),
              FromWindows1252(FormatDmsLat(90 - lat, dms, sizeof dms)));
    EXPECT_EQ(map->getText(ids::LongitudeEdit),
              FromWindows1252(FormatDmsLon(-lon, dms, sizeof dms)));
}

// The scale bar of a chart of another projection: the earth's positions of its two ends,
// through the chart's georeference, lie as far apart as its label says (within 1 %, and so
// within 5 %), on the demo charts and on the turned overlay, where the box's linear space
// alone would measure the bar wrong.
TEST_F(ChartScreenTest, TheScaleBarOfAChartIsTrueBetweenTheEarthsPositionsOfItsEnds) {
    image("turned.jpg", 480, 240);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const double a = 0.0005 * c, b = 0.0005 * s, d = 0.0005 * s, e = -0.0005 * c;
    char world[256];
    std::snprintf(world, sizeof world, "%.12f\n%.12f\n%.12f\n%.12f\n%.12f\n%.12f\n", a, d, b, e,
                  10.4 + 0.5 * a + 0.5 * b, 48.4 + 0.5 * d + 0.5 * e);
    file("turned.jgw", world);
    for (const char* f : {"erlenried-lcc.jpeg", "erlenried-lcc.map", "erlenried-utm.jpeg",
                          "erlenried-utm.jgw", "erlenried-utm.prj", "erlenried-geo.tif"})
        copy(f);
    for (const char* chart :
         {"turned.jpg", "erlenried-lcc.jpeg", "erlenried-utm.jpeg", "erlenried-geo.tif"}) {
        SCOPED_TRACE(chart);
        loadMap(dir.file(chart));
        ASSERT_TRUE(map->geoView);
        ASSERT_TRUE(map->currentSlot->georeference);
        showMap();
        map->drawArea();
        const std::optional<map::DrawnScaleBar>& drawn = map->drawnScaleBar();
        ASSERT_TRUE(drawn.has_value());
        const map::GeoPoint left = map::AreaToGeo(map->view, drawn->left, drawn->row);
        const map::GeoPoint right =
            map::AreaToGeo(map->view, drawn->left + drawn->bar.lengthPx, drawn->row);
        map::GeoPoint from, to;
        const MapSlot& slot = *map->currentSlot;
        ASSERT_TRUE(map::FromViewSpace(&*slot.georeference, slot.geometry, left, from));
        ASSERT_TRUE(map::FromViewSpace(&*slot.georeference, slot.geometry, right, to));
        const double metres = GreatCircleFrom(from.colat, from.west).distanceTo(to.colat, to.west);
        EXPECT_NEAR(metres / drawn->bar.metres, 1.0, 0.01) << metres << " m";
        if (std::string(chart) == "turned.jpg") {
            const double boxMetres =
                GreatCircleFrom(left.colat, left.west).distanceTo(right.colat, right.west);
            EXPECT_GT(std::abs(boxMetres / drawn->bar.metres - 1.0), 0.02) << boxMetres << " m";
        }
    }
}

TEST_F(ChartScreenTest, AKmlOverlayOpensItsImage) {
    image("overlay.jpg", 400, 200);
    file("overlay.kml",
         "<kml><GroundOverlay><Icon><href>overlay.jpg</href></Icon><LatLonBox>"
         "<north>48.4</north><south>48.3</south><east>10.6</east><west>10.4</west>"
         "<rotation>30</rotation></LatLonBox></GroundOverlay></kml>");
    loadMap(dir.file("overlay.kml"));
    ASSERT_TRUE(map->geoView);
    EXPECT_EQ(map->currentSlot->image.width(), 400);
    showMap();
    // The centre of the turned box is the centre of the image.
    fix(90 - 48.35, -10.5);
    EXPECT_TRUE(markerAt(120, 120));
}

TEST_F(ChartScreenTest, DamagedChartSaysSoAndLoadsTheImageUncalibrated) {
    copy("erlenried-utm.jpeg");
    file("erlenried-utm.jgw", "20\n0\n0\n-20\n600000\n");
    loadMap(dir.file("erlenried-utm.jpeg"));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, Wide(dir.file("erlenried-utm.jgw") +
                                            ": a world file needs six numbers, this one has 5"));
    EXPECT_TRUE(map->mapLoaded);
    EXPECT_FALSE(map->geoView);
    EXPECT_FALSE(map->online);
    EXPECT_EQ(map->currentSlot->geometry.left, Width);  // the pixel calibration
    // The file is left as it was.
    EXPECT_EQ(test::ReadWholeFile(dir.file("erlenried-utm.jgw")), "20\n0\n0\n-20\n600000\n");
}

TEST_F(ChartScreenTest, ACalBesideTheImageWins) {
    copy("erlenried-lcc.jpeg");
    copy("erlenried-lcc.map");
    file("erlenried-lcc.cal", CalibrationLines("erlenried-lcc.jpeg", 1, 2, 3, 2));
    loadMap(dir.file("erlenried-lcc.jpeg"));
    ASSERT_TRUE(map->geoView);
    EXPECT_FALSE(map->currentSlot->georeference);
    EXPECT_DOUBLE_EQ(map->view.viewLeft, -1.0);
    EXPECT_DOUBLE_EQ(map->view.viewTop, 87.0);
}

// ---- offline tile sets ----

// A PNG tile of one colour.
std::string PngTile(QColor colour) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(tile.save(&buffer, "PNG"));
    return bytes.toStdString();
}

struct SetTile {
    int z, column, xyzRow;
    QColor colour;
};

// A tile set as another writer makes it (rows in TMS order).
void WriteTileSet(const std::string& path, const std::string& bounds,
                  const std::vector<SetTile>& tiles) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE metadata (name TEXT, value TEXT);"
                           "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                           " tile_row INTEGER, tile_data BLOB);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO metadata VALUES (?1, ?2)", -1, &s, nullptr);
    for (const auto& [k, v] : {std::pair<std::string, std::string>{"format", "png"},
                               {"name", "test"},
                               {"bounds", bounds}}) {
        sqlite3_bind_text(s, 1, k.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, v.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &s, nullptr);
    for (const SetTile& t : tiles) {
        const std::string png = PngTile(t.colour);
        sqlite3_bind_int(s, 1, t.z);
        sqlite3_bind_int(s, 2, t.column);
        sqlite3_bind_int(s, 3, (1 << t.z) - 1 - t.xyzRow);
        sqlite3_bind_blob(s, 4, png.data(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

// Level 3, columns 4..5 (0 to 90 E), rows 2..3 (66.5 N to the equator): red, green, blue
// and a missing tile; level 2 holds the whole in one yellow tile.
const QColor Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255), Yellow(255, 255, 0);
const QColor Ground(200, 192, 192);
const std::vector<SetTile> FourTiles = {
    {3, 4, 2, Red}, {3, 5, 2, Green}, {3, 4, 3, Blue}, {2, 2, 1, Yellow}};

// The image pixel of a position in such a set, by the sphere's own formula (the set's image
// starts at level 3's tile (4, 2)).
map::ImagePoint SetPixel(double lat, double lon) {
    const double world = 256.0 * 8;
    const double phi = lat * M_PI / 180.0;
    return {(lon + 180.0) / 360.0 * world - 4 * 256.0,
            (1.0 - std::asinh(std::tan(phi)) / M_PI) / 2.0 * world - 2 * 256.0};
}

TEST_F(ChartScreenTest, ATileSetOpensWithItsGeoreferenceAndTheViewChoosesItsLevel) {
    const std::string path = dir.file("four.mbtiles");
    WriteTileSet(path, "0.001,0.001,89.999,66.5", FourTiles);
    loadMap(path);
    EXPECT_TRUE(prompts.boxes().empty());
    ASSERT_TRUE(map->geoView);
    EXPECT_TRUE(map->online);
    EXPECT_EQ(map->getText(ids::MapNameLabel), u"four.mbtiles");
    ASSERT_NE(map->currentSlot->source, nullptr);
    EXPECT_EQ(map->currentSlot->width(), 512);
    EXPECT_EQ(map->currentSlot->source->levels(), 2);
    showMap();
    // View all shrinks 512 pixels onto 240: level 1 of the image, the set's level 2.
    EXPECT_EQ(areaPixel(60, 60), Yellow);
    EXPECT_EQ(areaPixel(180, 180), Yellow);
    // The marker where the sphere's formula puts the fix.
    for (const auto& f : {std::pair{30.0, 30.0}, {40.0, 50.0}, {20.0, 60.0}}) {
        fix(90 - f.first, -f.second);
        const map::ImagePoint p = SetPixel(f.first, f.second);
        const int x = static_cast<int>(p.x * 240 / 512), y = static_cast<int>(p.y * 240 / 512);
        ASSERT_FALSE(map::NeedsRecentring({x, y}));
        EXPECT_TRUE(markerAt(x, y)) << f.first << " " << f.second << " at " << x << " " << y;
    }
    // Zoomed in on the top-left quarter: the image's own level, the set's level 3.
    ASSERT_TRUE(Press(*map, ids::OnlineButton));  // "LOCAL": the fix moves no view
    ASSERT_TRUE(PressToolButton(*map, resources::commands::ZoomMode));
    PressAt(*map, 20, map::AreaTop + 20);
    MoveTo(*map, 80, map::AreaTop + 80);
    ReleaseAt(*map, 80, map::AreaTop + 80);
    map->drawArea();
    EXPECT_EQ(areaPixel(120, 120), Red);
}

TEST_F(ChartScreenTest, ATileSetsMissingTilesShowTheGround) {
    const std::string path = dir.file("three.mbtiles");
    // Level 3 alone: the view has no coarser level, and the missing tile is the ground.
    WriteTileSet(path, "0.001,0.001,89.999,66.5", {FourTiles[0], FourTiles[1], FourTiles[2]});
    loadMap(path);
    ASSERT_TRUE(map->geoView);
    showMap();
    EXPECT_EQ(areaPixel(60, 60), Red);
    EXPECT_EQ(areaPixel(180, 60), Green);
    EXPECT_EQ(areaPixel(60, 180), Blue);
    EXPECT_EQ(areaPixel(180, 180), Ground);
}

TEST_F(ChartScreenTest, ACalBesideATileSetWins) {
    WriteTileSet(dir.file("four.mbtiles"), "0.001,0.001,89.999,66.5", FourTiles);
    file("four.cal", CalibrationLines("four.mbtiles", 1.0, 89.0, 60.0, 1.0));
    loadMap(dir.file("four.mbtiles"));
    ASSERT_TRUE(map->geoView);
    EXPECT_FALSE(map->currentSlot->georeference);
    EXPECT_DOUBLE_EQ(map->currentSlot->geometry.left, -1.0);
    EXPECT_DOUBLE_EQ(map->currentSlot->geometry.top, 30.0);
    ASSERT_NE(map->currentSlot->source, nullptr);
}

TEST_F(ChartScreenTest, ADamagedTileSetSaysWhyAndChangesNothing) {
    const std::string good = dir.file("good.mbtiles");
    WriteTileSet(good, "0.001,0.001,89.999,66.5", FourTiles);
    loadMap(good);
    ASSERT_TRUE(map->geoView);
    std::string bytes(4096, 'x');
    const std::string garbage = file("garbage.mbtiles", bytes);
    const std::string empty = dir.file("empty.mbtiles");
    WriteTileSet(empty, "0,0,1,1", {});
    for (const auto& [path, reason] : {std::pair{garbage, std::string("no SQLite database")},
                                       {empty, std::string("an empty tile set")}}) {
        SCOPED_TRACE(path);
        const size_t before = prompts.boxes().size();
        loadMap(path);
        ASSERT_EQ(prompts.boxes().size(), before + 1);
        const std::u16string text = prompts.boxes().back().text;
        EXPECT_EQ(text.rfind(u"Unable to show the map image\n" + Wide(path) + u"\n", 0), 0u)
            << std::string(text.begin(), text.end());
        EXPECT_NE(text.find(Wide(reason)), std::u16string::npos);
        EXPECT_EQ(map->currentSlot->file, Wide(good));
        EXPECT_EQ(map->getText(ids::MapNameLabel), u"good.mbtiles");
        EXPECT_TRUE(map->geoView);
    }
}

TEST_F(ChartScreenTest, TileSetsSideBySideAdjoin) {
    // West: 0..90 E; east: 90..180 E, both level 3 over the same rows; a third set south of
    // the west one joins its bottom edge only.
    WriteTileSet(dir.file("west.mbtiles"), "0.001,0.001,89.999,66.5", FourTiles);
    WriteTileSet(dir.file("east.mbtiles"), "90,0.001,179.999,66.5",
                 {{3, 6, 2, Green}, {3, 7, 2, Green}, {3, 6, 3, Green}, {3, 7, 3, Green}});
    WriteTileSet(dir.file("south.mbtiles"), "0.001,-66.5,89.999,0",
                 {{3, 4, 4, Blue}, {3, 5, 4, Blue}});
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"MapConnect", 1);
    }
    MapScreen::setRunDefaultMap(Wide(dir.file("west.mbtiles")));
    map->loadMapSettings();
    ASSERT_TRUE(map->geoView);
    const map::SlotGeometry& g = map->currentSlot->geometry;
    EXPECT_EQ(g.edge(map::Edge::Right).neighbourName, u"east.mbtiles");
    EXPECT_EQ(g.edge(map::Edge::Bottom).neighbourName, u"south.mbtiles");
    EXPECT_EQ(g.edge(map::Edge::Top).neighbourName, u"");
    EXPECT_EQ(g.edge(map::Edge::Left).neighbourName, u"");
    map::DragView(map->view, 60, 0);
    ASSERT_TRUE(map->placeSlot(map->currentSlot));
    MapSlot* joined = map->adjoiningSlot(230, 120);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->file, Wide(dir.file("east.mbtiles")));
    EXPECT_NEAR(joined->geometry.left, map->currentSlot->geometry.right, 1e-9);
    EXPECT_EQ(joined->geometry.edge(map::Edge::Left).neighbourName, u"west.mbtiles");
}

// A set GDAL made from the demo GeoTIFF: the marker lies where GDAL's own georeference of
// the set puts the fix.
TEST_F(ChartScreenTest, ATileSetMadeByGdalPutsTheMarkerWhereGdalDoes) {
    if (std::system("command -v gdal_translate >/dev/null 2>&1 && "
                    "command -v gdaltransform >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
    const std::string path = dir.file("demo.mbtiles");
    ASSERT_EQ(std::system(("gdal_translate -q -of MBTILES '" + copy("erlenried-geo.tif") + "' '" +
                           path + "'")
                              .c_str()),
              0);
    loadMap(path);
    ASSERT_TRUE(prompts.boxes().empty());
    ASSERT_TRUE(map->geoView);
    showMap();
    // GDAL's pixel of each fix (its image is cut to the bounds) and its image's origin in
    // Web Mercator: the fix's metres, then our image's pixel by the set's tiles.
    std::string positions;
    for (const auto& f : Fixes)
        positions += std::to_string(f[1]) + " " + std::to_string(f[0]) + "\n";
    file("positions", positions);
    FILE* p = ::popen(
        ("gdaltransform -i -t_srs EPSG:4326 '" + path + "' < '" + dir.file("positions") +
         "'; gdalinfo '" + path + "' | sed -n " + "'s/^Origin = (\\(.*\\),\\(.*\\))$/\\1 \\2/p; " +
         "s/^Pixel Size = (\\(.*\\),\\(.*\\))$/\\1 \\2/p'")
            .c_str(),
        "r");
    ASSERT_NE(p, nullptr);
    double px[3], py[3], h, x0, y0, sx, sy;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(std::fscanf(p, "%lf %lf %lf", &px[i], &py[i], &h), 3);
    ASSERT_EQ(std::fscanf(p, "%lf %lf %lf %lf", &x0, &y0, &sx, &sy), 4);
    ::pclose(p);
    const auto* tiles =
        dynamic_cast<const map::TileSetImageSource*>(map->currentSlot->source.get());
    ASSERT_NE(tiles, nullptr);
    const int z = tiles->tileSet().deepestLevel();
    for (int i = 0; i < 3; ++i) {
        double wx, wy;
        map::PixelOfWebMercator(z, x0 + px[i] * sx, y0 + py[i] * sy, wx, wy);
        const double ix = wx - tiles->tileSet().originX(z), iy = wy - tiles->tileSet().originY(z);
        fix(90 - Fixes[i][0], -Fixes[i][1]);
        const int x = static_cast<int>(ix * 240 / map->currentSlot->width());
        const int y = static_cast<int>(iy * 240 / map->currentSlot->height());
        EXPECT_TRUE(markerAt(x, y)) << Fixes[i][0] << " " << Fixes[i][1] << " at " << x << " " << y;
    }
}

}  // namespace
}  // namespace marvenna::testing
