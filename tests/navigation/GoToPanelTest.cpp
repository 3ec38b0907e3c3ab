// The go-to panel: "Load GoTo" and loadTarget from positions files, switchGoTo on and off
// with its side effects, and the settings saved and restored.

#include <cctype>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/NavState.h"
#include "core/Windows1252.h"
#include "platform/drawing/QtText.h"
#include "platform/io/Registry.h"
#include "resources/GlideSlopePanelLayout.h"
#include "resources/GoToPanelLayout.h"
#include "resources/NavigateLayout.h"
#include "resources/ObsPanelLayout.h"
#include "screenbase/Palette.h"
#include "tests/navigation/NavigationFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::gotopanel;
namespace navids = resources::navigatescreen;

// The demo runway threshold: 10° 27.162' E, 48° 19.104' N, 468 m, OBS course 258.
constexpr const char* ThresholdLine = "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12\r\n";
// The seconds are shown without their fraction: 27.162' is 27' and 0.162 * 60 = 9.72", shown as
// 9"; the latitude's 19.104' is 19' and 6.24", shown as 6".
constexpr const char16_t* ThresholdLon = u"10\u00B0 27' 9\" E";
constexpr const char16_t* ThresholdLat = u"48\u00B0 19' 6\" N";
// Targets are held as degrees west, so an eastern longitude is negative: 10 + 27.162 / 60 =
// 10.4527 east becomes -10.4527.
constexpr double ThresholdWest = -(10.0 + 27.162 / 60.0);
// Latitudes are held as the distance from the North Pole: 48.3184 north becomes 90 - 48.3184 =
// 41.6816, and a southern latitude would give more than 90.
constexpr double ThresholdColat = 90.0 - (48.0 + 19.104 / 60.0);
// Written without "Save with OBS": 11° 30' E, 47° 15' S, 700 m above the geoid.
constexpr const char* PlainLine = "$GPHOM,01130.0000,E,4715.0000,S,700,0,0,0*12\r\n";
// Typed with a course of 123 but without "Save with OBS": the flag disowns the course.
constexpr const char* UnvouchedLine = "$GPHOM,01130.0000,E,4715.0000,S,700,0,0,123*12\r\n";

std::u16string Wide(const std::string& utf8) {
    return platform::U16FromUtf8(utf8);
}

// Opens the key anew, so the value comes from the settings and not from what the panel remembers.
// If the key can't be opened the result is empty, which equals no expected number and so fails the
// comparison.
std::optional<uint32_t> StoredNumber(const char16_t* name) {
    platform::RegistryKey key;
    if (!key.open()) return std::nullopt;
    return key.readNumber(name);
}

std::optional<std::u16string> StoredString(const char16_t* name) {
    platform::RegistryKey key;
    if (!key.open()) return std::nullopt;
    return key.readString(name);
}

// Prepares the settings for a restore. The assertion leaves just this function when the key can't
// be opened; the calling test goes on.
void Store(bool navOn, const std::u16string& path, const std::u16string& title) {
    platform::RegistryKey key;
    ASSERT_TRUE(key.open());
    key.writeNumber(u"NavOn", navOn ? 1 : 0);
    key.writeString(u"PosPath", path);
    key.writeString(u"PosTitle", title);
}

// Loads positions files through the panel's button and compares the target and the labels
// separately, because a test may change the target without the labels following.
class GoToPanelTest : public NavigationTest {
protected:
    // Chooses `path` in the file dialog of "Load GoTo" (the panel opened first).
    void loadWithDialog(const std::string& path) {
        // Opened just when it isn't shown, so a test can load several times in a row. The file is
        // queued before the press, since the dialog is answered while the press is being handled.
        if (!modes.goToShown) nav->showGoTo(true);
        prompts.chooseFile(Wide(path));
        ASSERT_TRUE(Press(*goTo, ids::LoadButton));
    }
    // The target as `before` had it (the parser's own fields may hold the refused line).
    static void expectTarget(const NavState& before) {
        // Compares the five fields that make up the target one by one instead of the whole record,
        // which would also take in the parser's fields.
        EXPECT_EQ(navState.targetWest, before.targetWest);
        EXPECT_EQ(navState.targetColat, before.targetColat);
        EXPECT_EQ(navState.targetAltitude, before.targetAltitude);
        EXPECT_EQ(navState.selectedObsCourse, before.selectedObsCourse);
        EXPECT_EQ(navState.targetHasObs, before.targetHasObs);
    }
    void expectLabels(const std::u16string& title, const std::u16string& lon,
                      const std::u16string& lat, const std::u16string& alt) {
        EXPECT_EQ(goTo->getText(ids::FileNameLabel), title);
        EXPECT_EQ(goTo->getText(ids::LongitudeLabel), lon);
        EXPECT_EQ(goTo->getText(ids::LatitudeLabel), lat);
        EXPECT_EQ(goTo->getText(ids::AltitudeLabel), alt);
    }
};

TEST_F(GoToPanelTest, LoadGoToMakesTheFilesPositionTheTargetWithoutSwitchingOn) {
    const std::string path = writeFile("threshold.pos", ThresholdLine);
    loadWithDialog(path);

    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0],
              (FileRequest{false, u"Positions|*.pos|txt|*.txt|GPX|*.gpx||", u""}));
    // The position is computed from degrees and minutes, so a tiny tolerance allows for rounding.
    EXPECT_NEAR(navState.targetWest, ThresholdWest, 1e-9);
    EXPECT_NEAR(navState.targetColat, ThresholdColat, 1e-9);
    EXPECT_EQ(navState.targetAltitude, 468);
    EXPECT_EQ(navState.selectedObsCourse, 258);
    EXPECT_TRUE(navState.targetHasObs);
    expectLabels(u"threshold", ThresholdLon, ThresholdLat, u"468 m");
    EXPECT_FALSE(modes.navOn);
    EXPECT_EQ(obs->getText(resources::obspanel::CourseLabel), u"180") << "shown at switch-on";

    EXPECT_EQ(goTo->posPath, Wide(path));
    EXPECT_EQ(goTo->posTitle, u"threshold");
    EXPECT_EQ(StoredString(u"PosPath"), Wide(path));
    EXPECT_EQ(StoredString(u"PosTitle"), u"threshold");
    // Loading saves the settings by itself, with go-to navigation as it is at that moment: still
    // off.
    EXPECT_EQ(StoredNumber(u"NavOn"), 0u);
    EXPECT_TRUE(prompts.boxes().empty());
}

// Loading only sets the target; the switch is what brings its course to the OBS display and the
// HSI. The course label, still 180 after a load, becomes 258 here.
TEST_F(GoToPanelTest, SwitchingOnWithAnObsCourseTurnsTheObsDisplayOnAndGreen) {
    loadWithDialog(writeFile("threshold.pos", ThresholdLine));
    ASSERT_TRUE(Press(*goTo, ids::SwitchButton));

    EXPECT_TRUE(modes.navOn);
    EXPECT_EQ(goTo->getText(ids::SwitchButton), u"switch OFF");
    EXPECT_EQ(FaceOf(*goTo, ids::SwitchButton), ToColour(palette.GreenBrush.brush));
    EXPECT_TRUE(modes.obsOn);
    EXPECT_EQ(obs->getText(resources::obspanel::CourseLabel), u"258");
    EXPECT_TRUE(hsi->bearingActive);
    EXPECT_TRUE(hsi->obsActive);
    EXPECT_EQ(hsi->obsCourse, 258);
    // The panel is open and go-to is on: "OBS" and "GS" replace "Track" and "ROUTE".
    EXPECT_TRUE(nav->isControlShown(navids::ObsButton));
    EXPECT_TRUE(nav->isControlShown(navids::GlideSlopeButton));
    EXPECT_FALSE(nav->isControlShown(navids::TrackButton));
    EXPECT_FALSE(nav->isControlShown(navids::RouteButton));
    EXPECT_EQ(FaceOf(*nav, navids::ObsButton), ToColour(palette.GreenBrush.brush));
    // The button appears along with go-to navigation, but its display is still off, hence red
    // beside the green "OBS".
    EXPECT_EQ(FaceOf(*nav, navids::GlideSlopeButton), ToColour(palette.RedBrush.brush));
    // Yellow while go-to is on with its panel open; the restore tests, which open no panel, expect
    // green for the same state.
    EXPECT_EQ(FaceOf(*nav, navids::GoToButton), ToColour(palette.YellowBrush.brush));
    // The press of the switch saves too, and after the OBS display was turned on: ObsOn is stored
    // as 1.
    EXPECT_EQ(StoredNumber(u"NavOn"), 1u);
    EXPECT_EQ(StoredNumber(u"ObsOn"), 1u);
    EXPECT_EQ(StoredNumber(u"GsOn"), 0u);
}

TEST_F(GoToPanelTest, SwitchingOnWithoutAnObsCourseSetsTheCourseToZero) {
    // The course must be set before the OBS display is switched on, because that call is what
    // hands 77 to the HSI. The plain line then brings course 0 with its flag off, so the label
    // changes to 0 while the HSI isn't told.
    navState.selectedObsCourse = 77;
    obs->switchObs(true);  // the OBS display was on, the HSI holds 77
    loadWithDialog(writeFile("plain.pos", PlainLine));
    ASSERT_TRUE(Press(*goTo, ids::SwitchButton));

    EXPECT_EQ(navState.selectedObsCourse, 0);
    EXPECT_EQ(obs->getText(resources::obspanel::CourseLabel), u"0");
    EXPECT_TRUE(modes.obsOn) << "the OBS display keeps its state";
    EXPECT_TRUE(hsi->obsActive);
    EXPECT_EQ(hsi->obsCourse, 77) << "and the HSI the course it was given last";
    EXPECT_TRUE(hsi->bearingActive);
}

TEST_F(GoToPanelTest, SwitchingOffSwitchesObsAndGlideSlopeOffAndHidesTheirButtons) {
    loadWithDialog(writeFile("threshold.pos", ThresholdLine));
    ASSERT_TRUE(Press(*goTo, ids::SwitchButton));
    // Called on the panel directly, without opening it, so the go-to panel stays in front for the
    // next press. With this, go-to, OBS and glide slope are all on before the switch-off.
    glideSlope->switchGlideSlope(true);
    // Makes sure the button was there, as otherwise finding it hidden later would prove nothing.
    ASSERT_TRUE(nav->isControlShown(navids::GlideSlopeButton));

    ASSERT_TRUE(Press(*goTo, ids::SwitchButton));
    EXPECT_FALSE(modes.navOn);
    EXPECT_FALSE(modes.obsOn);
    EXPECT_FALSE(modes.gsOn);
    EXPECT_FALSE(nav->isControlShown(navids::ObsButton));
    EXPECT_FALSE(nav->isControlShown(navids::GlideSlopeButton));
    EXPECT_TRUE(nav->isControlShown(navids::TrackButton));
    EXPECT_TRUE(nav->isControlShown(navids::RouteButton));
    EXPECT_FALSE(hsi->bearingActive);
    EXPECT_FALSE(hsi->obsActive);
    EXPECT_FALSE(hsi->glideSlopeActive);
    EXPECT_EQ(goTo->getText(ids::SwitchButton), u"switch ON");
    EXPECT_EQ(FaceOf(*goTo, ids::SwitchButton), ToColour(palette.RedBrush.brush));
    EXPECT_EQ(obs->getText(resources::obspanel::SwitchButton), u"switch ON");
    // The colours are read from the shared modes record because the OBS and glide slope buttons
    // are hidden by now. State and button brushes must all be back to red, or a button could come
    // back in the colour of a display that is off.
    for (const platform::Brush& b : {modes.obsButtonBrush, modes.glideSlopeButtonBrush,
                                     modes.goToStateBrush, modes.obsStateBrush,
                                     modes.glideSlopeStateBrush})
        EXPECT_EQ(b.colour, palette.RedBrush.brush.colour);
    EXPECT_EQ(StoredNumber(u"NavOn"), 0u);
}

// What the settings hold after the user's steps: go-to switched on with a target, the glide
// slope display switched on or not, then one more step that saves.
enum class Then { Nothing, LoadAgain, SwitchOff };

// The steps are described by `line`, `glideSlopeOn` and `then`; the three numbers are what the
// settings must hold at the end.
struct SavedFlagsCase {
    const char* legend;
    const char* line;
    bool glideSlopeOn;
    Then then;
    uint32_t navOn, gsOn, obsOn;  // as stored
};

// GoogleTest finds this by the argument's namespace and prints the legend for a failing row
// instead of the bytes of the struct.
void PrintTo(const SavedFlagsCase& c, std::ostream* os) { *os << c.legend; }

class GoToSavedFlagsTest : public GoToPanelTest,
                           public ::testing::WithParamInterface<SavedFlagsCase> {};

TEST_P(GoToSavedFlagsTest, TheSettingsHoldNavGlideSlopeAndObsAsTheyAreWhenSaved) {
    const SavedFlagsCase& c = GetParam();
    const std::string path = writeFile("target.pos", c.line);
    loadWithDialog(path);
    ASSERT_TRUE(Press(*goTo, ids::SwitchButton));
    // The rows that turn the glide slope display on all go on to another go-to step, so the flags
    // are read after a save made while or after GsOn could be 1.
    if (c.glideSlopeOn) {
        nav->showGlideSlope(true);
        ASSERT_TRUE(Press(*glideSlope, resources::glideslopepanel::SwitchButton));
        ASSERT_TRUE(modes.gsOn);
    }
    switch (c.then) {
    case Then::Nothing: break;
    case Then::LoadAgain: loadWithDialog(path); break;
    case Then::SwitchOff:
        // The glide slope panel was opened in between, so the go-to panel is brought up again
        // before its switch is pressed.
        nav->showGoTo(true);
        ASSERT_TRUE(Press(*goTo, ids::SwitchButton));
        break;
    }
    EXPECT_EQ(StoredNumber(u"NavOn"), c.navOn);
    EXPECT_EQ(StoredNumber(u"GsOn"), c.gsOn);
    EXPECT_EQ(StoredNumber(u"ObsOn"), c.obsOn);
}

// The plain line leaves ObsOn at 0 even with go-to on, and the threshold line's course flag makes
// it 1. Switching off clears all three, although the glide slope and OBS displays were on just
// before.
INSTANTIATE_TEST_SUITE_P(
    Settings, GoToSavedFlagsTest,
    ::testing::Values(
        SavedFlagsCase{"no OBS course, switched on", PlainLine, false, Then::Nothing, 1, 0, 0},
        SavedFlagsCase{"no OBS course, glide slope on, loaded again", PlainLine, true,
                       Then::LoadAgain, 1, 1, 0},
        SavedFlagsCase{"OBS course, glide slope on, loaded again", ThresholdLine, true,
                       Then::LoadAgain, 1, 1, 1},
        SavedFlagsCase{"OBS course, glide slope on, switched off", ThresholdLine, true,
                       Then::SwitchOff, 0, 0, 0}));

// The separation is taken off the altitude before it is shown: 545.4 with a separation of 46.9 is
// 498.5, shown as 499 m. With a separation of 0 the altitude appears as written, a negative one
// with its sign.
struct AltitudeCase {
    const char* altitude;
    const char* separation;
    const char16_t* shown;
};

class GoToAltitudeTest : public GoToPanelTest,
                         public ::testing::WithParamInterface<AltitudeCase> {};

TEST_P(GoToAltitudeTest, TheTargetAltitudeShowsInWholeMetres) {
    const std::string line = std::string("$GPHOM,01130.0000,E,4715.0000,N,") +
                             GetParam().altitude + "," + GetParam().separation + ",0,0*12\r\n";
    // Loads without the dialog, so the title is the caller's and not derived from the file's name.
    goTo->loadTarget(Wide(writeFile("alt.pos", line)), u"alt");
    EXPECT_EQ(goTo->getText(ids::AltitudeLabel), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Metres, GoToAltitudeTest,
                         ::testing::Values(AltitudeCase{"468", "0", u"468 m"},
                                           AltitudeCase{"-12", "0", u"-12 m"},
                                           AltitudeCase{"545.4", "46.9", u"499 m"},
                                           AltitudeCase{"0", "0", u"0 m"}));

TEST_F(GoToPanelTest, ALineThatIsNoPositionLeavesTheTargetAsItIsNow) {
    goTo->loadTarget(Wide(writeFile("threshold.pos", ThresholdLine)), u"threshold");
    // Something else set the target since (a capture, the map's distance tool).
    navState.targetWest = 5.0;
    // These values all differ from the threshold file's (colatitude 41.6816, 468 m, course 258,
    // flag set), so falling back to the former file's fields would fail the comparison.
    navState.targetColat = 60.0;
    navState.targetAltitude = 1;
    navState.selectedObsCourse = 2;
    navState.targetHasObs = false;
    const NavState before = navState;

    // The first line is a route header and not a $GPHOM line, so the file gives no position.
    const std::string routeFile = writeFile("route.txt", "$GPRT,1,250,0*12\r\n$GPWPT,a,b*12\r\n");
    prompts.chooseFile(Wide(routeFile));
    nav->showGoTo(true);
    ASSERT_TRUE(Press(*goTo, ids::LoadButton));
    // Not the position-file fields of the file before: the target stays the capture's.
    expectTarget(before);
    // Only the target's fields were overwritten above, not the labels, so these still show the
    // file loaded first.
    expectLabels(u"threshold", ThresholdLon, ThresholdLat, u"468 m");
    EXPECT_THAT(prompts.boxes(),
                ::testing::ElementsAre(BoxRecord{u"can't read File! ", Wide(routeFile),
                                                 platform::BoxStyle::OkForeground}));
}

TEST_F(GoToPanelTest, ACancelledDialogChangesNothing) {
    const std::string path = writeFile("threshold.pos", ThresholdLine);
    loadWithDialog(path);
    const NavState before = navState;
    // The settings are kept as the file's full text, so a change to any stored value shows, not
    // just to the path.
    const std::string settings = test::ReadWholeFile(settingsFile());
    prompts.cancelFile();
    ASSERT_TRUE(Press(*goTo, ids::LoadButton));
    // The whole record can be compared here: a cancelled dialog names no file, so even the
    // parser's fields have to stay as they were.
    EXPECT_EQ(navState, before);
    EXPECT_EQ(goTo->posPath, Wide(path));
    EXPECT_EQ(test::ReadWholeFile(settingsFile()), settings);
}

// A $GPHOM line of exactly `length` bytes, CR LF included, padded in a field the parser
// does not read.
std::string PaddedThresholdLine(size_t length) {
    std::string line = "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258,";
    const std::string end = "*12\r\n";
    // The fixed parts take 44 and 5 bytes, so a length of 99 adds 50 letters and 100 adds 51. The
    // length must be at least 49: below that the unsigned subtraction wraps and append throws.
    line.append(length - line.size() - end.size(), 'x');
    return line + end;
}

struct UnusableCase {
    const char* legend;
    const char* name;  // nullptr: the file does not exist
    std::string bytes;
};

class GoToUnusableFileTest : public GoToPanelTest,
                             public ::testing::WithParamInterface<UnusableCase> {};

// A file that gives no position would steer to the former target or, with none, to the North
// Pole ("2147483647° 2147483647'" for coordinates that overflow): it is refused with a box
// and changes nothing, the stored choice included.
TEST_P(GoToUnusableFileTest, IsRefusedWithABoxAndChangesNothing) {
    // A usable target is loaded first, so there is something to lose: its labels, path and stored
    // choice must all survive the refused file.
    const std::string plain = writeFile("plain.pos", PlainLine);
    loadWithDialog(plain);
    const NavState before = navState;
    const std::string settings = test::ReadWholeFile(settingsFile());
    // The path for a missing file lies in the test's own folder, where nothing was written under
    // that name.
    const std::string path = GetParam().name != nullptr
                                 ? writeFile(GetParam().name, GetParam().bytes)
                                 : dir.file("missing.pos");
    loadWithDialog(path);
    expectTarget(before);
    expectLabels(u"plain", u"11\u00B0 30' 0\" E", u"47\u00B0 15' 0\" S", u"700 m");
    EXPECT_EQ(goTo->posPath, Wide(plain));
    EXPECT_EQ(goTo->posTitle, u"plain");
    EXPECT_EQ(test::ReadWholeFile(settingsFile()), settings) << "the former choice stays stored";
    EXPECT_THAT(prompts.boxes(),
                ::testing::ElementsAre(
                    BoxRecord{u"can't read File! ", Wide(path), platform::BoxStyle::OkForeground}));
}

// Most rows spoil a single thing in an otherwise usable line. "0101e999" is 10 degrees and 1e999
// minutes, which overflows to infinity. "48nan" gives minutes that compare false with both ends of
// a range, so a test for "too large" alone would let them through. 18000.0001 is just beyond the
// 180 degrees still accepted, and 100 bytes is one more than the longest line that fits. The route
// row has a $GPHOM line too, but as its second line, which doesn't count.
INSTANTIATE_TEST_SUITE_P(
    Files, GoToUnusableFileTest,
    ::testing::Values(
        UnusableCase{"missing", nullptr, ""}, UnusableCase{"empty", "empty.pos", ""},
        UnusableCase{"no line feed", "cut.pos", "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12"},
        UnusableCase{"100 bytes: no room", "long.pos", PaddedThresholdLine(100)},
        UnusableCase{"a route", "route.txt", "$GPRT,1,250,0*12\r\n$GPHOM,01027.1620,E\r\n"},
        UnusableCase{"a waypoint line", "wpt.txt", "$GPWPT,Tower,/tmp/tower.pos*12\r\n"},
        UnusableCase{"no coordinates", "blank.pos", "$GPHOM,,,,,468,0,0,0*12\r\n"},
        UnusableCase{"no latitude", "half.pos", "$GPHOM,01027.1620,E,,,468,0,0,0*12\r\n"},
        UnusableCase{"a longitude that overflows", "huge.pos",
                     "$GPHOM,0101e999,E,4819.1040,N,468,0,0,0*12\r\n"},
        UnusableCase{"a latitude beyond the pole", "pole.pos",
                     "$GPHOM,01027.1620,E,4899999999999,N,468,0,0,0*12\r\n"},
        UnusableCase{"minutes that are no number", "nan.pos",
                     "$GPHOM,01027.1620,E,48nan,N,468,0,0,0*12\r\n"},
        UnusableCase{"a longitude beyond the date line", "east.pos",
                     "$GPHOM,18000.0001,E,4819.1040,N,468,0,0,0*12\r\n"}),
    [](const auto& row) {
        // GoogleTest allows only letters, digits and underscores in these names and needs them to
        // differ: "100 bytes: no room" becomes "100_bytes__no_room", so two legends must not
        // differ in punctuation alone.
        std::string name = row.param.legend;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(GoToPanelTest, ThePolesAndTheDateLineAreTargetsStill) {
    struct Case {
        const char* line;
        double colat, west;
    };
    // Both limits are included. 90 north is colatitude 0 and 90 south is 180; 180 west stays 180,
    // while 180 east turns into -180. The rows overwrite the same file in turn.
    for (const Case& c : {Case{"$GPHOM,00000.0000,E,9000.0000,N,0,0,0,0*12\r\n", 0.0, 0.0},
                          Case{"$GPHOM,18000.0000,W,9000.0000,S,0,0,0,0*12\r\n", 180.0, 180.0},
                          Case{"$GPHOM,18000.0000,E,0000.0000,N,0,0,0,0*12\r\n", 90.0, -180.0}}) {
        SCOPED_TRACE(c.line);
        loadWithDialog(writeFile("edge.pos", c.line));
        EXPECT_DOUBLE_EQ(navState.targetColat, c.colat);
        EXPECT_DOUBLE_EQ(navState.targetWest, c.west);
    }
    // The first target has colatitude 0, which the initial target has as well, so the missing box
    // is what shows that the line was accepted and not refused.
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(GoToPanelTest, AFirstLineOf99BytesStillFitsTheBuffer) {
    // The counterpart of the refused line of 100 bytes: with one byte fewer, the altitude and the
    // course are read as usual and the padding is ignored.
    goTo->loadTarget(Wide(writeFile("full.pos", PaddedThresholdLine(99))), u"full");
    EXPECT_EQ(navState.targetAltitude, 468);
    EXPECT_EQ(navState.selectedObsCourse, 258);
    EXPECT_EQ(goTo->getText(ids::FileNameLabel), u"full");
}

TEST_F(GoToPanelTest, LongPathsAndTitlesAreKeptWholeThroughTheSettings) {
    // The folder and file names alone make a path of more than 180 characters, so a short fixed
    // buffer anywhere between the dialog and the settings would cut it.
    const std::string folder = std::string(120, 'd');
    std::filesystem::create_directory(dir.path() / folder);
    const std::string title(60, 't');
    const std::string path = writeFile(folder + "/" + title + ".pos", ThresholdLine);
    loadWithDialog(path);
    // Stores NavOn as 1; with the 0 that loading alone leaves, the restore below would load
    // nothing.
    ASSERT_TRUE(Press(*goTo, ids::SwitchButton));
    EXPECT_EQ(StoredString(u"PosPath"), Wide(path));
    EXPECT_EQ(StoredString(u"PosTitle"), Wide(title));

    // Clears the target, so the altitude of 468 can only come from reading the file at the
    // restored path.
    navState = NavState{};
    goTo->restoreNavSettings();
    EXPECT_EQ(goTo->posPath, Wide(path));
    EXPECT_EQ(goTo->getText(ids::FileNameLabel), Wide(title));
    EXPECT_EQ(navState.targetAltitude, 468);
}

TEST_F(GoToPanelTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheSwitchStillActs) {
    // An ordinary file stands where the settings' folder would have to be, so the settings file
    // can't be created, not even by root.
    const std::string blocker = writeFile("blocker", "a file, not a folder");
    platform::RegistryKey::setSettingsFile(blocker + "/settings.ini");
    nav->showGoTo(true);
    ASSERT_TRUE(Press(*goTo, ids::SwitchButton));
    EXPECT_TRUE(modes.navOn);
    EXPECT_THAT(prompts.boxes(), ::testing::ElementsAre(BoxRecord{
                                     u"can't set preferences! ", u"Error",
                                     platform::BoxStyle::OkForeground}));
}

// ---- start-up ----

TEST_F(GoToPanelTest, RestoreWithNavOnLoadsTheTargetAndSwitchesGoToOn) {
    const std::string path = writeFile("threshold.pos", ThresholdLine);
    Store(true, Wide(path), u"threshold");
    // Taken after the values are stored, so that a restore which saved anything different would
    // show in the comparison below.
    const std::string settings = test::ReadWholeFile(settingsFile());
    goTo->restoreNavSettings();

    EXPECT_NEAR(navState.targetWest, ThresholdWest, 1e-9);
    EXPECT_EQ(navState.targetAltitude, 468);
    expectLabels(u"threshold", ThresholdLon, ThresholdLat, u"468 m");
    EXPECT_TRUE(modes.navOn);
    EXPECT_TRUE(modes.obsOn) << "the OBS display follows the target's own flag";
    EXPECT_FALSE(modes.gsOn);
    EXPECT_TRUE(hsi->bearingActive);
    EXPECT_EQ(goTo->getText(ids::SwitchButton), u"switch OFF");
    // Green and not yellow, as go-to is on but its panel isn't open.
    EXPECT_EQ(FaceOf(*nav, navids::GoToButton), ToColour(palette.GreenBrush.brush));
    EXPECT_TRUE(nav->isControlShown(navids::TrackButton)) << "no panel open: Track, ROUTE";
    EXPECT_EQ(test::ReadWholeFile(settingsFile()), settings) << "restore writes nothing";
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(GoToPanelTest, RestoreReadsNeitherGsOnNorObsOn) {
    const std::string path = writeFile("typed.pos", UnvouchedLine);
    Store(true, Wide(path), u"typed");
    {
        // The block closes this key before the restore opens its own. Both flags are stored as 1,
        // the opposite of what is expected, so reading either would show.
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        ASSERT_TRUE(key.writeNumber(u"GsOn", 1));
        ASSERT_TRUE(key.writeNumber(u"ObsOn", 1));
    }
    goTo->restoreNavSettings();
    EXPECT_TRUE(modes.navOn);
    EXPECT_FALSE(modes.gsOn) << "the glide slope display starts off";
    EXPECT_FALSE(modes.obsOn) << "the OBS display follows the target, which has no course";
    EXPECT_FALSE(hsi->glideSlopeActive);
    EXPECT_FALSE(hsi->obsActive);
    // The line carries the course 123, but its flag is 0, so the course counts as none and becomes
    // 0.
    EXPECT_EQ(navState.selectedObsCourse, 0);
    EXPECT_EQ(obs->getText(resources::obspanel::CourseLabel), u"0");
    EXPECT_EQ(FaceOf(*nav, navids::GoToButton), ToColour(palette.GreenBrush.brush));
}

TEST_F(GoToPanelTest, RestoreWithNavOffLoadsNothing) {
    Store(false, Wide(writeFile("threshold.pos", ThresholdLine)), u"threshold");
    goTo->restoreNavSettings();
    EXPECT_FALSE(modes.navOn);
    // With NavOn at 0 the stored path isn't even taken over, so the labels keep the texts they
    // start with.
    EXPECT_TRUE(goTo->posPath.empty());
    EXPECT_EQ(navState, NavState{});
    expectLabels(u"FileName", u"Lon (E/W)", u"Lat (N/S)", u"High");
    EXPECT_EQ(FaceOf(*nav, navids::GoToButton), ToColour(palette.RedBrush.brush));
}

// Switching on with a stored file that gives no position would steer to the initial target,
// colatitude 0: the North Pole. Go-to navigation stays off instead; nothing stalls on a FIFO
// or reads /dev/zero for ever (the alarm ends a test that waits).
TEST_F(GoToPanelTest, RestoreOfAFileThatGivesNoPositionLeavesGoToOff) {
    // Opening a FIFO for reading normally waits for a writer, and this test has none.
    const std::string fifo = dir.file("fifo.pos");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.pos"));
    struct Case {
        const char* legend;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"removed", dir.file("gone.pos")},
        {"empty", writeFile("empty.pos", "")},
        {"no positions line", writeFile("route.txt", "$GPRT,1,100,0*12\r\n")},
        {"coordinates that overflow",
         writeFile("huge.pos", "$GPHOM,0101e999,E,4899999999999,N,468,0,0,0*12\r\n")},
        {"a FIFO", fifo},
        {"a device", "/dev/zero"},
        {"a folder", dir.file("folder.pos")},
    };
    // If a row waits for ever, the signal ends the whole test program after 20 seconds; the call
    // with 0 at the end cancels it, so later tests aren't hit.
    alarm(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Each row starts from the initial target and stores NavOn as 1 again, so no row can pass
        // on what the one before left behind.
        navState = NavState{};
        Store(true, Wide(c.path), u"stored");
        goTo->restoreNavSettings();
        EXPECT_FALSE(modes.navOn);
        EXPECT_FALSE(hsi->bearingActive);
        EXPECT_EQ(goTo->getText(ids::SwitchButton), u"switch ON");
        EXPECT_EQ(FaceOf(*nav, navids::GoToButton), ToColour(palette.RedBrush.brush));
        EXPECT_EQ(goTo->posPath, Wide(c.path)) << "kept for the next save";
        EXPECT_EQ(StoredNumber(u"NavOn"), 1u) << "restore writes nothing";
        EXPECT_TRUE(prompts.boxes().empty());
    }
    alarm(0);
}

// A settings file that can be read but not replaced (here the disk is full: no file may
// grow past the limit, which holds for root too): saving says so, the file stays as the user
// wrote it, and go-to navigation is on for the run all the same.
TEST_F(GoToPanelTest, ASaveThatCannotBeWrittenIsReportedAndTheFileKept) {
    // The comment line in front is the user's own text and has to survive along with the NavOn=0
    // entry.
    const std::string text = "; mine\n[SOFTWARE.Apps.ZEQ-HSI]\nNavOn=0\n";
    test::WriteWholeFile(settingsFile(), text);
    nav->showGoTo(true);
    // A write beyond the limit raises this signal, whose default action ends the process. Ignored,
    // it lets the write fail with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    // One byte less than the present text, so even the same content couldn't be written again.
    // Only the soft limit is lowered, because an unprivileged process couldn't raise the hard one
    // back.
    full.rlim_cur = text.size() - 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    // The result is kept and asserted after the limit and the handler are put back: an assertion
    // that left the test here would leave both in force for the tests that follow. The limit goes
    // back first, while the signal is still ignored.
    const bool pressed = Press(*goTo, ids::SwitchButton);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(modes.navOn);
    EXPECT_THAT(prompts.boxes(),
                ::testing::ElementsAre(BoxRecord{u"can't set preferences! ", u"Error",
                                                 platform::BoxStyle::OkForeground}));
    EXPECT_EQ(test::ReadWholeFile(settingsFile()), text);
}

TEST_F(GoToPanelTest, RestoreWithoutASettingsKeyIsSilent) {
    // The same obstacle as for a failed save, where a box appears; at start-up go-to simply stays
    // off without one.
    platform::RegistryKey::setSettingsFile(writeFile("blocker", "x") + "/settings.ini");
    goTo->restoreNavSettings();
    EXPECT_FALSE(modes.navOn);
    EXPECT_TRUE(prompts.boxes().empty());
}

// A GPX file of waypoints: the one chosen from the list is the target, named by its name; a
// GPX file without one, or no GPX, says why and changes nothing. Restored at start-up like a
// positions file, the same waypoint.
TEST_F(GoToPanelTest, LoadGoToTakesTheChosenWaypointOfAGpxFile) {
    // The first waypoint is the demo threshold in decimal degrees (48 + 19.104 / 60 = 48.3184, 10
    // + 27.162 / 60 = 10.4527), so the same constants apply. Its course and flag come from the
    // extension element. The second has neither a name nor an altitude.
    const std::string gpx =
        writeFile("field.gpx",
                  "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                  "xmlns:mv=\"https://marvenna.org/xmlns/gpx/1\">"
                  "<wpt lat=\"48.3184\" lon=\"10.4527\"><ele>468</ele><name>Threshold 26</name>"
                  "<extensions><mv:pos form=\"typed\" obs=\"1\" course=\"258\"/></extensions></wpt>"
                  "<wpt lat=\"1\" lon=\"2\"/></gpx>");
    prompts.chooseItemAt(-1);  // cancelled: nothing changes
    loadWithDialog(gpx);
    EXPECT_EQ(goTo->posPath, u"");
    EXPECT_EQ(navState.targetColat, 0.0);
    prompts.chooseItemAt(0);
    loadWithDialog(gpx);
    // The cancelled load showed its list as well, hence two. A waypoint without a name is listed
    // by its place in the file, counted from 1: "waypoint 2".
    ASSERT_EQ(prompts.lists().size(), 2u);
    EXPECT_EQ(prompts.lists()[1], (std::pair<std::u16string, std::vector<std::u16string>>{
                                      u"Waypoints", {u"Threshold 26", u"waypoint 2"}}));
    EXPECT_NEAR(navState.targetWest, ThresholdWest, 1e-9);
    EXPECT_NEAR(navState.targetColat, ThresholdColat, 1e-9);
    EXPECT_EQ(navState.targetAltitude, 468);
    EXPECT_EQ(navState.selectedObsCourse, 258);
    EXPECT_TRUE(navState.targetHasObs);
    expectLabels(u"Threshold 26", ThresholdLon, ThresholdLat, u"468 m");
    EXPECT_EQ(StoredString(u"PosPath"), Wide(gpx));
    // The stored number counts from 0, unlike the names in the list.
    EXPECT_EQ(StoredNumber(u"PosWaypoint"), 0u);
    EXPECT_TRUE(prompts.boxes().empty());

    struct Case {
        const char* bytes;
        std::u16string message;
    } cases[] = {
        {"<gpx><trk/></gpx>", u"no waypoint in the file"},
        {"<kml/>", u": not a GPX file: the root element is no gpx at line 1"},
        {"", u": no element found at line 1"},
    };
    for (const Case& c : cases) {
        // Forgets the boxes of the former row, so that exactly one box is expected for each file.
        prompts.clear();
        const std::string other = writeFile("other.gpx", c.bytes);
        loadWithDialog(other);
        EXPECT_NEAR(navState.targetWest, ThresholdWest, 1e-9) << c.bytes;
        expectLabels(u"Threshold 26", ThresholdLon, ThresholdLat, u"468 m");
        ASSERT_EQ(prompts.boxes().size(), 1u) << c.bytes;
        // A message beginning with a colon is the parser's and follows the file's path; the one
        // about a missing waypoint stands alone.
        EXPECT_EQ(prompts.boxes()[0].text,
                  c.message[0] == u':' ? Wide(other) + c.message : c.message);
        // The caption is the bare file name, whereas a refused positions file has its whole path
        // there.
        EXPECT_EQ(prompts.boxes()[0].caption, u"other.gpx");
        EXPECT_EQ(goTo->posPath, Wide(gpx)) << "the file chosen before stays";
    }

    // The second waypoint, chosen, is the one restored.
    prompts.chooseItemAt(1);
    loadWithDialog(gpx);
    EXPECT_EQ(StoredNumber(u"PosWaypoint"), 1u);
    navState = NavState{};
    {
        // Go-to was never switched on in this test, so the loads stored NavOn as 0. Only that
        // value is changed; the path and the waypoint's number stay as the last load saved them.
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"NavOn", 1);
    }
    goTo->restoreNavSettings();
    EXPECT_TRUE(modes.navOn);
    // Latitude 1 north is colatitude 89 and longitude 2 east is -2 west, which the first waypoint
    // could not give.
    EXPECT_NEAR(navState.targetColat, 89.0, 1e-9);
    EXPECT_NEAR(navState.targetWest, -2.0, 1e-9);
}

}  // namespace
}  // namespace marvenna::testing
