// The map screen with an image beyond the whole-decode size (lowered here, so that small
// images take the path): Map > Load shows the progress bar and the overview while the tiles
// are built, then the same picture as a whole decode; a tap on the bar cancels; a cache folder
// that takes no file falls back to a scaled decode and says so.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "map/CalibrationFile.h"
#include "map/PyramidFile.h"
#include "map/TilePyramid.h"
#include "resources/Commands.h"
#include "tests/map/MapFixture.h"

namespace marvenna::testing {
namespace {

namespace fs = std::filesystem;

QImage Stripes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 13) & 255, (y * 7) & 255, ((x + y) * 5) & 255));
    }
    return image;
}

class MapPyramidTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        if (const char* former = std::getenv("XDG_CACHE_HOME"))
            formerCache_ = former;
        setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
        MapScreen::setWholeDecodeMaxPixels(200 * 200);
    }
    void TearDown() override {
        MapScreen::setWholeDecodeMaxPixels(map::WholeDecodeMaxPixels);
        if (formerCache_)
            setenv("XDG_CACHE_HOME", formerCache_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        MapTest::TearDown();
    }
    std::string scan(const std::string& name, int width, int height) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(Stripes(width, height).save(QString::fromStdString(path), nullptr, 95));
        return path;
    }
    map::PyramidImageSource* pyramid() const {
        return dynamic_cast<map::PyramidImageSource*>(map->currentSlot->source.get());
    }
    // Until the build's thread ended, then one tick of the map's timer.
    void awaitBuild() {
        ASSERT_TRUE(pyramid());
        for (int i = 0; i < 20000 && !pyramid()->buildEnded(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(pyramid()->buildEnded());
        clock.advance(MapScreen::BuildTimerMs);
    }
    std::optional<std::string> formerCache_;
};

TEST_F(MapPyramidTest, BuildShowsTheBarThenTheWholeDecodesPicture) {
    const std::string path = scan("scan.jpg", 2000, 1500);
    file("scan.cal", CalibrationLines("scan.jpg", 10, 11, 50, 49));
    showMap();
    loadMap(path);
    ASSERT_TRUE(pyramid());
    EXPECT_TRUE(map->currentSlot->image.isEmpty());
    EXPECT_EQ(map->currentSlot->geometry.width, 2000);
    EXPECT_EQ(map->currentSlot->geometry.height, 1500);
    EXPECT_TRUE(map->geoView);
    map->redraw();
    if (pyramid()->building()) {
        // The bar's bottom line, black across the area.
        EXPECT_EQ(areaPixel(3, MapScreen::BuildBarHeight - 1), QColor(0, 0, 0));
        EXPECT_EQ(areaPixel(236, MapScreen::BuildBarHeight - 1), QColor(0, 0, 0));
    }
    awaitBuild();
    EXPECT_FALSE(pyramid()->building());
    EXPECT_GT(pyramid()->levels(), 1);
    EXPECT_TRUE(prompts.boxes().empty());
    // A view at 1:2 around a fix, as the map follows it.
    const auto half = [this] {
        map::MapView& v = map->view;
        v.degPerScreenX = 2 * map->currentSlot->geometry.degPerPixelX;
        v.degPerScreenY = 2 * map->currentSlot->geometry.degPerPixelY;
        v.viewLeft = -10.5 + 120 * v.degPerScreenX;
        v.viewRight = v.viewLeft - 240 * v.degPerScreenX;
        v.viewTop = 40.5 - 120 * v.degPerScreenY;
        v.viewBottom = v.viewTop + 240 * v.degPerScreenY;
        map->placeAll();
        fix(40.5, -10.5);
    };
    half();
    const QImage fromTiles = map->area().image().copy();
    EXPECT_NE(fromTiles.pixel(3, MapScreen::BuildBarHeight - 1), qRgb(0, 0, 0));

    // The same file decoded whole, the same view: the same picture.
    MapScreen::setWholeDecodeMaxPixels(map::WholeDecodeMaxPixels);
    loadMap(path);
    ASSERT_FALSE(map->currentSlot->image.isEmpty());
    half();
    EXPECT_EQ(map->area().image(), fromTiles);
}

TEST_F(MapPyramidTest, ATapOnTheBarCancelsTheBuild) {
    const std::string path = scan("big.jpg", 2500, 2500);
    showMap();
    loadMap(path);
    ASSERT_TRUE(pyramid());
    ASSERT_TRUE(pyramid()->building());
    Tap(*map, 120, map::AreaTop + 5);
    awaitBuild();
    EXPECT_FALSE(pyramid()->building());
    EXPECT_EQ(pyramid()->levels(), 1);  // the overview, never tiles
    EXPECT_TRUE(prompts.boxes().empty());
    // Nothing whole left in the cache: the next load builds again.
    for (const auto& entry : fs::recursive_directory_iterator(dir.file("cache")))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    loadMap(path);
    ASSERT_TRUE(pyramid());
    EXPECT_TRUE(pyramid()->building());
}

TEST_F(MapPyramidTest, ACacheThatTakesNoFileFallsBackToAScaledDecodeAndSaysSo) {
    const std::string path = scan("wide.jpg", 6000, 300);
    std::ofstream(dir.file("cache")) << "a file, not a folder";
    loadMap(path);
    ASSERT_TRUE(map->currentSlot->loaded());
    auto* scaled = dynamic_cast<map::ScaledImageSource*>(map->currentSlot->source.get());
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), 6000);
    EXPECT_EQ(scaled->scaled().width(), 2048);
    EXPECT_EQ(map->currentSlot->geometry.width, 6000);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    const std::u16string& text = prompts.boxes()[0].text;
    EXPECT_EQ(text.find(u"The tiles of this large map cannot be built:\ncannot make the folder "),
              0u)
        << ToUtf8(text);
    EXPECT_NE(text.find(u"It is shown at 1:3 of its pixels."), std::u16string::npos)
        << ToUtf8(text);
    showMap();
    EXPECT_NE(areaPixel(120, 120), QColor(200, 192, 192));  // drawn, not the ground
}

// Tiles found damaged while drawing (the card changed them): the map builds the pyramid anew
// at once and then draws the picture again.
TEST_F(MapPyramidTest, TilesFoundDamagedAreBuiltAnew) {
    const std::string path = scan("worn.jpg", 1200, 900);
    showMap();
    loadMap(path);
    awaitBuild();
    map->redraw();
    const QImage whole = map->area().image().copy();
    const std::string tiles = pyramid()->pyramidPath();
    {
        // Every byte of the tiles' part changed: whatever the view reads is damaged.
        std::fstream f(tiles, std::ios::binary | std::ios::in | std::ios::out);
        const auto size = static_cast<std::streamoff>(fs::file_size(tiles));
        for (std::streamoff at = 400; at < size - 4096; at += 97) {
            f.seekp(at);
            f.put('\x5A');
        }
    }
    // Another view, whose tiles are not held yet.
    ASSERT_TRUE(ChooseMenuItem(*map, resources::commands::MapViewAll));
    map::MapView& v = map->view;
    v.degPerScreenX = map->currentSlot->geometry.degPerPixelX;
    v.degPerScreenY = map->currentSlot->geometry.degPerPixelY;
    v.viewRight = v.viewLeft - 240 * v.degPerScreenX;
    v.viewBottom = v.viewTop + 240 * v.degPerScreenY;
    map->placeAll();
    map->redraw();
    ASSERT_TRUE(pyramid());
    EXPECT_TRUE(pyramid()->building());
    awaitBuild();
    EXPECT_FALSE(pyramid()->damaged());
    map->redraw();
    // The top-left at 1:1 from the new tiles, as a whole decode shows it.
    const QImage rebuilt = map->area().image().copy();
    const map::MapView oneToOne = map->view;
    MapScreen::setWholeDecodeMaxPixels(map::WholeDecodeMaxPixels);
    loadMap(path);
    ASSERT_FALSE(map->currentSlot->image.isEmpty());
    map->view = oneToOne;
    map->placeAll();
    map->redraw();
    EXPECT_EQ(map->area().image(), rebuilt);
    EXPECT_NE(whole, rebuilt);
}

// A build that fails at its end (the pyramid's name taken by a folder, as a full card would
// fail a write): the map goes on from a scaled decode and says why.
TEST_F(MapPyramidTest, ABuildThatFailsFallsBackToAScaledDecodeAndSaysWhy) {
    const std::string path = scan("late.jpg", 3000, 700);
    const std::string tiles =
        map::PyramidFileName(dir.file("cache") + "/marvenna/tiles/", map::CanonicalImagePath(path));
    fs::create_directories(tiles);
    std::ofstream(tiles + "/in the way") << "x";
    loadMap(path);
    ASSERT_TRUE(pyramid());
    awaitBuild();
    auto* scaled = dynamic_cast<map::ScaledImageSource*>(map->currentSlot->source.get());
    ASSERT_TRUE(scaled);
    EXPECT_EQ(map->currentSlot->geometry.width, 3000);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    const std::u16string& text = prompts.boxes()[0].text;
    EXPECT_EQ(text.find(u"The tiles of this large map cannot be built:\ncannot write "), 0u)
        << ToUtf8(text);
    EXPECT_NE(text.find(u"It is shown at 1:2 of its pixels."), std::u16string::npos)
        << ToUtf8(text);
    // Nothing of the build left beside the folder in the way.
    for (const auto& entry : fs::directory_iterator(dir.file("cache") + "/marvenna/tiles"))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

}  // namespace
}  // namespace marvenna::testing
