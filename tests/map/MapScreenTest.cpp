// The map screen: Map > Load with and without calibration, the marker where the projection
// puts it, the update hook's readouts, Map > Close, settings saved and restored, the run's
// own map, adjoining maps chaining and swapping, and the way back and to the HSI.

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "core/LineFile.h"
#include "core/SentenceParser.h"
#include "core/Windows1252.h"
#include "resources/Commands.h"
#include "tests/map/MapFixture.h"
#include "tests/support/PermissionsBind.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::mapscreen;
namespace cmd = resources::commands;

// C 40..41, W -10..-11: 49 to 50 N, 10 to 11 E.
const std::string Degree = CalibrationLines("city.jpg", 10, 11, 50, 49);

std::optional<uint32_t> StoredNumber(const char16_t* name) {
    platform::RegistryKey key;
    if (!key.open())
        return std::nullopt;
    return key.readNumber(name);
}

bool IsBlue(QColor c) {
    return c == QColor(0, 0, 255);
}
bool IsOrange(QColor c) {
    return c == QColor(253, 148, 39);
}
// The north map's green, within what JPEG makes of it.
bool IsGreen(QColor c) {
    return c.red() < 40 && c.green() > 120 && c.blue() < 40;
}

TEST_F(MapTest, CalibratedMapLoadsOnlineAndTheMarkerFollowsTheFix) {
    const std::string path = image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(path);
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0].filter,
              u".BMP, .JPEG, .GIF|*.BMP,*.JPEG,*.GIF,*.jpg,*.png,*.tif|"
              u".MBTILES tile sets|*.mbtiles||");
    EXPECT_TRUE(map->mapLoaded);
    EXPECT_TRUE(map->geoView);
    EXPECT_TRUE(map->online);
    EXPECT_EQ(map->getText(ids::OnlineButton), u"ONLINE");
    EXPECT_EQ(map->getText(ids::MapNameLabel), u"city.jpg");
    EXPECT_EQ(map->mapPath, Wide(dir.path().string() + "/"));
    EXPECT_DOUBLE_EQ(map->view.degPerScreenX, 1.0 / 240);
    EXPECT_EQ(StoredNumber(u"IsMapLoaded"), 1u);

    showMap();
    fix(40.5, -10.5);
    EXPECT_EQ(map->getText(ids::SatellitesLabel), u"7");
    EXPECT_EQ(map->getText(ids::LatitudeEdit), u"49\u00B0 30' 0\" N");
    EXPECT_EQ(map->getText(ids::LongitudeEdit), u"10\u00B0 30' 0\" E");
    // Course 0: the tip at (120, 120), the rear corners at (113, 149) and (127, 149).
    EXPECT_TRUE(IsBlue(areaPixel(120, 140)));
    EXPECT_TRUE(IsOrange(areaPixel(120, 149)));
    EXPECT_TRUE(IsOrange(areaPixel(120, 119)));
    EXPECT_GT(areaPixel(120, 160).red(), 240);  // the white map
    EXPECT_TRUE(IsBlue(PixelOf(*map, platform::BackgroundId, 120, 54 + 140)));

    // Independent projection: 0.125 deg east and 0.25 south of the centre is (150, 180).
    fix(40.75, -10.625);
    EXPECT_TRUE(IsBlue(areaPixel(150, 200)));
    EXPECT_FALSE(IsBlue(areaPixel(120, 140)));
}

TEST_F(MapTest, FixBeyondTheWanderingBoundsRecentresTheView) {
    image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(dir.file("city.jpg"));
    showMap();
    fix(40.5, -10.5 - 80.0 / 240);  // x 200: stays
    EXPECT_DOUBLE_EQ(map->view.viewLeft, -10);
    fix(40.5, -10.5 - 81.0 / 240 - 0.001);  // x 201: the view jumps
    EXPECT_NEAR(map->view.viewLeft, -10 - 81.0 / 240, 1e-9);
    EXPECT_DOUBLE_EQ(map->view.degPerScreenX, 1.0 / 240);
    EXPECT_TRUE(IsBlue(areaPixel(120, 140)));
}

TEST_F(MapTest, NoSatellitesOrLocalShowOnlyTheCount) {
    image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(dir.file("city.jpg"));
    showMap();
    fix(40.5, -10.5, 0);
    EXPECT_EQ(map->getText(ids::SatellitesLabel), u"0");
    EXPECT_EQ(map->getText(ids::LatitudeEdit), u"");
    EXPECT_EQ(PixelOf(*map, ids::SatellitesLabel, 0, 0), QColor(255, 0, 0));
    ASSERT_TRUE(Press(*map, ids::OnlineButton));
    EXPECT_EQ(map->getText(ids::OnlineButton), u"LOCAL");
    fix(40.5, -10.5);
    EXPECT_EQ(map->getText(ids::LatitudeEdit), u"");
    EXPECT_EQ(PixelOf(*map, ids::SatellitesLabel, 0, 0), QColor(0, 255, 0));
    EXPECT_EQ(PixelOf(*map, ids::OnlineButton, 1, 1), QColor(255, 0, 0));
}

TEST_F(MapTest, TheSatellitesBoxTakesItsTextAndItsColourFromTheSameCount) {
    // Satellites came while the map was hidden: the box still says "0", and so red.
    navState.satsInUse = 7;
    map->update(SentenceCode::Gga);  // hidden: not heard
    showMap();
    EXPECT_EQ(map->getText(ids::SatellitesLabel), u"0");
    EXPECT_EQ(PixelOf(*map, ids::SatellitesLabel, 0, 0), QColor(255, 0, 0));
    fix(40.5, -10.5, 7);
    EXPECT_EQ(map->getText(ids::SatellitesLabel), u"7");
    EXPECT_EQ(PixelOf(*map, ids::SatellitesLabel, 0, 0), QColor(0, 255, 0));
    // And gone while hidden: "7" stays green until the next sentence the map hears.
    map->hide();
    navState.satsInUse = 0;
    showMap();
    EXPECT_EQ(map->getText(ids::SatellitesLabel), u"7");
    EXPECT_EQ(PixelOf(*map, ids::SatellitesLabel, 0, 0), QColor(0, 255, 0));
    fix(40.5, -10.5, 0);
    EXPECT_EQ(map->getText(ids::SatellitesLabel), u"0");
    EXPECT_EQ(PixelOf(*map, ids::SatellitesLabel, 0, 0), QColor(255, 0, 0));
}

// The scale bar of a calibrated map (1 degree square at 49 to 50 N, 10 to 11 E, 1/240 degree
// a pixel: 305 m a pixel across at the bar's row): its bar as drawn, measured in the pixels,
// spans the distance its label names within 5 % by the projection and navigation's distance.
TEST_F(MapTest, ACalibratedMapShowsAScaleBarTrueToTheProjectionInEachUnit) {
    image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(dir.file("city.jpg"));
    showMap();
    const struct {
        bool feet, nauticalMiles;
        const char16_t* label;
    } rows[] = {
        {false, false, u"20 km"},  // 100 px are 30.5 km
        {false, true, u"10 NM"},   // 16.5 NM
        {true, false, u"20 km"},   // feet only below a kilometre
        {true, true, u"10 NM"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.label));
        map->setUnits(row.feet, row.nauticalMiles);
        map->drawArea();
        const std::optional<map::DrawnScaleBar>& drawn = map->drawnScaleBar();
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(drawn->bar.label, row.label);
        // The bar's upper row, black from its left end to its right end, white beside it.
        const QImage& pixels = map->area().image();
        const int y = drawn->row;
        int first = -1, last = -1;
        for (int x = 0; x < map::AreaSize; ++x) {
            if (QColor(pixels.pixel(x, y)) == QColor(0, 0, 0)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        ASSERT_GE(first, 0);
        EXPECT_EQ(last - first, drawn->bar.lengthPx);
        EXPECT_EQ(QColor(pixels.pixel(first - 1, y)), QColor(255, 255, 255));
        const map::GeoPoint from = map::AreaToGeo(map->view, first, y);
        const map::GeoPoint to = map::AreaToGeo(map->view, last, y);
        const double metres = GreatCircleFrom(from.colat, from.west).distanceTo(to.colat, to.west);
        EXPECT_NEAR(metres / drawn->bar.metres, 1.0, 0.05) << metres << " m";
        EXPECT_GE(drawn->bar.lengthPx, map::ScaleBarMinPx);
        EXPECT_LE(drawn->bar.lengthPx, map::ScaleBarMaxPx + 1);
        // In the bottom-left corner of the area.
        EXPECT_LT(drawn->box.right, map::AreaCentre);
        EXPECT_GT(drawn->box.top, map::AreaCentre);
    }
}

TEST_F(MapTest, NoScaleBarWithoutAGeographicFrame) {
    image("plain.jpg", 480, 480, QColor(255, 255, 0));  // no calibration file: pixels
    loadMap(dir.file("plain.jpg"));
    showMap();
    map->drawArea();
    EXPECT_FALSE(map->geoView);
    EXPECT_FALSE(map->drawnScaleBar().has_value());
    for (int x = 0; x < 120; x += 3) {
        for (int y = 200; y < 240; y += 3)
            ASSERT_NE(areaPixel(x, y), QColor(255, 255, 255)) << x << " " << y;
    }
    ASSERT_TRUE(ChooseMenuItem(*map, resources::commands::MapClose));
    map->drawArea();
    EXPECT_FALSE(map->drawnScaleBar().has_value());
}

TEST_F(MapTest, ImageWithoutCalibrationReadsPixelsStaysLocalAndClosesTheTrack) {
    std::string track;
    for (int i = 0; i < 3; ++i) {
        const auto r = EncodeTrackRecord({40.0 + i * 0.1, -10.0});
        track.append(r.data(), r.size());
    }
    ASSERT_TRUE(map->loadTrack(Wide(file("t.trk", track)), u"t.trk"));
    loadMap(image("scan.bmp", 400, 300));
    EXPECT_TRUE(map->mapLoaded);
    EXPECT_FALSE(map->geoView);
    EXPECT_TRUE(map->online);  // the track made it "ONLINE"; a plain image changes nothing
    EXPECT_EQ(PixelOf(*map, ids::OnlineButton, 1, 1), QColor(253, 148, 39));
    EXPECT_EQ(map->trackCount(), 0);
    const map::SlotGeometry& g = map->currentSlot->geometry;
    EXPECT_EQ(g.name, u"scan.bmp");
    EXPECT_EQ(map->getText(ids::MapNameLabel), u"scan.bmp");
    EXPECT_EQ(g.top, 0);
    EXPECT_EQ(g.bottom, 300);
    EXPECT_EQ(g.left, 400);
    EXPECT_EQ(g.right, 0);
    EXPECT_EQ(g.degPerPixelX, 1);
}

TEST_F(MapTest, IncompleteCalibrationUsesItsEdgesButStaysLocal) {
    image("part.jpg", 100, 100);
    file("part.cal", "$GPMT,50.0*\r\n$GPMB,49.0*\r\n$GPML,10.0*\r\n");
    loadMap(dir.file("part.jpg"));
    EXPECT_FALSE(map->geoView);
    EXPECT_FALSE(map->online);
    EXPECT_DOUBLE_EQ(map->currentSlot->geometry.top, 40);
    EXPECT_DOUBLE_EQ(map->currentSlot->geometry.left, -10);
}

TEST_F(MapTest, CalibrationOfNoNumbersOrNoExtentLoadsAsIncomplete) {
    image("odd.jpg", 100, 100);
    for (const std::string& lines : {CalibrationLines("odd.jpg", 10, 11, 50, 49) + "$GPMT,nan*\r\n",
                                     CalibrationLines("odd.jpg", 10, 11, 50, 49) + "$GPMR,inf*\r\n",
                                     CalibrationLines("odd.jpg", 10, 11, 1e308, 49),
                                     CalibrationLines("odd.jpg", 10, 10, 50, 49)}) {
        file("odd.cal", lines);
        loadMap(dir.file("odd.jpg"));
        EXPECT_TRUE(map->currentSlot->loaded()) << lines;
        EXPECT_FALSE(map->geoView) << lines;
        EXPECT_FALSE(map->online) << lines;
        EXPECT_EQ(map->getText(ids::OnlineButton), u"LOCAL") << lines;
    }
}

TEST_F(MapTest, CalibrationNameThatIsNoRegularFileCountsAsMissing) {
    image("pipe.jpg", 100, 100);
    ASSERT_EQ(mkfifo(dir.file("pipe.cal").c_str(), 0600), 0);  // would block a reader
    loadMap(dir.file("pipe.jpg"));
    EXPECT_TRUE(map->currentSlot->loaded());
    EXPECT_FALSE(map->geoView);
    EXPECT_EQ(map->currentSlot->geometry.left, 100);
}

// A small JPEG whose frame header claims width x height pixels.
std::string JpegClaiming(const std::string& jpeg, int width, int height) {
    std::string bytes = jpeg;
    const size_t frame = bytes.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

// The same JPEG marked progressive (its frame SOF2), which is decoded whole.
std::string Progressive(std::string jpeg) {
    const size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    jpeg[frame + 1] = '\xC2';
    return jpeg;
}

// Every image that cannot be shown: a box names the file and the loader's reason, and the
// map shown before stays, with its name, its calibration and the stored settings.
TEST_F(MapTest, ImageThatCannotBeShownIsReportedAndTheFormerMapStays) {
    const std::string city = image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(city);
    ASSERT_TRUE(map->geoView);
    const std::string whole = test::ReadWholeFile(image("small.jpg", 16, 16));
    QImage ppm(4, 4, QImage::Format_RGB32);
    ppm.fill(Qt::red);
    ASSERT_TRUE(ppm.save(QString::fromStdString(dir.file("scan.bmp")), "PPM"));
    std::string bmp = "BM" + std::string(12, '\0');
    bmp[10] = 54;
    bmp += std::string("\x28\0\0\0\x20\x4E\0\0\x20\x4E\0\0\x01\0\x08\0", 16) +
           std::string(24, '\0');  // 20000 x 20000, 8 bits, no pixels
    struct Case {
        const char* name;
        std::string bytes;
        const char16_t* reason;  // the start of the box's last line
    } cases[] = {
        {"empty.jpg", "", u"an empty file"},
        {"cut.jpg", whole.substr(0, 20), u"cannot decode the image"},
        {"scan.bmp", test::ReadWholeFile(dir.file("scan.bmp")), u"unsupported image format: ppm"},
        {"huge.bmp", bmp,
         u"cannot decode the BMP image: its header is damaged, or it has more "
         u"than 16384 x 16384 pixels"},
        // Progressive: a baseline JPEG that large is shown from its tiles (read in strips),
        // a progressive one is decoded whole, within the loader's limit.
        {"huge.jpg", Progressive(JpegClaiming(whole, 24576, 24576)),
         u"too large to be shown: 24576 x 24576 pixels"},
        {"gone.jpg", "", u"file not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (std::string(c.name) != "gone.jpg")
            file(c.name, c.bytes);
        prompts.clear();
        loadMap(path);
        ASSERT_EQ(prompts.boxes().size(), 1u);
        const BoxRecord& box = prompts.boxes()[0];
        EXPECT_EQ(box.caption, u"Error");
        EXPECT_EQ(box.style, platform::BoxStyle::OkForeground);
        const std::u16string head = u"Unable to show the map image\n" + Wide(path) + u"\n";
        EXPECT_EQ(box.text.substr(0, head.size()), head);
        EXPECT_EQ(box.text.substr(head.size()).find(c.reason), 0u) << ToUtf8(box.text);

        EXPECT_TRUE(map->currentSlot->loaded());
        EXPECT_EQ(map->currentSlot->geometry.width, 480);
        EXPECT_TRUE(map->mapLoaded);
        EXPECT_TRUE(map->geoView);
        EXPECT_TRUE(map->online);
        EXPECT_EQ(map->mapName, u"city.jpg");
        EXPECT_EQ(map->getText(ids::MapNameLabel), u"city.jpg");
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        EXPECT_EQ(key.readString(u"MapName"), u"city.jpg");
    }
}

TEST_F(MapTest, StoredMapThatCannotBeShownAtStartUpIsReportedAndStaysStored) {
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"IsMapLoaded", 1);
        key.writeString(u"MapPath", Wide(dir.path().string() + "/card/"));
        key.writeString(u"MapName", u"chart.jpg");
    }
    map->loadMapSettings();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, u"Unable to show the map image\n" +
                                           Wide(dir.path().string() + "/card/chart.jpg") +
                                           u"\nfile not found");
    EXPECT_FALSE(map->currentSlot->loaded());
    EXPECT_FALSE(map->mapLoaded);
    EXPECT_FALSE(map->online);
    EXPECT_EQ(StoredNumber(u"IsMapLoaded"), 1u);

    // The card back in its place: the next start shows the map.
    std::filesystem::create_directory(dir.file("card"));
    image("card/chart.jpg", 100, 100);
    prompts.clear();
    auto again = std::make_unique<MapScreen>();
    again->create();
    again->loadMapSettings();
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_TRUE(again->currentSlot->loaded());
    EXPECT_TRUE(again->mapLoaded);
}

// A map choice that cannot be stored is said, as every other screen says it: a settings file
// that may not grow (a full card; the file-size limit holds for root too) keeps the former
// choice, so the next start would show another map without a word.
TEST_F(MapTest, AMapChoiceThatCannotBeStoredIsSaid) {
    image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(dir.file("city.jpg"));
    ASSERT_EQ(StoredNumber(u"IsMapLoaded"), 1u);
    prompts.clear();
    const std::string settings = dir.file("settings.ini");
    const uintmax_t size = std::filesystem::file_size(settings);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    full.rlim_cur = size - 1;  // "IsMapLoaded=0" is as long as "=1": any rewrite fails
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const bool chosen = ChooseMenuItem(*map, cmd::MapClose);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(map->mapLoaded) << "closed for this run all the same";
    EXPECT_EQ(prompts.boxes(), (std::vector<BoxRecord>{{u"can't set preferences! ", u"Error",
                                                        platform::BoxStyle::OkForeground}}));
    EXPECT_EQ(StoredNumber(u"IsMapLoaded"), 1u);
}

TEST_F(MapTest, CloseEmptiesBothSlotsAndOnlyAFrameLeftKeepsTheGeographicView) {
    image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(dir.file("city.jpg"));
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapClose));
    EXPECT_FALSE(map->currentSlot->loaded());
    EXPECT_FALSE(map->mapLoaded);
    EXPECT_FALSE(map->geoView);
    EXPECT_EQ(map->getText(ids::MapNameLabel), u"");
    EXPECT_EQ(StoredNumber(u"IsMapLoaded"), 0u);
    // Still "ONLINE", but without a frame: orange.
    EXPECT_EQ(PixelOf(*map, ids::OnlineButton, 1, 1), QColor(253, 148, 39));
}

// A settings file that may be read but not replaced (its folder read-only): Load and Close
// each say so, as the other screens do, and the map still shows what was chosen.
TEST_F(MapTest, SettingsThatCannotBeWrittenAreReportedAndTheMapStillActs) {
    image("city.jpg", 480, 480);
    file("city.cal", Degree);
    const std::string folder = dir.file("config");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    platform::RegistryKey::setSettingsFile(folder + "/settings.ini");
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        ASSERT_TRUE(key.writeNumber(u"IsMapLoaded", 0));
    }
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    bool bound = false, loaded = false, closed = false;
    {
        const test::PermissionsBind bind;  // the folder's mode binds the superuser too
        bound = bind.bound(dir.path().string());
        if (bound) {
            loadMap(dir.file("city.jpg"));
            loaded = map->currentSlot->loaded() && map->mapLoaded;
            closed = ChooseMenuItem(*map, cmd::MapClose) && !map->currentSlot->loaded() &&
                     !map->mapLoaded;
        }
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);  // so that the folder is removed again
    if (!bound)
        GTEST_SKIP() << "permission bits do not bind this thread here";
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(closed);
    const BoxRecord failed{u"can't set preferences! ", u"Error", platform::BoxStyle::OkForeground};
    EXPECT_EQ(prompts.boxes(), (std::vector<BoxRecord>{failed, failed})) << "Load, then Close";
    EXPECT_EQ(StoredNumber(u"IsMapLoaded"), 0u) << "the file as it was";
}

TEST_F(MapTest, StartUpRestoresTheLastMapAndReadsMapConnect) {
    image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(dir.file("city.jpg"));
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"MapConnect", 1);
    }
    auto again = std::make_unique<MapScreen>();
    again->create();
    again->loadMapSettings();
    EXPECT_TRUE(again->mapConnect);
    EXPECT_TRUE(again->mapLoaded);
    EXPECT_TRUE(again->online);
    EXPECT_EQ(again->getText(ids::MapNameLabel), u"city.jpg");
    EXPECT_DOUBLE_EQ(again->view.viewTop, 40);
    again->saveMapSettings();
    EXPECT_EQ(StoredNumber(u"MapConnect"), 1u);  // never written, still what the user set
    again.reset();
}

TEST_F(MapTest, RunDefaultMapIsShownWhenNoneIsStoredAndNothingIsStored) {
    image("demo.jpg", 240, 240);
    file("demo.cal", Degree);
    MapScreen::setRunDefaultMap(Wide(dir.file("demo.jpg")));
    map->loadMapSettings();
    EXPECT_TRUE(map->currentSlot->loaded());
    EXPECT_TRUE(map->online);
    EXPECT_EQ(StoredNumber(u"IsMapLoaded"), std::nullopt);

    // A stored map wins over the run's.
    image("mine.jpg", 100, 100);
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"IsMapLoaded", 1);
        key.writeString(u"MapPath", Wide(dir.path().string() + "/"));
        key.writeString(u"MapName", u"mine.jpg");
    }
    auto again = std::make_unique<MapScreen>();
    again->create();
    again->loadMapSettings();
    EXPECT_EQ(again->mapName, u"mine.jpg");
    EXPECT_FALSE(again->online);
}

TEST_F(MapTest, ReturnPopsTheStackAndTheOkKeySwapsWithTheHsiWithoutIt) {
    platform::Dialog& previous = *hsi;
    OpenScreen(previous, *map);
    ASSERT_EQ(screenStack.count(), 1);
    showMap();
    EXPECT_EQ(map->rect().y, 0);  // moved to the top by its paint
    EXPECT_FALSE(platform::IsTaskBarShown());
    PressOk(*map);
    EXPECT_FALSE(map->isVisible());
    EXPECT_TRUE(hsi->isVisible());
    EXPECT_EQ(screenStack.count(), 1);
    map->show();
    ASSERT_TRUE(PressToolButton(*map, cmd::Return));
    EXPECT_EQ(screenStack.count(), 0);
    EXPECT_FALSE(map->isVisible());
    EXPECT_TRUE(platform::IsTaskBarShown());
}

// Two maps one above the other, each 240 x 240 over one degree: the south map names the
// north one at its top edge.
class AdjoiningTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        image("south.jpg", 240, 240, QColor(255, 255, 255));
        image("north.jpg", 240, 240, QColor(0, 160, 0));
        file("south.cal", CalibrationLines("south.jpg", 10, 11, 50, 49, "north.jpg"));
    }
    void connect(bool on) {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"MapConnect", on ? 1 : 0);
        key.close();
        map->loadMapSettings();
    }
    // Loads the south map and drags the view 20 px north, so that it no longer fills the
    // area.
    void start(bool connected) {
        connect(connected);
        loadMap(dir.file("south.jpg"));
        showMap();
        map::DragView(map->view, 0, 20);
        map->placeSlot(map->currentSlot);
    }
};

TEST_F(AdjoiningTest, NeighbourNearTheTopIsDrawnBesideThenTakesOverWhenCrossed) {
    file("north.cal", CalibrationLines("north.jpg", 10, 11, 51, 50));
    start(true);
    fix(40.2, -10.5);  // 48 px inside the top edge, 120 from the left
    ASSERT_TRUE(map->secondarySlot->loaded());
    EXPECT_EQ(map->secondarySlot->geometry.name, u"north.jpg");
    EXPECT_EQ(map->getText(ids::MapNameLabel), u"south.jpg");
    EXPECT_TRUE(IsGreen(areaPixel(5, 5)));  // the north map above
    EXPECT_FALSE(IsGreen(areaPixel(5, 30)));

    fix(39.9, -10.5);  // beyond the edge: re-centred, then swapped
    EXPECT_EQ(map->currentSlot->geometry.name, u"north.jpg");
    EXPECT_EQ(map->mapName, u"north.jpg");
    EXPECT_EQ(map->getText(ids::MapNameLabel), u"north.jpg");
    EXPECT_DOUBLE_EQ(map->mapScaleY, map->currentSlot->geometry.degPerPixelY);
    EXPECT_TRUE(IsGreen(areaPixel(120, 100)));
}

// The north map's own calibration names it "North sheet": after crossing, calibrating writes
// beside north.jpg, stores north.jpg as the map, and the next start shows it.
TEST_F(AdjoiningTest, CalibrationAfterCrossingFollowsTheImagesFileNotItsDisplayName) {
    file("north.cal", CalibrationLines("North sheet", 10, 11, 51, 50));
    start(true);
    fix(40.2, -10.5);
    fix(39.9, -10.5);  // crossed
    ASSERT_EQ(map->currentSlot->geometry.name, u"North sheet");
    EXPECT_EQ(map->getText(ids::MapNameLabel), u"North sheet");
    EXPECT_EQ(map->mapName, u"north.jpg");
    EXPECT_EQ(map->currentSlot->file, Wide(dir.file("north.jpg")));

    // Calibrate the north map anew: 240 x 240 pixels, one degree (51 N 10 E to 50 N 11 E).
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapCalibrate));
    map::SlotGeometry& g = map->currentSlot->geometry;
    auto take = [&](int button, int column, int row, const std::u16string& lat,
                    const std::u16string& lon) {
        g.srcRect = {0, 0, 240, 240};
        g.dstRect = {120 - column, 120 - row, 240, 240};
        map->setText(ids::LatitudeEdit, lat);
        map->setText(ids::LongitudeEdit, lon);
        ASSERT_TRUE(Press(*map, button));
    };
    take(ids::TopLeftButton, 0, 0, u"51", u"10");
    take(ids::BottomRightButton, 120, 120, u"50.5", u"10.5");
    ASSERT_TRUE(Press(*map, ids::CalibrateButton));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("North sheet.cal")));
    EXPECT_EQ(test::ReadWholeFile(dir.file("north.cal")),
              "$GPMAP,north.jpg*\r\n$GPML,10.00000*\r\n$GPMR,11.00000*\r\n"
              "$GPMT,51.00000*\r\n$GPMB,50.00000*\r\n");
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        EXPECT_EQ(key.readString(u"MapName"), u"north.jpg");
        EXPECT_EQ(key.readString(u"MapPath"), Wide(dir.path().string() + "/"));
    }
    auto again = std::make_unique<MapScreen>();
    again->create();
    again->loadMapSettings();
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_TRUE(again->currentSlot->loaded());
    EXPECT_TRUE(again->online);
    EXPECT_NEAR(again->currentSlot->geometry.top, 39.0, 1e-9);
}

TEST_F(AdjoiningTest, WithoutMapConnectNoNeighbourIsLoaded) {
    file("north.cal", CalibrationLines("north.jpg", 10, 11, 51, 50));
    start(false);
    fix(40.2, -10.5);
    EXPECT_FALSE(map->secondarySlot->loaded());
    EXPECT_EQ(map->adjoiningSlot(120, 68), nullptr);
}

TEST_F(AdjoiningTest, NeighbourWithoutMapNameIsReadAgainAtEverySentence) {
    file("north.cal", CalibrationLines("", 10, 11, 51, 50));
    start(true);
    fix(40.2, -10.5);
    ASSERT_TRUE(map->secondarySlot->loaded());
    std::filesystem::remove(dir.file("north.jpg"));
    fix(40.21, -10.5);  // read again, and now gone
    EXPECT_FALSE(map->secondarySlot->loaded());
}

TEST_F(AdjoiningTest, NamedNeighbourIsLoadedOnce) {
    file("north.cal", CalibrationLines("north.jpg", 10, 11, 51, 50));
    start(true);
    fix(40.2, -10.5);
    std::filesystem::remove(dir.file("north.jpg"));
    fix(40.21, -10.5);
    EXPECT_TRUE(map->secondarySlot->loaded());
}

TEST_F(AdjoiningTest, NeighbourOutsideTheMapsFolderIsRefused) {
    std::filesystem::create_directory(dir.file("sub"));
    image("sub/north.jpg", 240, 240);
    file("south.cal", CalibrationLines("south.jpg", 10, 11, 50, 49, "sub/north.jpg"));
    start(true);
    fix(40.2, -10.5);
    EXPECT_FALSE(map->secondarySlot->loaded());
}

}  // namespace
}  // namespace marvenna::testing

namespace marvenna::testing {
namespace {

// The bundled demo chart holds the whole demo flight: at every GGA of the trace the marker
// is drawn inside the area, at the point the chart's calibration puts it.
TEST_F(MapTest, DemoChartShowsTheMarkerThroughTheWholeDemoFlight) {
    const std::string folder = MARVENNA_DEMO_SOURCE_DIR;
    MapScreen::setRunDefaultMap(Wide(folder + "/erlenried.jpeg"));
    map->loadMapSettings();
    ASSERT_TRUE(map->online);
    showMap();
    LineFile trace;
    ASSERT_TRUE(trace.open(folder + "/demo-flight.nmea"));
    char line[256];
    int fixes = 0;
    while (ReadLine(trace, line, sizeof line)) {
        const SentenceCode code = ParseSentence(line);
        if (code != SentenceCode::Gga)
            continue;
        map->update(code);
        const map::PixelPoint p = map::GeoToArea(map->view, navState.fixColat, navState.fixWest);
        ASSERT_TRUE(p.x >= 0 && p.x < 240 && p.y >= 0 && p.y < 240) << fixes;
        EXPECT_GE(navState.fixWest, -10.545);
        EXPECT_LE(navState.fixWest, -10.405);
        EXPECT_GE(navState.fixColat, 90 - 48.340);
        EXPECT_LE(navState.fixColat, 90 - 48.290);
        // The rim of the marker's tip (orange pen of 3) around the fix.
        EXPECT_EQ(areaPixel(p.x, p.y), QColor(253, 148, 39)) << fixes;
        ++fixes;
    }
    EXPECT_GT(fixes, 500);
}

// The two demo charts name each other: with MapConnect on, the north chart joins above.
TEST_F(MapTest, DemoChartsChainToTheNorth) {
    const std::string folder = MARVENNA_DEMO_SOURCE_DIR;
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"MapConnect", 1);
    }
    MapScreen::setRunDefaultMap(Wide(folder + "/erlenried.jpeg"));
    map->loadMapSettings();
    map::DragView(map->view, 0, 60);
    ASSERT_TRUE(map->placeSlot(map->currentSlot));
    MapSlot* joined = map->adjoiningSlot(120, 70);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->geometry.name, u"erlenried-north.jpeg");
    EXPECT_NEAR(joined->geometry.bottom, map->currentSlot->geometry.top, 1e-9);
    EXPECT_EQ(joined->geometry.edge(map::Edge::Bottom).neighbourName, u"erlenried.jpeg");
}

}  // namespace
}  // namespace marvenna::testing
