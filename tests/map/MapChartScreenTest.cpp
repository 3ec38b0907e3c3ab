// The map screen with charts calibrated by other tools and no ".cal" beside them: each demo
// chart opens online with the marker where the chart's own drawing (linear in latitude and
// longitude, independent of any projection code) puts the fix; a turned KML overlay, whose
// box and image disagree everywhere but at the centre, places the marker and reads out a
// tapped point through its georeference; a damaged file says so and loads the image
// uncalibrated; a ".cal" beside the image still wins.

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/Coordinates.h"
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

}  // namespace
}  // namespace marvenna::testing
