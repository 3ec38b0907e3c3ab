// Working the map with the pen and the controls: the modes and the mode button, dragging,
// the zoom band, Dist with its marks and the distance, the coordinate readout in "LOCAL",
// the interactive calibration with its file, and the track overlay's loading and closing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "map/ProfilePicture.h"
#include "map/TargetDisplay.h"
#include "platform/widgets/DeviceWindow.h"
#include "resources/Commands.h"
#include "screenbase/ShownPositions.h"
#include "tests/map/MapFixture.h"
#include "tests/support/PermissionsBind.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::mapscreen;
namespace cmd = resources::commands;

// Works the real map dialog with pen strokes, taps, buttons and menu commands, then checks its
// state, its pixels and the files it writes. A calibrated image or a track supplies the geographic
// frame, and the pointer mode decides what the pen does within it. Dist marks travel through the
// shared navState, and messages are collected by the scripted prompts. This calibration spans one
// degree each way, so on the 240-pixel area a screen pixel is 1/240 degree; window rows are area
// rows plus 54.
const std::string Degree = CalibrationLines("city.jpg", 10, 11, 50, 49);

class InteractionTest : public MapTest {
  protected:
    // The calibration file has to be on disk under the image's base name before the image is
    // loaded, because loading the image is what picks it up. Without it there would be no
    // geographic frame, and the tests that use the view would have nothing to measure.
    void loadCity() {
        image("city.jpg", 480, 480);
        file("city.cal", Degree);
        loadMap(dir.file("city.jpg"));
        showMap();
    }
};

TEST_F(InteractionTest, ModesSetTheModeButtonWhichSwapsOnlyDragAndZoom) {
    showMap();
    EXPECT_EQ(map->getText(ids::ModeButton), u"Drag");
    ASSERT_TRUE(Press(*map, ids::ModeButton));
    EXPECT_EQ(map->getText(ids::ModeButton), u"Zoom");
    ASSERT_TRUE(Press(*map, ids::ModeButton));
    EXPECT_EQ(map->getText(ids::ModeButton), u"Drag");
    ASSERT_TRUE(PressToolButton(*map, cmd::DistMode));
    EXPECT_EQ(map->getText(ids::ModeButton), u"Dist");
    // In Dist the button is no way out: the press leaves the mode as it is, and only a tool button
    // changes it. Code that toggles here without checking for Dist would lose the measurement.
    ASSERT_TRUE(Press(*map, ids::ModeButton));
    EXPECT_EQ(map->pointer.mode, map::PointerMode::Dist);
    ASSERT_TRUE(PressToolButton(*map, cmd::ZoomMode));
    EXPECT_EQ(map->pointer.mode, map::PointerMode::Zoom);
}

TEST_F(InteractionTest, DragMovesTheMapWithThePen) {
    loadCity();
    const map::MapView before = map->view;
    PressAt(*map, 100, 150);
    MoveTo(*map, 110, 170);
    ReleaseAt(*map, 110, 170);
    // Longitude counts westward, so moving the picture 10 pixels right brings ground further west
    // to the left edge and viewLeft grows. Moving it 20 pixels down brings in ground further
    // north, which is a smaller colatitude, so viewTop shrinks.
    EXPECT_NEAR(map->view.viewLeft, before.viewLeft + 10 * before.degPerScreenX, 1e-12);
    EXPECT_NEAR(map->view.viewTop, before.viewTop - 20 * before.degPerScreenY, 1e-12);
    EXPECT_NEAR(map->currentSlot->geometry.dstRect.x, 10, 1);  // truncated
    // The ground shows where the map moved away.
    EXPECT_EQ(areaPixel(5, 100), QColor(200, 192, 192));
}

TEST_F(InteractionTest, ZoomBandZoomsInAndATooNarrowOneDoesNothing) {
    loadCity();
    ASSERT_TRUE(PressToolButton(*map, cmd::ZoomMode));
    const map::MapView before = map->view;
    // This band is 9 pixels wide and 200 high, so the narrow side alone is enough to refuse it.
    // The next one, 10 by 10, is just wide enough.
    PressAt(*map, 50, 100);
    MoveTo(*map, 59, 300);
    ReleaseAt(*map, 59, 300);
    EXPECT_EQ(map->view, before);

    // The colour is taken before the pen goes down, as the inverted band can only be judged
    // against what was there. Row 114 is the band's upper edge; row 119 lies within it.
    const QColor corner = PixelOf(*map, platform::BackgroundId, 65, 114);
    PressAt(*map, 60, 114);
    MoveTo(*map, 70, 124);  // the band is on the window meanwhile, inverted
    const QColor band = PixelOf(*map, platform::BackgroundId, 65, 114);
    EXPECT_EQ(band.red(), 255 - corner.red());
    EXPECT_EQ(band.blue(), 255 - corner.blue());
    EXPECT_EQ(PixelOf(*map, platform::BackgroundId, 65, 119), corner);  // inside: untouched
    ReleaseAt(*map, 70, 124);
    // Window row 114 is area row 60, so the new top lies 60 old pixels below the former one. Ten
    // pixels now fill 240, which makes a pixel 10/240 of its former size in degrees.
    EXPECT_NEAR(map->view.viewTop, before.viewTop + 60 * before.degPerScreenY, 1e-12);
    EXPECT_NEAR(map->view.degPerScreenY, before.degPerScreenY * 10 / 240, 1e-15);
    EXPECT_NEAR(map->view.degPerScreenX / map->view.degPerScreenY, 1.0, 1e-9);
}

TEST_F(InteractionTest, DistMarksTwoPointsAndShowsTheirDistanceAsTheTarget) {
    loadCity();
    ASSERT_TRUE(PressToolButton(*map, cmd::DistMode));
    // The taps are area points (60, 60) and (180, 180), half a degree apart each way; their
    // midpoint is window point (120, 174), where the line is checked.
    Tap(*map, 60, 114);
    EXPECT_EQ(PixelOf(*map, platform::BackgroundId, 60, 114), QColor(255, 0, 0));
    Tap(*map, 180, 234);
    EXPECT_EQ(PixelOf(*map, platform::BackgroundId, 120, 174), QColor(255, 0, 0));  // the line
    const map::GeoPoint first = map::WindowToGeo(map->view, {60, 114});
    const map::GeoPoint second = map::WindowToGeo(map->view, {180, 234});
    EXPECT_DOUBLE_EQ(navState.targetColat, second.colat);
    EXPECT_DOUBLE_EQ(navState.targetWest, second.west);
    // Half a degree of latitude is about 55.6 km on its own, so any correct distance in metres
    // exceeds this bound.
    EXPECT_GT(navState.targetDistance, 50000);
    EXPECT_EQ(map->getText(ids::ModeButton),
              FromWindows1252(map::DistanceText(navState.targetDistance)));
    // The first mark is stored in the fix itself, so the real position is overwritten until a
    // sentence brings it back.
    EXPECT_DOUBLE_EQ(navState.fixColat, first.colat);

    // The next GGA gives the position back; the target stays.
    ParseSentence("$GPGGA,120000,4930.000,N,01030.000,E,1,07,1.0,400.0,M,47.0,M,,*47\r\n");
    // 4930.000 N is 49 degrees 30 minutes, hence a colatitude of 90 - 49.5 = 40.5.
    EXPECT_DOUBLE_EQ(navState.fixColat, 40.5);
    EXPECT_DOUBLE_EQ(navState.targetColat, second.colat);

    // The mode button leaves Dist and its text alone.
    const std::u16string text = map->getText(ids::ModeButton);
    ASSERT_TRUE(Press(*map, ids::ModeButton));
    EXPECT_EQ(map->getText(ids::ModeButton), text);
}

// Whoever shows the target hears of the measured point once it is the target.
struct RecordedTargets final : map::TargetDisplay {
    void showTarget(const std::u16string& title) override {
        shown.push_back({title, navState.targetColat, navState.targetWest});
    }
    struct Shown {
        std::u16string title;
        double colat, west;
    };
    std::vector<Shown> shown;
};

TEST_F(InteractionTest, DistTellsTheTargetDisplayOfTheMeasuredPoint) {
    RecordedTargets targets;
    map->setTargetDisplay(&targets);
    loadCity();
    ASSERT_TRUE(PressToolButton(*map, cmd::DistMode));
    Tap(*map, 60, 114);
    EXPECT_TRUE(targets.shown.empty()) << "the first point is no target";
    Tap(*map, 180, 234);
    const map::GeoPoint second = map::WindowToGeo(map->view, {180, 234});
    ASSERT_EQ(targets.shown.size(), 1u);
    EXPECT_EQ(targets.shown[0].title, u"Dist");
    EXPECT_DOUBLE_EQ(targets.shown[0].colat, second.colat);
    EXPECT_DOUBLE_EQ(targets.shown[0].west, second.west);
    map->setTargetDisplay(nullptr);
}

TEST_F(InteractionTest, DistWithoutAGeographicFrameTakesNoPoint) {
    RecordedTargets targets;
    map->setTargetDisplay(&targets);
    showMap();
    ASSERT_TRUE(PressToolButton(*map, cmd::DistMode));
    Tap(*map, 60, 114);
    Tap(*map, 180, 234);
    EXPECT_EQ(map->pointer.distClicks, 0);
    EXPECT_TRUE(targets.shown.empty());
    map->setTargetDisplay(nullptr);
}

TEST_F(InteractionTest, TapInLocalReadsOutTheTappedPoint) {
    loadCity();
    ASSERT_TRUE(Press(*map, ids::OnlineButton));  // LOCAL
    Tap(*map, 120, 174);                          // area (120, 120): 49.5 N, 10.5 E
    EXPECT_EQ(map->getText(ids::LatitudeEdit), u"49\u00B0 30' 0\" N");
    EXPECT_EQ(map->getText(ids::LongitudeEdit), u"10\u00B0 30' 0\" E");
}

// Calibration of a 400 x 300 image: the top-left point at image pixel (100, 50), 50 N 10 E,
// the bottom-right one at (300, 250), 49 N 12 E.
class CalibrationTest : public MapTest {
  protected:
    // No plan.cal exists at this point, so the image comes up without a calibration. It must be
    // loaded before the calibrate command, since the points are taken from the current slot.
    void SetUp() override {
        MapTest::SetUp();
        loadMap(image("plan.jpg", 400, 300));
        showMap();
        ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapCalibrate));
    }
    // Puts image pixel (column, row) under the centre, as dragging would.
    void centreOn(int column, int row) {
        // The drawn rectangle is shifted until the wanted pixel lies at area point (120, 120). For
        // (100, 50) the offsets are 120 - 60 = 60 and 120 - 40 = 80, and the way back gives 60 *
        // 400 / 240 = 100 and 40 * 300 / 240 = 50. Both directions use integers, so a column or
        // row that does not divide evenly may come back one lower or higher.
        map->currentSlot->geometry.srcRect = {0, 0, 400, 300};
        map->currentSlot->geometry.dstRect = {120 - column * 240 / 400, 120 - row * 240 / 300, 240,
                                              240};
    }
    // The fields must be filled before the press, because the press is what reads them together
    // with the pixel under the centre. Plain numbers stand for degrees north and east.
    void take(int button, const std::u16string& lat, const std::u16string& lon) {
        map->setText(ids::LatitudeEdit, lat);
        map->setText(ids::LongitudeEdit, lon);
        ASSERT_TRUE(Press(*map, button));
    }
};

TEST_F(CalibrationTest, TwoPointsAndOkWriteTheFiveLines) {
    EXPECT_TRUE(map->isMenuItemChecked(cmd::MapCalibrate));
    EXPECT_TRUE(map->isControlShown(ids::TopLeftButton));
    centreOn(100, 50);
    take(ids::TopLeftButton, u"50", u"10");
    EXPECT_TRUE(map->topLeft.set);
    EXPECT_EQ(map->topLeft.column, 100);
    EXPECT_EQ(map->topLeft.row, 50);
    EXPECT_EQ(map->getText(ids::LatitudeEdit), u"50\u00B0 0' 0\" N");
    EXPECT_EQ(PixelOf(*map, ids::TopLeftButton, 1, 1), QColor(0, 255, 0));
    centreOn(300, 250);
    take(ids::BottomRightButton, u"49", u"12");
    ASSERT_TRUE(Press(*map, ids::CalibrateButton));

    EXPECT_EQ(test::ReadWholeFile(dir.file("plan.cal")),
              "$GPMAP,plan.jpg*\r\n$GPML,9.00000*\r\n$GPMR,13.00000*\r\n"
              "$GPMT,50.25000*\r\n$GPMB,48.75000*\r\n");
    // A successful OK ends the mode as a whole: the frame is in use at once, the controls are
    // hidden and the points are cleared, so a later calibration cannot start from old ones.
    EXPECT_TRUE(map->geoView);
    EXPECT_FALSE(map->calibrating);
    EXPECT_FALSE(map->isMenuItemChecked(cmd::MapCalibrate));
    EXPECT_FALSE(map->isControlShown(ids::CalibrateButton));
    EXPECT_FALSE(map->topLeft.set);
    EXPECT_DOUBLE_EQ(map->view.viewLeft, -9.0);
    EXPECT_TRUE(prompts.boxes().empty());

    // Loaded again, the file gives the same calibration.
    loadMap(dir.file("plan.jpg"));
    EXPECT_TRUE(map->online);
    EXPECT_NEAR(map->currentSlot->geometry.right, -13.0, 1e-9);
}

// In a grid format of the display setup T L and B R read the two fields as one reference
// (positions from GeoConvert: "GeoConvert -g" of 32n 571666 5539110 is 50.0000017 N 9.9999938 E,
// 33UTQ8058631792 reads to the centre of its metre square near 49 N 12 E), show it again in the
// format and mark both fields when it does not read, taking no point and changing nothing.
TEST_F(CalibrationTest, ReferencePointsAreTypedInTheChosenFormat) {
    struct FormatScope {
        FormatScope(CoordinateFormat f) { shownCoordinateFormat = f; }
        ~FormatScope() { shownCoordinateFormat = CoordinateFormat::Dms; }
    };
    {
        FormatScope utm(CoordinateFormat::Utm);
        centreOn(100, 50);
        take(ids::TopLeftButton, u"5539110mN", u"32u 571666");
        EXPECT_TRUE(map->topLeft.set);
        EXPECT_NEAR(90.0 - map->topLeft.colat, 50.0000017, 1e-6);
        EXPECT_NEAR(-map->topLeft.west, 9.9999938, 1e-6);
        EXPECT_EQ(map->getText(ids::LatitudeEdit), u"5539110mN");
        EXPECT_EQ(map->getText(ids::LongitudeEdit), u"32U 571666mE");
        EXPECT_FALSE(map->latTextError);
        EXPECT_FALSE(map->lonTextError);
    }
    FormatScope mgrs(CoordinateFormat::Mgrs);
    const double colat = navState.posColat, west = navState.posWest;
    centreOn(300, 250);
    take(ids::BottomRightButton, u"31792", u"33U TQ 8058");  // a digit short
    EXPECT_FALSE(map->bottomRight.set);
    EXPECT_TRUE(map->latTextError);
    EXPECT_TRUE(map->lonTextError);
    EXPECT_EQ(navState.posColat, colat);
    EXPECT_EQ(navState.posWest, west);
    EXPECT_EQ(map->getText(ids::LongitudeEdit), u"33U TQ 8058");
    take(ids::BottomRightButton, u"31792", u"33U TQ 80586");
    EXPECT_TRUE(map->bottomRight.set);
    EXPECT_FALSE(map->latTextError);
    EXPECT_NEAR(90.0 - map->bottomRight.colat, 49.0, 2e-5);
    EXPECT_NEAR(-map->bottomRight.west, 12.0, 2e-5);
    ASSERT_TRUE(Press(*map, ids::CalibrateButton));
    EXPECT_TRUE(map->geoView);
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(CalibrationTest, OkIsConfirmedInTheTaskBarForAFewSecondsOverTheFullScreenMap) {
    EXPECT_FALSE(TaskBarVisible()) << "the map is full screen";
    centreOn(100, 50);
    take(ids::TopLeftButton, u"50", u"10");
    centreOn(300, 250);
    take(ids::BottomRightButton, u"49", u"12");
    ASSERT_TRUE(Press(*map, ids::CalibrateButton));
    EXPECT_EQ(TaskBarText(), u"Saved plan.cal");
    EXPECT_TRUE(TaskBarVisible());
    clock.advance(platform::DeviceWindow::NoticeMs - 1);
    EXPECT_EQ(TaskBarText(), u"Saved plan.cal");
    clock.advance(1);
    EXPECT_NE(TaskBarText(), u"Saved plan.cal");
    EXPECT_FALSE(TaskBarVisible());
}

// Calibration by three or more points: each added with its typed position and the pixel under
// the cross, fitted in the chosen projection, a point dropped from the residuals' list, the
// fit saved as plan.map beside the image and the image shown through it.
TEST_F(CalibrationTest, ThreeOrMorePointsAreFittedAndSavedAsAMapFile) {
    struct Tie {
        int column, row;
        const char16_t* lat;
        const char16_t* lon;
    };
    const Tie ties[] = {{100, 50, u"50", u"10"},
                        {300, 50, u"50", u"12"},
                        {100, 250, u"49", u"10"},
                        {300, 250, u"49", u"12"}};
    for (const Tie& t : ties) {
        centreOn(t.column, t.row);
        map->setText(ids::LatitudeEdit, t.lat);
        map->setText(ids::LongitudeEdit, t.lon);
        ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapAddPoint));
    }
    ASSERT_EQ(prompts.boxes().size(), 4u);
    EXPECT_EQ(prompts.boxes()[3].text, u"point 4 at pixel 300, 250");
    prompts.chooseItemAt(0);  // latitude/longitude
    prompts.chooseItemAt(4);  // drop point 4
    prompts.chooseItemAt(0);  // save
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapFitPoints));
    ASSERT_EQ(prompts.lists().size(), 3u);
    EXPECT_EQ(prompts.lists()[0].first, u"Fit in");
    EXPECT_EQ(prompts.lists()[1].first, u"Residuals");
    ASSERT_EQ(prompts.lists()[1].second.size(), 5u);
    EXPECT_EQ(prompts.lists()[1].second[0], u"Save plan.map");
    EXPECT_EQ(prompts.lists()[1].second[4], u"drop point 4: 0.0 m off");
    EXPECT_EQ(prompts.lists()[2].second.size(), 4u);  // three points left
    EXPECT_EQ(test::ReadWholeFile(dir.file("plan.map")).rfind("OziExplorer Map Data File", 0),
              0u);
    EXPECT_FALSE(map->calibrating);
    EXPECT_TRUE(map->geoView);
    EXPECT_TRUE(map->online);
    EXPECT_EQ(TaskBarText(), u"Saved plan.map");
}

TEST_F(CalibrationTest, PointsThatCannotBeFittedSaySoAndOutsideCalibrationNothingIsAdded) {
    for (const int column : {100, 200, 300}) {  // one row of the image: on one line
        centreOn(column, 50);
        map->setText(ids::LatitudeEdit, u"50");
        map->setText(ids::LongitudeEdit, column == 100 ? u"10" : column == 200 ? u"11" : u"12");
        ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapAddPoint));
    }
    prompts.clear();
    prompts.chooseItemAt(0);
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapFitPoints));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, u"the points lie on one line in the image");
    EXPECT_FALSE(std::filesystem::exists(dir.file("plan.map")));

    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapCalibrate));  // calibration off
    prompts.clear();
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapAddPoint));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, u"Map > Calibrate first, with an image loaded");
}

// The five lines of the worked example, as the writer makes them for plan.jpg.
const std::string PlanLines =
    "$GPMAP,plan.jpg*\r\n$GPML,9.00000*\r\n$GPMR,13.00000*\r\n"
    "$GPMT,50.25000*\r\n$GPMB,48.75000*\r\n";

// Calibration where the image's folder takes no file: the box says which file and why and
// offers the user's own folder, whose copy is read back for that image only.
class CalibrationElsewhereTest : public CalibrationTest {
  protected:
    // The two points of the worked example and OK.
    void calibrate() {
        centreOn(100, 50);
        take(ids::TopLeftButton, u"50", u"10");
        centreOn(300, 250);
        take(ids::BottomRightButton, u"49", u"12");
        ASSERT_TRUE(Press(*map, ids::CalibrateButton));
    }
    // The files in the user's calibration folder.
    std::vector<std::string> userFiles() const {
        std::vector<std::string> files;
        std::error_code none;
        for (const auto& e : std::filesystem::directory_iterator(userCalibrations(), none))
            files.push_back(e.path().string());
        return files;
    }
    std::u16string offer(const std::string& calibration, const std::string& reason) const {
        return u"can't write file! " + Wide(calibration) + u"\n" + Wide(reason) +
               u"\n\nSave the calibration for this image in " + Wide(userCalibrations()) + u"?";
    }
};

// A folder stands where the calibration file should go: refused as root too.
// The task bar names the file that was written: the user's copy when the offer was taken,
// nothing when it was refused.
TEST_F(CalibrationElsewhereTest, TheTaskBarNamesTheUsersCopyAndNothingWhenRefused) {
    std::filesystem::create_directory(dir.file("plan.cal"));
    prompts.answerBox(platform::BoxAnswer::No);
    calibrate();
    EXPECT_NE(TaskBarText().rfind(u"Saved", 0), 0u);
    prompts.answerBox(platform::BoxAnswer::Yes);
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapCalibrate));
    calibrate();
    const std::vector<std::string> files = userFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(TaskBarText(), u"Saved " + Wide(std::filesystem::path(files[0]).filename().string()));
}

TEST_F(CalibrationElsewhereTest, AcceptedOfferKeepsTheCalibrationForThatImageOnly) {
    std::filesystem::create_directory(dir.file("plan.cal"));
    prompts.answerBox(platform::BoxAnswer::Yes);
    calibrate();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0], (BoxRecord{offer(dir.file("plan.cal"), "Is a directory"),
                                             u"Calibration", platform::BoxStyle::YesNoStop}));
    const std::vector<std::string> files = userFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = std::filesystem::path(files[0]).filename().string();
    EXPECT_TRUE(name.starts_with("plan.jpg-") && name.ends_with(".cal")) << name;
    EXPECT_EQ(test::ReadWholeFile(files[0]), PlanLines);
    EXPECT_TRUE(map->geoView);
    EXPECT_FALSE(map->calibrating);

    // Read back for this image, at the next load and at the next start.
    loadMap(dir.file("plan.jpg"));
    EXPECT_TRUE(map->online);
    EXPECT_NEAR(map->currentSlot->geometry.right, -13.0, 1e-9);
    auto again = std::make_unique<MapScreen>();
    again->create();
    again->loadMapSettings();
    EXPECT_TRUE(again->online);
    again.reset();

    // An image of the same name in another folder is not calibrated by it.
    std::filesystem::create_directory(dir.file("other"));
    loadMap(image("other/plan.jpg", 400, 300));
    EXPECT_FALSE(map->geoView);
    EXPECT_EQ(map->currentSlot->geometry.left, 400);  // its pixel calibration
}

TEST_F(CalibrationElsewhereTest, DeclinedOfferWritesNothingAndTheCalibrationLastsTheLoad) {
    std::filesystem::create_directory(dir.file("plan.cal"));
    prompts.answerBox(platform::BoxAnswer::No);
    calibrate();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_TRUE(userFiles().empty());
    EXPECT_FALSE(map->geoView);
    EXPECT_NEAR(map->currentSlot->geometry.right, -13.0, 1e-9);  // in use until loaded again
    loadMap(dir.file("plan.jpg"));
    EXPECT_FALSE(map->online);
}

TEST_F(CalibrationElsewhereTest, UserFolderThatCannotBeMadeIsReportedToo) {
    std::filesystem::create_directory(dir.file("plan.cal"));
    file("data", "a file where the data folder should be");
    prompts.answerBox(platform::BoxAnswer::Yes);
    calibrate();
    ASSERT_EQ(prompts.boxes().size(), 2u);
    EXPECT_EQ(prompts.boxes()[1].caption, u"Error");
    EXPECT_EQ(prompts.boxes()[1].text.find(u"can't write file! " + Wide(userCalibrations())), 0u)
        << ToUtf8(prompts.boxes()[1].text);
    EXPECT_NE(prompts.boxes()[1].text.find(u"Not a directory"), std::u16string::npos);
    EXPECT_FALSE(map->geoView);
}

// Once the folder takes the file again, the calibration goes beside the image and the user's
// copy, which would be read first, is removed.
TEST_F(CalibrationElsewhereTest, WriteBesideTheImageReplacesTheUsersCopy) {
    std::filesystem::create_directory(dir.file("plan.cal"));
    prompts.answerBox(platform::BoxAnswer::Yes);
    calibrate();
    ASSERT_EQ(userFiles().size(), 1u);
    std::filesystem::remove(dir.file("plan.cal"));
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapCalibrate));
    calibrate();
    EXPECT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(test::ReadWholeFile(dir.file("plan.cal")), PlanLines);
    EXPECT_TRUE(userFiles().empty());
}

// A folder that may only be read, as a card or an installed folder is.
TEST_F(CalibrationElsewhereTest, ReadOnlyFolderSaysWhyAndOffersTheUsersFolder) {
    std::filesystem::create_directory(dir.file("card"));
    loadMap(image("card/plan.jpg", 400, 300));
    ASSERT_EQ(chmod(dir.file("card").c_str(), 0555), 0);
    const test::PermissionsBind bind;
    if (!bind.bound(dir.path().string()))
        GTEST_SKIP() << "permission bits do not bind this process (capabilities cannot be dropped)";
    prompts.answerBox(platform::BoxAnswer::Yes);
    calibrate();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, offer(dir.file("card/plan.cal"), "Permission denied"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("card/plan.cal")));
    ASSERT_EQ(userFiles().size(), 1u);
    EXPECT_TRUE(map->geoView);
    loadMap(dir.file("card/plan.jpg"));
    EXPECT_TRUE(map->online);
}

// A file name of 255 bytes, all that the file system takes: its calibration file (as long)
// is written beside it.
TEST_F(CalibrationElsewhereTest, ImageWithTheLongestFileNameCalibrates) {
    const std::string stem(251, 'p');
    loadMap(image(stem + ".jpg", 400, 300));
    ASSERT_TRUE(map->currentSlot->loaded());
    ASSERT_TRUE(map->calibrating);
    calibrate();
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_TRUE(map->geoView);
    const std::string written = test::ReadWholeFile(dir.file(stem + ".cal"));
    EXPECT_EQ(written.substr(written.find("*\r\n")), PlanLines.substr(PlanLines.find("*\r\n")));
}

TEST_F(CalibrationTest, FixesWhileOnlineLeaveTheTypedCoordinatesAlone) {
    ASSERT_TRUE(Press(*map, ids::OnlineButton));
    ASSERT_TRUE(map->online);
    centreOn(100, 50);
    map->setText(ids::LatitudeEdit, u"50");
    map->setText(ids::LongitudeEdit, u"10");
    fix(45.0, -20.0);  // a GGA between typing and the button
    EXPECT_EQ(map->getText(ids::LatitudeEdit), u"50");
    EXPECT_EQ(map->getText(ids::LongitudeEdit), u"10");
    ASSERT_TRUE(Press(*map, ids::TopLeftButton));
    centreOn(300, 250);
    map->setText(ids::LatitudeEdit, u"49");
    map->setText(ids::LongitudeEdit, u"12");
    fix(45.0, -20.0);
    ASSERT_TRUE(Press(*map, ids::BottomRightButton));
    ASSERT_TRUE(Press(*map, ids::CalibrateButton));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(test::ReadWholeFile(dir.file("plan.cal")),
              "$GPMAP,plan.jpg*\r\n$GPML,9.00000*\r\n$GPMR,13.00000*\r\n"
              "$GPMT,50.25000*\r\n$GPMB,48.75000*\r\n");

    // Out of calibration mode the fix shows again.
    fix(45.0, -20.0);
    EXPECT_EQ(map->getText(ids::LatitudeEdit), u"45\u00B0 0' 0\" N");
}

TEST_F(CalibrationTest, PointsInTheWrongOrderAreRefusedAndMustBeTakenAgain) {
    centreOn(100, 50);
    take(ids::TopLeftButton, u"50", u"10");
    centreOn(300, 250);
    // 51 N is colatitude 39, less than the 40 of the top-left point, although the pixels are in
    // the right order. Both points are dropped, not just the second, while the mode stays on for
    // another try.
    take(ids::BottomRightButton, u"51", u"12");  // north of the top-left point
    ASSERT_TRUE(Press(*map, ids::CalibrateButton));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0], (BoxRecord{u"not matching calibration coordinates\nTop Left < "
                                             u"Bottom Right",
                                             u"ERROR", platform::BoxStyle::OkInformation}));
    EXPECT_FALSE(map->topLeft.set);
    EXPECT_FALSE(map->bottomRight.set);
    EXPECT_TRUE(map->calibrating);
    EXPECT_FALSE(std::filesystem::exists(dir.file("plan.cal")));
}

TEST_F(CalibrationTest, UnreadableFieldTurnsRedAndSetsNoPoint) {
    centreOn(100, 50);
    take(ids::TopLeftButton, u"north", u"10");
    EXPECT_TRUE(map->latTextError);
    EXPECT_FALSE(map->topLeft.set);
    const platform::PixelRect field = map->controlRect(ids::LatitudeEdit);
    EXPECT_EQ(PixelOf(*map, ids::LatitudeEdit, field.width - 4, field.height / 2),
              QColor(255, 0, 0));
    take(ids::TopLeftButton, u"50", u"10");
    // A readable value clears the error mark left by the earlier attempt, so the red field does
    // not outlast its cause.
    EXPECT_FALSE(map->latTextError);
    EXPECT_TRUE(map->topLeft.set);
    // One point only: OK does nothing.
    ASSERT_TRUE(Press(*map, ids::CalibrateButton));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_TRUE(map->calibrating);
}

TEST_F(CalibrationTest, DrawnRectangleWithoutSizeSetsNoPoint) {
    // The coordinates are valid here; the point is refused because a width of zero leaves no image
    // pixel to assign to the centre.
    map->currentSlot->geometry.dstRect = {0, 0, 0, 240};
    take(ids::TopLeftButton, u"50", u"10");
    EXPECT_FALSE(map->topLeft.set);
}

TEST_F(MapTest, TopLeftWithoutAnImageDoesNothing) {
    showMap();
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::MapCalibrate));
    // The text would turn the field red if it were read, so the missing error shows that the
    // button gives up before looking at the fields.
    map->setText(ids::LatitudeEdit, u"north");
    ASSERT_TRUE(Press(*map, ids::TopLeftButton));
    EXPECT_FALSE(map->latTextError);
}

std::string TrackBytes(int points) {
    std::string bytes;
    for (int i = 0; i < points; ++i) {
        // Each point lies 0.1 degree further south and 0.05 further east than the one before, so
        // no two coincide and the track has an extent in both directions.
        const auto r = EncodeTrackRecord({40.2 + i * 0.1, -10.2 - i * 0.05});
        bytes.append(r.data(), r.size());
    }
    return bytes;
}

TEST_F(MapTest, TrackFilesOfEverySizeLoadOrAreRefusedWithTheirMessage) {
    // Three records of 16 bytes make 48, so 47 bytes hold two whole ones and a rest that is
    // ignored. The 31 bytes further down hold just one, and a single point is refused as too
    // little data.
    const std::string two = TrackBytes(3).substr(0, 47);
    ASSERT_TRUE(map->loadTrack(Wide(file("a.trk", two)), u"a.trk"));
    EXPECT_EQ(map->trackCount(), 2);
    EXPECT_TRUE(map->geoView);
    EXPECT_TRUE(map->online);
    EXPECT_EQ(map->view, map->trackView());
    EXPECT_EQ(map->mapScaleX, 1.0);
    EXPECT_FALSE(platform::IsBusyCursor());

    // The generation tells a viewer that the points have changed. It has to move even when a load
    // is refused, because the former track is gone by then.
    const uint64_t generation = map->trackSource().trackGeneration();
    EXPECT_FALSE(map->loadTrack(Wide(file("b.trk", std::string(31, '\0'))), u"b.trk"));
    EXPECT_EQ(map->trackCount(), 0);  // the former track was closed
    EXPECT_NE(map->trackSource().trackGeneration(), generation);
    EXPECT_FALSE(map->loadTrack(Wide(dir.file("none.trk")), u"none.trk"));
    ASSERT_EQ(prompts.boxes().size(), 2u);
    EXPECT_EQ(prompts.boxes()[0], (BoxRecord{u"empty file or to few data", u"Error",
                                             platform::BoxStyle::OkForeground}));
    // The two failures differ in their caption as well: too little data is headed Error, a file
    // that cannot be opened is headed with its own name.
    EXPECT_EQ(prompts.boxes()[1], (BoxRecord{u"Unable to open the file", u"none.trk",
                                             platform::BoxStyle::OkForeground}));
}

TEST_F(MapTest, TrackOnReadOnlyMediaLoadsThroughTheTrackMenu) {
    std::filesystem::create_directory(dir.file("card"));
    const std::string path = file("card/flight.trk", TrackBytes(3));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.file("card").c_str(), 0555), 0);
    const test::PermissionsBind bind;
    if (!bind.bound(dir.path().string()))
        GTEST_SKIP() << "permission bits do not bind this process (capabilities cannot be dropped)";
    ASSERT_NE(faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS), 0);  // may only be read
    prompts.chooseFile(Wide(path));
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::TrackLoad));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(map->trackCount(), 3);
    EXPECT_TRUE(map->geoView);
    EXPECT_EQ(map->view, map->trackView());
}

TEST_F(MapTest, TrackPanelSeesTheTrackThroughTheOwnersInterfaceOnly) {
    map::TrackOwner& owner = map->trackOwner();
    ASSERT_TRUE(owner.loadTrack(Wide(file("t.trk", TrackBytes(3))), u"t.trk"));
    ASSERT_EQ(owner.trackCount(), 3);
    // Exact comparison holds because doubling a double does not round: 2 * 0.1 is the same value
    // as 0.2, and 2 * 0.05 the same as 0.1.
    EXPECT_EQ(owner.trackPoints()[2], (TrackPoint{40.2 + 0.2, -10.2 - 0.1}));
    const uint64_t generation = owner.trackGeneration();
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::TrackClose));  // closed on the map: gone for all
    EXPECT_EQ(owner.trackCount(), 0);
    EXPECT_TRUE(owner.trackPoints().empty());
    EXPECT_NE(owner.trackGeneration(), generation);
}

TEST_F(MapTest, TrackOverAnUncalibratedImageClosesItAndOverACalibratedOneKeepsIt) {
    loadMap(image("scan.jpg", 100, 100));
    prompts.chooseFile(Wide(file("t.trk", TrackBytes(4))));
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::TrackLoad));
    EXPECT_EQ(prompts.fileRequests().back().filter, u"TRACK|*.trk||");
    EXPECT_EQ(map->trackCount(), 4);
    // An image without calibration cannot share the track's frame, so loading the track closes it
    // and empties the slot.
    EXPECT_FALSE(map->mapLoaded);
    EXPECT_FALSE(map->currentSlot->loaded());

    image("city.jpg", 480, 480);
    file("city.cal", Degree);
    loadMap(dir.file("city.jpg"));
    ASSERT_TRUE(map->loadTrack(Wide(dir.file("t.trk")), u"t.trk"));
    EXPECT_TRUE(map->mapLoaded);
    // The calibrated map stays loaded, but the view moves to fit the track, with the same scale in
    // both directions.
    EXPECT_EQ(map->view, map->trackView());
    EXPECT_EQ(map->view.degPerScreenX, map->view.degPerScreenY);

    // Closed with the map still there: the frame stays.
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::TrackClose));
    EXPECT_EQ(map->trackCount(), 0);
    // The frame now rests on the map's own calibration, so closing the track must not clear it.
    EXPECT_TRUE(map->geoView);
}

TEST_F(MapTest, TrackAloneIsTheFrameAndClosingItLeavesNone) {
    ASSERT_TRUE(map->loadTrack(Wide(file("t.trk", TrackBytes(4))), u"t.trk"));
    showMap();
    // The track's line in orange on the ground.
    int orange = 0;
    // The whole area is scanned and the pixels merely counted, so the check does not depend on
    // where the view places the line.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            if (areaPixel(x, y) == QColor(253, 148, 39))
                ++orange;
    EXPECT_GT(orange, 200);
    ASSERT_TRUE(ChooseMenuItem(*map, cmd::TrackClose));
    // Here the track was the sole source of the frame, unlike the case with a calibrated map under
    // it, so closing it leaves no geographic view.
    EXPECT_FALSE(map->geoView);
    EXPECT_EQ(PixelOf(*map, ids::OnlineButton, 1, 1), QColor(253, 148, 39));
}

}  // namespace
}  // namespace marvenna::testing

namespace marvenna::testing {
namespace {

// Trk > Export GPX... and Import GPX...: the loaded track's file out as GPX and back in,
// through the file dialogs; every failure a message that changes nothing.
TEST_F(MapTest, TrackExportsToGpxAndImportsBackThroughTheTrkMenu) {
    namespace c = resources::commands;
    const std::string original = TrackBytes(5);
    ASSERT_TRUE(map->loadTrack(Wide(file("t.trk", original)), u"t.trk"));
    prompts.chooseFile(Wide(dir.file("t.gpx")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackExportGpx));
    EXPECT_EQ(prompts.fileRequests().back(), (testing::FileRequest{true, u"GPX|*.gpx||", u"t"}));
    EXPECT_TRUE(prompts.boxes().empty());

    prompts.chooseFile(Wide(dir.file("t.gpx")));
    prompts.chooseFile(Wide(dir.file("back.trk")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackImportGpx));
    EXPECT_EQ(prompts.fileRequests().back(), (testing::FileRequest{true, u"TRACK|*.trk||", u"t"}));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(test::ReadWholeFile(dir.file("back.trk")), original);
    EXPECT_EQ(map->trackCount(), 5);

    // No GPX: its message, the track as it was, no file written.
    file("bad.gpx", "$GPRT,1,200,0*12\r\n");
    prompts.chooseFile(Wide(dir.file("bad.gpx")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackImportGpx));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes().back().text,
              Wide(dir.file("bad.gpx") + ": not well-formed (invalid token) at line 1"));
    EXPECT_EQ(map->trackCount(), 5);
    // A GPX of waypoints only.
    file("w.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>");
    prompts.chooseFile(Wide(dir.file("w.gpx")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackImportGpx));
    EXPECT_EQ(prompts.boxes().back().text, u"no track in the file");
    EXPECT_EQ(map->trackCount(), 5);
    // A track of one point: refused by the converter, the chosen track file untouched.
    file("one.gpx", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>");
    prompts.chooseFile(Wide(dir.file("one.gpx")));
    prompts.chooseFile(Wide(dir.file("back.trk")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackImportGpx));
    EXPECT_EQ(prompts.boxes().back().text,
              Wide(dir.file("one.gpx") + ": the track has fewer than 2 points"));
    EXPECT_EQ(test::ReadWholeFile(dir.file("back.trk")), original);
    EXPECT_EQ(map->trackCount(), 5);

    // Of several tracks the one chosen in the list; a cancelled list changes nothing.
    file("two.gpx",
         "<gpx><trk><name>first</name><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>"
         "<trk><trkseg><trkpt lat=\"48.25\" lon=\"10.5\"/><trkpt lat=\"48.5\" lon=\"10.5\"/>"
         "</trkseg></trk></gpx>");
    prompts.clear();
    prompts.chooseFile(Wide(dir.file("two.gpx")));
    prompts.chooseItemAt(-1);
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackImportGpx));
    EXPECT_EQ(prompts.fileRequests().size(), 1u) << "no save dialog after a cancel";
    EXPECT_EQ(map->trackCount(), 5);
    prompts.chooseFile(Wide(dir.file("two.gpx")));
    prompts.chooseItemAt(1);
    prompts.chooseFile(Wide(dir.file("second.trk")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackImportGpx));
    ASSERT_EQ(prompts.lists().size(), 2u);
    EXPECT_EQ(prompts.lists()[1], (std::pair<std::u16string, std::vector<std::u16string>>{
                                      u"Tracks", {u"first (1 point)", u"track 2 (2 points)"}}));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(map->trackCount(), 2);

    // Closed: nothing to export.
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackClose));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackExportGpx));
    EXPECT_EQ(prompts.boxes().back().text, u"no track loaded");
}

}  // namespace
}  // namespace marvenna::testing

namespace marvenna::testing {
namespace {

// Trk > Profile...: what a trace, a GPX file or a track file tells, with the elevation
// profile as a picture; a file of another kind is a message, a cancel nothing.
TEST_F(MapTest, TrackProfileShowsWhatAFileTells) {
    namespace c = resources::commands;
    file("demo.trc",
         test::ReadWholeFile(std::string(MARVENNA_DEMO_SOURCE_DIR) + "/demo-flight.nmea"));
    prompts.chooseFile(Wide(dir.file("demo.trc")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackProfile));
    EXPECT_EQ(prompts.fileRequests().back(),
              (testing::FileRequest{false, u"GPX|*.gpx|TRACE|*.trc|TRACK|*.trk||", u""}));
    ASSERT_EQ(prompts.pictures().size(), 1u);
    const testing::ScriptedPrompts::PictureRecord& shown = prompts.pictures().back();
    EXPECT_EQ(shown.caption, u"demo.trc");
    EXPECT_EQ(shown.width, MapScreen::ProfileWidth);
    EXPECT_EQ(shown.height, MapScreen::ProfileHeight);
    // marvenna-convert info on the same flight: 18.520 km, 18.547 km in 3D, 00:08:51 with
    // 00:08:48 moving, 126.45 and 163.10 km/h, climb 249.9 m, descent 248.4 m.
    EXPECT_EQ(
        shown.lines,
        (std::vector<std::u16string>{
            u"18.52 km, 18.55 km in 3D, 532 points", u"0:08:51, moving 0:08:48 (above 1 km/h)",
            u"average 126 km/h, maximum 163 km/h", u"climb 250 m, descent 248 m (5 m dead band)"}));
    EXPECT_TRUE(prompts.boxes().empty());

    map->setUnits(true, true);  // feet and nautical miles
    prompts.chooseFile(Wide(dir.file("demo.trc")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackProfile));
    EXPECT_EQ(prompts.pictures().back().lines[0], u"10.00 NM, 10.01 NM in 3D, 532 points");
    EXPECT_EQ(prompts.pictures().back().lines[3], u"climb 820 ft, descent 815 ft (5 m dead band)");

    file("t.trk", TrackBytes(5));
    prompts.chooseFile(Wide(dir.file("t.trk")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackProfile));
    ASSERT_EQ(prompts.pictures().back().lines.size(), 3u);
    EXPECT_EQ(prompts.pictures().back().lines[1], u"no times");
    EXPECT_EQ(prompts.pictures().back().lines[2], u"no heights");

    const size_t pictures = prompts.pictures().size();
    file("route.wpt", "$GPRT,1,200,0*12\r\n");
    prompts.chooseFile(Wide(dir.file("route.wpt")));
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackProfile));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes().back().text,
              Wide(dir.file("route.wpt") + ": not a .gpx, .trc or .trk file"));
    prompts.cancelFile();
    ASSERT_TRUE(ChooseMenuItem(*map, c::TrackProfile));
    EXPECT_EQ(prompts.pictures().size(), pictures);
    EXPECT_EQ(prompts.boxes().size(), 1u);
}

// The profile's picture: the line from the lowest height at the plot's bottom to the highest
// at its top, in blue; without heights a frame and its words only.
TEST(ProfilePicture, TheLineSpansThePlotFromLowestToHighest) {
    platform::Surface picture(220, 130);
    const gpx::ProfileSample samples[] = {{0, 500}, {1000, 800}, {2000, 650}};
    map::DrawElevationProfile(picture, samples, {});
    const platform::Rect box = map::ProfilePlotBox(220, 130);
    constexpr platform::ColourRef Blue = platform::MakeColour(0, 0, 255);
    auto blueInRow = [&](int y) {
        for (int x = box.left; x < box.right; ++x) {
            if (picture.pixel(x, y) == Blue)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(blueInRow(box.top + 1));     // the highest point
    EXPECT_TRUE(blueInRow(box.bottom - 3));  // the lowest, at the start
    EXPECT_EQ(picture.pixel(box.left + 1, box.bottom - 2 - 0), Blue);

    platform::Surface none(220, 130);
    map::DrawElevationProfile(none, std::span<const gpx::ProfileSample>(samples, 1), {});
    bool anyBlue = false;
    for (int y = 0; y < 130 && !anyBlue; ++y) {
        for (int x = 0; x < 220 && !anyBlue; ++x) anyBlue = none.pixel(x, y) == Blue;
    }
    EXPECT_FALSE(anyBlue);
}

}  // namespace
}  // namespace marvenna::testing
