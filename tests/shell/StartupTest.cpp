/*
 * Checks what starting up and tearing down the whole program does and in which order, also with
 * settings files that are hand-edited, unreadable or left over from a save. The fixture's recorder
 * collects the steps the program reports as strings such as "create Map" or "loadUnits", and the
 * tests filter them by prefix or compare their positions. Settings and target files go into the
 * fixture's temporary folder before Start, because the loaders run inside it. Palette counts are
 * taken as differences, since earlier tests in the process may have raised them.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/io/Registry.h"
#include "screenbase/Palette.h"
#include "tests/shell/ShellFixture.h"

using namespace marvenna;
using namespace marvenna::testing;

namespace {

class StartupTest : public ShellTest {
protected:
    // The observer is installed before a test calls Start, so that the first step of start-up is
    // recorded too.
    void SetUp() override {
        ShellTest::SetUp();
        lifecycleObserver = &recorder;
    }
    // Belongs to the fixture rather than to a test body, so it is still alive when
    // ShellTest::TearDown stops the program and the last steps are reported.
    StepRecorder recorder;
};

// Keeps the steps that begin with `p`, in order and without it: for "create ", the step "create
// Map" gives "Map" and "loadUnits" is dropped. rfind with position 0 matches at the start and
// nowhere else.
std::vector<std::string> Prefixed(const std::vector<std::string>& steps, const std::string& p) {
    std::vector<std::string> out;
    for (const std::string& s : steps) {
        if (s.rfind(p, 0) == 0) out.push_back(s.substr(p.size()));
    }
    return out;
}

}  // namespace

TEST_F(StartupTest, CreatesPaletteAndScreensInTheirOrderThenLoadsSettings) {
    const int createdBefore = palette.created();
    Start();
    // Twenty brushes and pens, then fifteen screens. The main menu is not among them:
    // ShellTest::Start creates it after StartUp has returned.
    const std::vector<std::string> expectedCreates = {
        "WhiteBrush", "BlackBrush", "RedBrush", "GreenBrush", "YellowBrush", "OrangeBrush",
        "BlueBrush", "GreyBrush", "DarkGreyBrush", "WhitePen1", "WhitePen2", "BlackPen1",
        "BlackPen2", "GreenPen1", "RedPen1", "RedPen2", "OrangePen3", "BluePen1", "BluePen3",
        "YellowPen1",
        "Navigate", "GoTo", "Obs", "GlideSlope", "Track", "Route", "Map", "Hsi", "Trace",
        "Setup", "Simulate", "TraceSetup", "PortSetup", "DisplaySetup", "RouteEditor",
    };
    EXPECT_EQ(Prefixed(recorder.steps, "create "), expectedCreates);
    EXPECT_EQ(recorder.steps.front(), "InitDegToRad");
    // Compared exactly on purpose: the value lies slightly above pi/180 (0.01745329252), so
    // putting the more precise constant in its place would fail here.
    EXPECT_EQ(DegToRad, 0.01745329424738884);
    EXPECT_EQ(palette.created() - createdBefore, 20);

    // Loaders run after every screen exists.
    const auto lastCreate = std::find(recorder.steps.begin(), recorder.steps.end(),
                                      "create RouteEditor");
    const auto loadUnits = std::find(recorder.steps.begin(), recorder.steps.end(), "loadUnits");
    EXPECT_LT(lastCreate, loadUnits);

    // Every screen starts hidden, panels inside their hosts.
    EXPECT_FALSE(screens.navigate->isVisible());
    EXPECT_EQ(prompts.boxes().size(), 0u) << "a first run creates the settings silently";
}

TEST_F(StartupTest, TearDownReleasesThePaletteOnceThenDestroysInItsOrder) {
    Start();
    // Drops the steps of start-up, so that front() below is the first step of the teardown.
    recorder.steps.clear();
    const int releasedBefore = palette.released();
    Stop();
    EXPECT_EQ(palette.released() - releasedBefore, 20) << "YellowPen1 included";
    ASSERT_FALSE(recorder.steps.empty());
    EXPECT_EQ(recorder.steps.front(), "release palette");
    // Not the order of creation: Map goes before Track here, for example, and Route close to the
    // end.
    const std::vector<std::string> expectedDestroys = {
        "Navigate", "GoTo", "Obs", "GlideSlope", "Map", "Track", "Setup", "Simulate",
        "PortSetup", "Hsi", "Trace", "TraceSetup", "DisplaySetup", "Route", "RouteEditor",
    };
    EXPECT_EQ(Prefixed(recorder.steps, "destroy "), expectedDestroys);
    EXPECT_EQ(screens.navigate, nullptr);

    // A second release finds nothing live.
    palette.release();
    EXPECT_EQ(palette.released() - releasedBefore, 20);
}

TEST_F(StartupTest, ScreensShownAtTheEndAreTornDownAsTheyAre) {
    Start();
    Press(*screens.mainMenu, resources::mainmenu::SetupButton);
    Press(*screens.setup,
          resources::setupscreen::DisplaySetupButton);
    Stop();  // nothing is hidden first; the destruction must simply not fail
    EXPECT_EQ(screens.setup, nullptr);
}

TEST_F(StartupTest, AStoredGoToTargetIsRestoredAfterTheScreensExist) {
    const std::string pos = folder.file("threshold.pos");
    // Longitude comes first, in degrees and minutes: 01027.1620,E is 10 degrees 27.162 minutes
    // east and 4819.1040,N is 48 degrees 19.104 minutes north. The 258 near the end is the OBS
    // course.
    std::ofstream(pos) << "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12\r\n";
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"NavOn", 1);
        key.writeString(u"PosPath", std::u16string(pos.begin(), pos.end()));
        key.writeString(u"PosTitle", u"threshold");
    }
    Start();
    EXPECT_TRUE(screens.navigate->modes().navOn) << "switched on after Navigate cleared its flags";
    EXPECT_TRUE(screens.navigate->modes().obsOn) << "the file carries an OBS course";
    // The target is kept as colatitude and as longitude counted positive to the west: 90 - 48.3184
    // = 41.6816, and 10.4527 east becomes -10.4527.
    EXPECT_NEAR(navState.targetColat, 90.0 - (48 + 19.104 / 60), 1e-9);
    EXPECT_NEAR(navState.targetWest, -(10 + 27.162 / 60), 1e-9);
    EXPECT_EQ(navState.selectedObsCourse, 258);
    EXPECT_TRUE(screens.hsi->bearingActive);
    // The loaders run in their order, after the last screen is created.
    const auto at = [&](const char* step) {
        // The index of a step, or the number of steps when it was not recorded.
        return std::find(recorder.steps.begin(), recorder.steps.end(), step) -
               recorder.steps.begin();
    };
    EXPECT_LT(at("create RouteEditor"), at("loadUnits"));
    EXPECT_LT(at("loadUnits"), at("LoadPortSettings"));
    EXPECT_LT(at("LoadPortSettings"), at("restoreNavSettings"));
    EXPECT_LT(at("restoreNavSettings"), at("loadMapSettings"));
    EXPECT_LT(at("loadMapSettings"), at("loadDocSettings"));
    // Closes the chain: a missing step has the index size(), so the last loader being below that,
    // with the others below it in turn, proves that they all ran.
    EXPECT_LT(at("loadDocSettings"), static_cast<std::ptrdiff_t>(recorder.steps.size()));
}

// ---- hand-edited settings at start-up ----

namespace {

// Binary mode and stream iterators keep NUL bytes and carriage returns, so files can be compared
// byte for byte. A file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST_F(StartupTest, AHandEditedFileIsReadLineByLineAndStartUpWritesNothing) {
    // The bad line is built with its length of 9 because a plain literal would end at the NUL, as
    // "Bad". AltFeet ends in CR LF among lines that end in LF, so both endings are covered.
    const std::string text =
        "; written by hand\n"
        "[SOFTWARE.Apps.ZEQ-HSI]\n"
        "COM1:=/dev/ttyUSB0\n" +
        std::string("Bad\0line\n", 9) +
        "AltFeet=1\r\n"
        "[Elsewhere]\n"
        "SpeedKts=1\n";
    const std::string settings = folder.file("settings.ini");
    WriteBytes(settings, text);
    Start();
    EXPECT_TRUE(screens.displaySetup->feet) << "the line after the NUL byte is read";
    EXPECT_FALSE(screens.displaySetup->knots) << "another group's value is not ours";
    EXPECT_TRUE(prompts.boxes().empty());
    // Values missing from the file take their defaults in memory; none of them may be written
    // back.
    EXPECT_EQ(FileBytes(settings), text);
}

TEST_F(StartupTest, AFileThatMakesNoSenseIsSaidOnceAndNeverReplaced) {
    // UTF-16 with a byte order mark. The length is given because of the NUL bytes: 2 for the mark
    // and 14 characters of 2 bytes make 30, which ends the text right after the "1".
    const std::string utf16("\xFF\xFE[\0S\0]\0\r\0\n\0A\0l\0t\0F\0e\0e\0t\0=\0\x31\0\r\0\n\0", 30);
    const std::string settings = folder.file("settings.ini");
    WriteBytes(settings, utf16);
    Start();
    const BoxRecord cannotGet{u"can't get preferences! default setup", u"Error",
                              platform::BoxStyle::OkForeground};
    EXPECT_THAT(prompts.boxes(), ::testing::ElementsAre(cannotGet))
        << "two loaders would say it; the first one does";
    EXPECT_FALSE(screens.displaySetup->feet);
    // Saving is refused for the run and says so; the units still change for this run.
    Press(*screens.mainMenu, resources::mainmenu::SetupButton);
    Press(*screens.setup, resources::setupscreen::DisplaySetupButton);
    // The check box changes the units, which the HSI screen takes over at once, and then tries to
    // save; the refusal is the second box.
    ASSERT_TRUE(Press(*screens.displaySetup, resources::displaysetuppanel::FeetCheckBox));
    EXPECT_TRUE(screens.hsi->feet);
    ASSERT_EQ(prompts.boxes().size(), 2u);
    EXPECT_EQ(prompts.boxes()[1],
              (BoxRecord{u"can't set preferences! ", u"Error", platform::BoxStyle::OkForeground}));
    EXPECT_EQ(FileBytes(settings), utf16);
}

TEST_F(StartupTest, AStoredTargetThatIsAFifoNeitherStallsNorSwitchesGoToOn) {
    const std::string fifo = folder.file("target.pos");
    // Nothing opens this FIFO for writing, so a plain blocking open for reading would wait without
    // end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        ASSERT_TRUE(key.writeNumber(u"NavOn", 1));
        ASSERT_TRUE(key.writeString(u"PosPath", std::u16string(fifo.begin(), fifo.end())));
    }
    alarm(20);  // a start-up that waits on the FIFO ends the test
    Start();
    // Cancels the pending alarm; otherwise SIGALRM would end the whole test process during a later
    // test.
    alarm(0);
    EXPECT_FALSE(screens.navigate->modes().navOn);
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(StartupTest, ATemporaryLeftByASaveCutOffInAnEarlierRunIsRemoved) {
    {
        // The streams are temporaries, closed at the end of their statements. The content is
        // therefore on file before the times are set back below; a later write would make the file
        // new again.
        std::ofstream(folder.file("settings.ini")) << "[SOFTWARE.Apps.ZEQ-HSI]\nAltFeet=1\n";
        std::ofstream(folder.file(".settings.ini.Qz81Lk")) << "[SOFTWARE.Apps.ZEQ-HSI]\nAlt";
        std::ofstream(folder.file(".settings.ini.Fresh1")) << "another copy saving now";
    }
    // One second past the limit, so that Qz81Lk counts as stale while Fresh1, written just now,
    // does not.
    const time_t then = time(nullptr) - platform::StaleTemporarySeconds - 1;
    const timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.file(".settings.ini.Qz81Lk").c_str(), times, 0), 0);
    Start();
    EXPECT_NE(access(folder.file(".settings.ini.Qz81Lk").c_str(), F_OK), 0);
    // A recent temporary may belong to another running copy in the middle of its save, so it has
    // to stay.
    EXPECT_EQ(access(folder.file(".settings.ini.Fresh1").c_str(), F_OK), 0);
    EXPECT_TRUE(screens.displaySetup->feet);
}
