// The simulate panel through the real Dialog on the offscreen display, in its real host (the
// setup screen with its four panels, opened with "SIM"), with the virtual clock, the scripted
// file dialog and trace files in a temporary folder. Hooks of the test sit in the fan-out's
// slots where the screens that own them are not part of the test.
#include <gtest/gtest.h>

#include <QComboBox>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Coordinates.h"
#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/PortSetupPanel.h"
#include "gps/SimulatePanel.h"
#include "gps/TraceReplay.h"
#include "gps/UpdateFanOut.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "platform/drawing/QtText.h"
#include "platform/io/Files.h"
#include "platform/io/Registry.h"
#include "platform/widgets/QtAccess.h"
#include "recording/TraceScreen.h"
#include "recording/TraceSetupPanel.h"
#include "resources/HsiLayout.h"
#include "resources/MapLayout.h"
#include "resources/PortSetupPanelLayout.h"
#include "resources/SetupLayout.h"
#include "resources/SimulatePanelLayout.h"
#include "resources/TraceLayout.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"
#include "shell/DisplaySetupPanel.h"
#include "shell/SetupScreen.h"
#include "tests/gps/support/ReceiverReport.h"
#include "tests/support/Contrast.h"
#include "tests/support/ScreenInput.h"
#include "tests/support/TempDir.h"

namespace marvenna {
namespace {

namespace ids = resources::simulatepanel;
using gps::UpdateHookSlot;
using testing::Press;

// One receiver report, GGA, GSA, three GSV, RMC, for the second `s` of 10:14.
std::string Report(int s) {
    return testing::ReceiverReport(s);
}
// Seconds count from 0, so Reports(3) is 18 lines with the times 10:14:00 to 10:14:02.
std::string Reports(int count) {
    std::string text;
    for (int s = 0; s < count; ++s) text += Report(s);
    return text;
}
// The search starts one character before the closing line feed, so it finds the line feed that
// ends the line before. For "a\nb\n" it starts at index 2, finds index 1 and returns "b\n", line
// end included. The text must end in a line feed for this to hold.
std::string LastLineOf(const std::string& text) {
    const size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

std::u16string Wide(const std::string& utf8) {
    return platform::U16FromUtf8(utf8);
}

// Turns a platform brush into the colour type of grabbed pixels, so that the two can be compared
// directly.
QColor Face(platform::Brush brush) {
    return QColor(platform::RedOf(brush.colour), platform::GreenOf(brush.colour),
                  platform::BlueOf(brush.colour));
}

// Indexed by the number of an UpdateHookSlot, so the entries must keep the order of that
// enumeration and cover all UpdateHookCount slots.
const char* const SlotNames[] = {"navigate", "track panel", "route panel", "hsi",
                                 "map",      "track rec",   "trace rec",   "trace setup"};

// What the panel shows, as a user sees it.
struct Shown {
    bool load, start, pause;
    std::u16string startText, pauseText, label;
    // Lets one EXPECT_EQ compare the three visibilities and three texts together; the operator
    // below prints both sides when they differ.
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "load " << s.load << ", start " << s.start << " \"" << ToUtf8(s.startText)
               << "\", pause " << s.pause << " \"" << ToUtf8(s.pauseText) << "\", label \""
               << ToUtf8(s.label) << "\"";
}

// Builds the setup screen and its four panels anew for each test and opens the simulate panel from
// there. The fan-out, the screen registry, the palette and the navigation state are shared by the
// whole process, so SetUp and TearDown have to bring them back to a known state. Tests drive the
// panel by presses and by advancing the virtual clock, then look at the controls, the clock and
// what the plugged hooks received.
class SimulatePanelTest : public testing::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_FALSE(folder.path().empty());
        // The state outlives a test; a time left by an earlier replay would break the check that
        // loading a file parses nothing.
        navState = NavState{};
        InitDegToRad();
        palette.create();
        // Comes before the panels because each of them is constructed with a reference to it.
        setup = std::make_unique<SetupScreen>();
        setup->create();
        sim = std::make_unique<SimulatePanel>(*setup);
        traceSetup = std::make_unique<TraceSetupPanel>(*setup);
        port = std::make_unique<PortSetupPanel>(*setup);
        display = std::make_unique<DisplaySetupPanel>(*setup);
        setup->setPortSetup(port.get());
        for (platform::Dialog* p : std::initializer_list<platform::Dialog*>{
                 sim.get(), traceSetup.get(), port.get(), display.get()}) {
            p->create();
        }
        RegisterScreen(ScreenId::Setup, screens.setup, setup.get());
        RegisterScreen(ScreenId::Simulate, screens.simulate, sim.get());
        RegisterScreen(ScreenId::TraceSetup, screens.traceSetup, traceSetup.get());
        RegisterScreen(ScreenId::PortSetup, screens.portSetup, port.get());
        RegisterScreen(ScreenId::DisplaySetup, screens.displaySetup, display.get());
        setup->show();
        // The panel is opened by the setup screen's own button, so the registrations above must be
        // in place by now.
        ASSERT_TRUE(Press(*setup, resources::setupscreen::SimulateButton));
        ASSERT_TRUE(sim->isVisible());
    }
    void TearDown() override {
        // Hooks capture the fixture or locals of the test body that has just ended, so they are
        // unplugged before anything else is taken down.
        for (size_t i = 0; i < gps::UpdateHookCount; ++i) {
            gps::updateFanOut.unplug(static_cast<UpdateHookSlot>(i));
        }
        gps::updateFanOut.unplugLog();
        hsi.reset();
        map.reset();
        // A static setting that would outlast the map; the demo flight test sets it.
        MapScreen::setRunDefaultMap(u"");
        ClearScreens();
        // The panels refer to the setup screen, so they go first and it goes last; the palette
        // follows once no screen is left.
        display.reset();
        port.reset();
        traceSetup.reset();
        sim.reset();
        setup.reset();
        palette.release();
        ScreenTest::TearDown();
    }

    std::string writeTrace(const std::string& name, const std::string& text) {
        const std::string path = folder.file(name);
        test::WriteWholeFile(path, text);
        return path;
    }
    // "Load File", choosing `path` in the file dialog.
    void load(const std::string& path) {
        // The answer is queued first because the press opens the file dialog. A failed assertion
        // here leaves this helper only, not the calling test.
        prompts.chooseFile(Wide(path));
        ASSERT_TRUE(Press(*sim, ids::LoadButton));
    }
    // The user picks entry `index` of the speed list.
    void chooseSpeed(int index) {
        auto* combo = qobject_cast<QComboBox*>(platform::ControlWidget(*sim, ids::SpeedList));
        ASSERT_NE(combo, nullptr);
        // Qt emits activated() for a choice made by the user, not for setCurrentIndex(), so the
        // signal is emitted by hand with the same index.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    Shown shown() const {
        // The values fill Shown by position and must follow the order of its fields: three
        // visibilities, then three texts.
        return {sim->isControlShown(ids::LoadButton),  sim->isControlShown(ids::StartButton),
                sim->isControlShown(ids::PauseButton), sim->getText(ids::StartButton),
                sim->getText(ids::PauseButton),        sim->getText(ids::FileNameLabel)};
    }
    // Samples one pixel near the top left corner, which is the colour of the face as long as
    // border and caption keep clear of it.
    QColor faceOf(int id) const { return testing::PixelOf(*sim, id, 3, 3); }
    bool timerRuns() const { return clock.isRunning(*sim, gps::ReplayTimerId); }

    // A hook of the test in `slot` that notes the line it got.
    void plugNoting(UpdateHookSlot slot) {
        gps::updateFanOut.plug(slot, [this, slot](SentenceCode, const char* line) {
            // Stored as a std::string, so the text is copied and the pointer need not stay valid
            // after the call.
            heard[static_cast<size_t>(slot)].push_back(line);
        });
    }
    // The Navigate slot counts the lines replayed.
    void countLines() {
        // Called once for a line, so one whole report adds six to the count.
        gps::updateFanOut.plug(UpdateHookSlot::Navigate,
                               [this](SentenceCode, const char*) { ++linesReplayed; });
    }

    test::TempDir folder;
    std::unique_ptr<SetupScreen> setup;
    std::unique_ptr<SimulatePanel> sim;
    std::unique_ptr<TraceSetupPanel> traceSetup;
    std::unique_ptr<PortSetupPanel> port;
    std::unique_ptr<DisplaySetupPanel> display;
    std::unique_ptr<HsiScreen> hsi;
    std::unique_ptr<MapScreen> map;
    std::vector<std::string> heard[gps::UpdateHookCount];
    int linesReplayed = 0;
};

// The state before any file is accepted; a refused file differs from it only in the label, which
// then says "NO NMEA".
const Shown NotLoaded{true, false, false, u"Start", u"Pause", u"FileName"};

TEST_F(SimulatePanelTest, SetUpShowsOnlyLoadFileAndSelectsRealTime) {
    EXPECT_EQ(shown(), NotLoaded);
    std::vector<std::u16string> speeds;
    for (int i = 0; i < sim->comboCount(ids::SpeedList); ++i) {
        speeds.push_back(sim->comboItem(ids::SpeedList, i));
    }
    // The order matters beyond this test: others choose a speed by its index, such as 0 for "1/2",
    // 1 for "real" and 6 for "max".
    EXPECT_EQ(speeds, (std::vector<std::u16string>{u"1/2", u"real", u" *   2", u" *   5", u" * 10",
                                                   u" * 20", u"max"}));
    EXPECT_EQ(sim->comboSelection(ids::SpeedList), 1);
    EXPECT_EQ(sim->period, 1000);
    EXPECT_FALSE(sim->running);
    EXPECT_FALSE(sim->paused);
    EXPECT_FALSE(timerRuns());
    EXPECT_EQ(testing::PixelOf(*sim, platform::BackgroundId, 2, 2), Face(palette.BlueBrush.brush));
}

TEST_F(SimulatePanelTest, LoadFileAcceptsATraceAndShowsItsTitleAndARedStart) {
    const std::string path = writeTrace("flight.trc", Reports(1));
    load(path);
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0],
              (testing::FileRequest{false, SimulatePanel::TraceFilter, u""}));
    // The title is the file name without folder and extension: "flight.trc" shows as "flight".
    EXPECT_EQ(shown(), (Shown{true, true, false, u"Start", u"Pause", u"flight"}));
    EXPECT_EQ(faceOf(ids::StartButton), Face(palette.RedBrush.brush));
    EXPECT_EQ(sim->replayPath, Wide(path));
    EXPECT_FALSE(timerRuns());
    // Loading leaves no replay file open; it is held open from START on.
    EXPECT_FALSE(sim->replayFileOpen());
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(navState.utcText[0], '\0') << "the test parses nothing";
}

struct RefusedCase {
    const char* legend;
    std::string text;
};

class RefusedTraceTest : public SimulatePanelTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTraceTest, IsShownAsNoNmeaAndLeavesThePanelNotLoaded) {
    load(writeTrace("good.trc", Reports(1)));  // a loaded file before: START is shown
    load(writeTrace("bad.txt", GetParam().text));
    // Both traces of the good file must vanish, the START button and its title, so that nothing
    // suggests the earlier file can still be replayed.
    EXPECT_EQ(shown(), (Shown{true, false, false, u"Start", u"Pause", u"NO NMEA"}))
        << GetParam().legend;
    EXPECT_FALSE(timerRuns());
    EXPECT_TRUE(prompts.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Traces, RefusedTraceTest,
    ::testing::Values(RefusedCase{"first sentence on the third line", "a\r\nb\r\n" + Reports(1)},
                      RefusedCase{"empty file", ""},
                      RefusedCase{"another talker", "$GNGGA,1*00\r\n$GLGSV,1*00\r\n"},
                      RefusedCase{"one sentence without line feed", "$GPGGA,101400.00,1"}));

TEST_F(SimulatePanelTest, ACancelledOrUnopenableChoiceChangesNothing) {
    const std::string good = writeTrace("good.trc", Reports(2));
    load(good);
    const Shown loaded = shown();
    prompts.cancelFile();
    ASSERT_TRUE(Press(*sim, ids::LoadButton));
    EXPECT_EQ(shown(), loaded);
    // This file was never written, so the dialog returns a path that cannot be opened. The earlier
    // choice has to survive that as it survives a cancelled dialog.
    load(folder.file("gone.trc"));
    EXPECT_EQ(shown(), loaded);
    EXPECT_EQ(sim->replayPath, Wide(good)) << "START replays the file the label names";
    EXPECT_TRUE(prompts.boxes().empty());

    countLines();
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    clock.advance(1000);
    // One period at real time replays the first report, six lines, which proves that the good file
    // is still the one in use.
    EXPECT_EQ(linesReplayed, 6);
}

TEST_F(SimulatePanelTest, OnlyPlainFilesAreOpenedSoAPipeOrADeviceCannotHoldThePanel) {
    const std::string pipe = folder.file("pipe.trc");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never ends,
    // so a panel that read them would hang this test rather than fail it. The folder stands for a
    // path that exists but is no file.
    for (const std::string& path : {pipe, std::string("/dev/zero"), folder.path().string()}) {
        load(path);
        EXPECT_EQ(shown(), NotLoaded) << path;
        EXPECT_EQ(sim->replayPath, u"") << path;
    }
    // Loaded, then the file is replaced by a pipe: START refuses it as a file that is gone.
    const std::string path = writeTrace("flight.trc", Reports(1));
    load(path);
    std::filesystem::remove(path);
    // The path stays the same and only the kind of file changes, so START has to look again and
    // cannot rely on the check made when loading.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    EXPECT_EQ(shown(), (Shown{true, false, false, u"Start", u"Pause", u"NO NMEA"}));
    EXPECT_FALSE(timerRuns());
}

// Pairs an index of the speed list with the timer period it selects.
struct SpeedCase {
    int entry;
    int periodMs;
};

class ReplaySpeedTest : public SimulatePanelTest,
                        public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ReplaySpeedTest, EveryPeriodReplaysOneReportOfGgaGsaThreeGsvRmc) {
    const std::string trace = Reports(3);
    load(writeTrace("three.trc", trace));
    chooseSpeed(GetParam().entry);
    EXPECT_EQ(sim->period, GetParam().periodMs);
    countLines();
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    // Reads the period of the timer itself; the panel's member alone would not show what the timer
    // was started with.
    EXPECT_EQ(clock.periodOf(*sim, gps::ReplayTimerId), GetParam().periodMs);
    for (int s = 0; s < 3; ++s) {
        // Stops one millisecond short of the tick, then completes it. At entry 0 nothing new may
        // come after 1999 ms, and six lines must have come after 2000 ms.
        clock.advance(GetParam().periodMs - 1);
        EXPECT_EQ(linesReplayed, 6 * s);
        clock.advance(1);
        EXPECT_EQ(linesReplayed, 6 * (s + 1));
        EXPECT_EQ(navState.utcText, "10:14:0" + std::to_string(s));
        // A tick replays a whole report, so the line left in the edit is the report's last one,
        // the RMC.
        EXPECT_EQ(sim->getText(ids::LineEdit), Wide(LastLineOf(Report(s))));
    }
    EXPECT_TRUE(sim->running);
    // The three reports used up three ticks and the replay still counted as running; a fourth tick
    // finds no more lines and stops it.
    clock.advance(GetParam().periodMs);  // the end of the file
    EXPECT_FALSE(sim->running);
    EXPECT_FALSE(timerRuns());
    EXPECT_EQ(linesReplayed, 18);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ReplaySpeedTest,
                         ::testing::Values(SpeedCase{0, 2000}, SpeedCase{1, 1000},
                                           SpeedCase{2, 500}, SpeedCase{3, 200}, SpeedCase{4, 100},
                                           SpeedCase{5, 50}, SpeedCase{6, 10}));

// A replay watched on another screen: the hidden panel's line edit takes the last line
// replayed when the setup screen shows again, and follows each tick while shown.
TEST_F(SimulatePanelTest, AHiddenPanelsLineEditShowsTheLastReplayedLineWhenShownAgain) {
    load(writeTrace("three.trc", Reports(3)));
    chooseSpeed(0);
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    clock.advance(sim->period);
    EXPECT_EQ(sim->getText(ids::LineEdit), Wide(LastLineOf(Report(0))));
    setup->hide();
    ASSERT_FALSE(sim->isVisible());
    // The timer goes on while the panel is hidden. The navigation state shows that the second
    // report was processed, independently of the line edit.
    clock.advance(sim->period);
    EXPECT_STREQ(navState.utcText, "10:14:01");  // replayed while hidden
    setup->show();
    ASSERT_TRUE(sim->isVisible());
    EXPECT_EQ(sim->getText(ids::LineEdit), Wide(LastLineOf(Report(1))));
    clock.advance(sim->period);
    EXPECT_EQ(sim->getText(ids::LineEdit), Wide(LastLineOf(Report(2))));
}

TEST_F(SimulatePanelTest, StartShowsAGreenStopAndAYellowPauseAndHidesLoadFile) {
    load(writeTrace("two.trc", Reports(2)));
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    EXPECT_EQ(shown(), (Shown{false, true, true, u"Stop", u"Pause", u"two"}));
    EXPECT_EQ(faceOf(ids::StartButton), Face(palette.GreenBrush.brush));
    EXPECT_EQ(faceOf(ids::PauseButton), Face(palette.YellowBrush.brush));
    EXPECT_TRUE(sim->running);
    EXPECT_TRUE(sim->replayFileOpen());
    // Press reports false for a button that is not shown, and the number of file requests confirms
    // that no dialog opened.
    EXPECT_FALSE(Press(*sim, ids::LoadButton)) << "no new file while running";
    EXPECT_TRUE(prompts.fileRequests().size() == 1);
}

// A recording of ours (exclusive) cannot take the file while it is replayed; readers can.
TEST_F(SimulatePanelTest, TheReplayedFileIsKeptFromWritersUntilTheReplayStops) {
    const std::string path = writeTrace("two.trc", Reports(2));
    load(path);
    platform::File other;
    // An exclusive open succeeds only while nobody else holds the file, so it serves here as a
    // probe for whether the panel has it open.
    ASSERT_TRUE(other.open(path, platform::FileMode::Append, platform::FileSharing::Exclusive))
        << "Load File holds the file only for its test";
    other.close();
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    EXPECT_FALSE(other.open(path, platform::FileMode::Append, platform::FileSharing::Exclusive));
    // The replay holds the file in shared mode, which leaves room for another shared reader while
    // the exclusive writer above is turned away.
    EXPECT_TRUE(other.open(path, platform::FileMode::Read, platform::FileSharing::Shared));
    other.close();
    ASSERT_TRUE(Press(*sim, ids::StartButton));  // "Stop"
    EXPECT_TRUE(other.open(path, platform::FileMode::Append, platform::FileSharing::Exclusive));
}

// A trace recording (shared, like the replay) into the file being replayed: every replayed
// line is appended again, and the replay still ends where the file ended at "START".
TEST_F(SimulatePanelTest, AReplayEndsWhereItsFileEndedAtStartThoughARecordingAppendsToIt) {
    const std::string path = writeTrace("loop.trc", Reports(3));
    platform::File recording;
    ASSERT_TRUE(recording.open(path, platform::FileMode::Append, platform::FileSharing::Shared));
    gps::updateFanOut.plug(UpdateHookSlot::TraceRecording, [&](SentenceCode, const char* line) {
        // The line is written as it arrives, with its line end, so the appended part repeats the
        // original text byte for byte.
        ASSERT_TRUE(recording.write(std::string_view(line)));
        ++linesReplayed;
    });
    load(path);
    chooseSpeed(6);
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    // Ten ticks of 10 ms. Three replay the reports and the fourth ends the replay; the rest would
    // show extra lines if it went on into the appended text.
    clock.advance(10 * 10);
    EXPECT_FALSE(sim->running);
    EXPECT_EQ(linesReplayed, 18);
    EXPECT_EQ(test::ReadWholeFile(path), Reports(3) + Reports(3));
}

TEST_F(SimulatePanelTest, PauseHoldsTheReplayAndWeiterGoesOnWithTheNextLine) {
    load(writeTrace("three.trc", Reports(3)));
    countLines();
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    clock.advance(1000);
    ASSERT_TRUE(Press(*sim, ids::PauseButton));
    EXPECT_EQ(shown(), (Shown{false, true, true, u"Stop", u"Weiter", u"three"}));
    EXPECT_EQ(faceOf(ids::PauseButton), Face(palette.OrangeBrush.brush));
    EXPECT_TRUE(sim->paused);
    // Pausing stops the timer itself, so no tick comes in the 5000 ms that follow, enough for the
    // rest of the file at this speed.
    EXPECT_FALSE(timerRuns());
    clock.advance(5000);
    EXPECT_EQ(linesReplayed, 6);

    ASSERT_TRUE(Press(*sim, ids::PauseButton));
    EXPECT_EQ(sim->getText(ids::PauseButton), u"Pause");
    EXPECT_EQ(faceOf(ids::PauseButton), Face(palette.YellowBrush.brush));
    clock.advance(1000);
    // A full period after resuming brings the second report. Six lines more, with the time
    // 10:14:01, show that nothing was skipped or repeated.
    EXPECT_EQ(linesReplayed, 12);
    EXPECT_STREQ(navState.utcText, "10:14:01");
}

// No face the two buttons take is the panel's blue (paused, PAUSE was blue on blue), and each
// carries its caption readably (4.5:1 for the darkest pixel of the caption). The paused face
// also stands out by its lightness (3:1, as a control should).
TEST_F(SimulatePanelTest, EveryFaceOfStartAndPauseStandsOutFromThePanelAndCarriesItsCaption) {
    load(writeTrace("three.trc", Reports(3)));
    const QColor panel = testing::PixelOf(*sim, platform::BackgroundId, 2, 2);
    auto check = [&](int id, const char* state) {
        // A fixed 32-bit format gives each pixel a plain RGB colour, whatever format the grab came
        // in.
        const QImage image = platform::GrabControl(*sim, id).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull()) << state;
        const QColor face = faceOf(id);
        EXPECT_NE(face, panel) << state;
        double caption = 1.0;
        // The image is in device pixels, so the margin of 2 is scaled by the pixel ratio; it keeps
        // the border of the button out of the measurement.
        const int z = static_cast<int>(image.devicePixelRatio());
        // Looks for the strongest contrast with the face over all inner pixels, which is found in
        // the core of the caption's strokes; softened edges give less. The start value 1.0 is the
        // ratio of two equal colours, so a missing caption fails.
        for (int y = 2 * z; y < image.height() - 2 * z; ++y) {
            for (int x = 2 * z; x < image.width() - 2 * z; ++x)
                caption = std::max(caption, testing::ContrastRatio(image.pixelColor(x, y), face));
        }
        EXPECT_GE(caption, testing::TextContrast) << state;
    };
    check(ids::StartButton, "Start");
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    check(ids::StartButton, "Stop");
    check(ids::PauseButton, "Pause");
    ASSERT_TRUE(Press(*sim, ids::PauseButton));
    check(ids::PauseButton, "Weiter");
    EXPECT_GE(testing::ContrastRatio(faceOf(ids::PauseButton), panel), testing::ControlContrast);
}

TEST_F(SimulatePanelTest, PauseThenStopThenStartRunsWithPauseAndOnePressPauses) {
    load(writeTrace("three.trc", Reports(3)));
    countLines();
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    ASSERT_TRUE(Press(*sim, ids::PauseButton));
    ASSERT_TRUE(Press(*sim, ids::StartButton));  // "Stop"
    // Stopping while paused leaves the caption "Weiter" on the PAUSE button, which is hidden now.
    // The next START has to set the caption and the paused flag back.
    EXPECT_EQ(shown(), (Shown{true, true, false, u"Start", u"Weiter", u"three"}));
    EXPECT_EQ(faceOf(ids::StartButton), Face(palette.RedBrush.brush));
    EXPECT_FALSE(sim->replayFileOpen());

    ASSERT_TRUE(Press(*sim, ids::StartButton));
    EXPECT_EQ(shown(), (Shown{false, true, true, u"Stop", u"Pause", u"three"}));
    EXPECT_FALSE(sim->paused);
    clock.advance(1000);
    // A replay that was stopped starts over, so the first report is heard again. No lines came
    // before, because the pause fell ahead of the first tick.
    EXPECT_EQ(linesReplayed, 6) << "the replay runs, from the start of the file again";
    EXPECT_STREQ(navState.utcText, "10:14:00");
    ASSERT_TRUE(Press(*sim, ids::PauseButton));
    EXPECT_TRUE(sim->paused);
    EXPECT_FALSE(timerRuns());
}

TEST_F(SimulatePanelTest, ASpeedChosenWhileRunningWaitsForTheNextStartOrResume) {
    load(writeTrace("many.trc", Reports(10)));
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    chooseSpeed(6);  // "max"
    EXPECT_EQ(sim->period, 10);
    // The choice changes the panel's period at once, but the running timer keeps the one it was
    // started with. Resuming, like starting, sets up the timer with the new period.
    EXPECT_EQ(clock.periodOf(*sim, gps::ReplayTimerId), 1000);
    ASSERT_TRUE(Press(*sim, ids::PauseButton));
    ASSERT_TRUE(Press(*sim, ids::PauseButton));  // "Weiter"
    EXPECT_EQ(clock.periodOf(*sim, gps::ReplayTimerId), 10);

    chooseSpeed(0);  // "1/2"
    EXPECT_EQ(clock.periodOf(*sim, gps::ReplayTimerId), 10);
    ASSERT_TRUE(Press(*sim, ids::StartButton));  // "Stop"
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    EXPECT_EQ(clock.periodOf(*sim, gps::ReplayTimerId), 2000);
}

TEST_F(SimulatePanelTest, TheEndOfTheFileShowsARedStartAndLoadFileAndSkipsALastLineWithoutLf) {
    // Begins like a GGA sentence but has no line feed, as in a file cut off while it was being
    // written.
    const std::string unfinished = "$GPGGA,101405.00,4819.1041,N,01027.1620,E,1,10,0.9,516.3";
    load(writeTrace("cut.trc", Reports(2) + unfinished));
    countLines();
    chooseSpeed(6);
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    // Two ticks at 10 ms replay the two whole reports. The third meets the unfinished line and
    // ends the replay without passing it on, so the count stays at 12.
    clock.advance(20);
    EXPECT_TRUE(sim->running);
    clock.advance(10);
    EXPECT_EQ(shown(), (Shown{true, true, false, u"Start", u"Pause", u"cut"}));
    EXPECT_EQ(faceOf(ids::StartButton), Face(palette.RedBrush.brush));
    EXPECT_FALSE(sim->running);
    EXPECT_FALSE(timerRuns());
    EXPECT_FALSE(sim->replayFileOpen());
    EXPECT_EQ(linesReplayed, 12);
    EXPECT_STREQ(navState.utcText, "10:14:01");
    EXPECT_EQ(sim->getText(ids::LineEdit), Wide(LastLineOf(Report(1))));

    // Loaded again: a new start replays the file from its beginning.
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    // One tick of the new replay adds the first report again: 12 + 6 = 18 lines, and the time
    // falls back to 10:14:00.
    clock.advance(10);
    EXPECT_EQ(linesReplayed, 18);
    EXPECT_STREQ(navState.utcText, "10:14:00");
}

TEST_F(SimulatePanelTest, StartRefusesAFileThatIsGoneSinceItWasLoaded) {
    const std::string path = writeTrace("gone.trc", Reports(2));
    load(path);
    std::filesystem::remove(path);
    // The press itself succeeds, as the button is still shown; the refusal shows in the panel
    // afterwards.
    EXPECT_TRUE(Press(*sim, ids::StartButton));
    EXPECT_EQ(shown(), (Shown{true, false, false, u"Start", u"Pause", u"NO NMEA"}));
    EXPECT_FALSE(sim->running);
    EXPECT_FALSE(timerRuns());
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(SimulatePanelTest, AReplayCallsItsSixHooksInOrderButNoFollowingNoLogAndNoPortEcho) {
    std::vector<std::string> order;
    for (size_t i = 0; i < gps::UpdateHookCount; ++i) {
        // Fills each slot, including those a replay must leave alone, so that an unwanted call
        // would appear in the recorded order. The index is captured by value, as the loop variable
        // changes.
        gps::updateFanOut.plug(static_cast<UpdateHookSlot>(i),
                               [&order, i](SentenceCode code, const char*) {
                                   order.push_back(std::string(SlotNames[i]) + " " +
                                                   std::to_string(static_cast<int>(code)));
                               });
    }
    bool logged = false;
    gps::updateFanOut.plugLog([&](const char*, size_t) { logged = true; });
    // The first line of the report with its line feed. Together with the last line it makes a
    // trace of two sentences, GGA and RMC, which one tick replays.
    const std::string gga = Report(0).substr(0, Report(0).find('\n') + 1);
    load(writeTrace("short.trc", gga + LastLineOf(Report(0))));
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    clock.advance(1000);
    std::vector<std::string> expected;
    // The codes the hooks receive for the GGA and the RMC. All six hooks hear the first line
    // before any hears the second, which makes 12 calls; "track panel" and "route panel" are
    // absent.
    for (int code : {1, 5}) {
        for (const char* name : {"navigate", "hsi", "map", "track rec", "trace rec", "trace setup"})
            expected.push_back(std::string(name) + " " + std::to_string(code));
    }
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(logged);
    // Empty edits on the port setup panel show that replayed lines are not echoed there as
    // received ones.
    EXPECT_EQ(port->getText(resources::portsetuppanel::SentenceEdit), u"");
    EXPECT_EQ(port->getText(resources::portsetuppanel::RawEdit), u"");
}

// The recordings' slots hold hooks of the test here: they get every replayed line, byte for
// byte, so what they append is the trace itself; following gets nothing.
TEST_F(SimulatePanelTest, TheRecordingsHearEveryReplayedSentenceAndFollowingNothing) {
    const std::string demo = test::ReadWholeFile(MARVENNA_DEMO_DIR "/demo-flight.nmea");
    ASSERT_FALSE(demo.empty());
    for (UpdateHookSlot slot :
         {UpdateHookSlot::TrackPanel, UpdateHookSlot::RoutePanel, UpdateHookSlot::TrackRecording,
          UpdateHookSlot::TraceRecording, UpdateHookSlot::TraceSetup}) {
        plugNoting(slot);
    }
    load(writeTrace("demo.trc", demo));
    chooseSpeed(6);
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    // 600 ticks leave a margin over the 532 reports of the demo and the tick that finds its end.
    clock.advance(10 * 600);
    ASSERT_FALSE(sim->running);

    std::string recorded;
    for (const std::string& line : heard[static_cast<size_t>(UpdateHookSlot::TraceRecording)]) {
        recorded += line;
    }
    // Joining the lines without separators gives back the file only if each kept its own line end
    // and none was lost, changed or repeated.
    EXPECT_EQ(recorded, demo);
    EXPECT_EQ(heard[static_cast<size_t>(UpdateHookSlot::TrackRecording)],
              heard[static_cast<size_t>(UpdateHookSlot::TraceRecording)]);
    // 532 reports of six lines each.
    EXPECT_EQ(heard[static_cast<size_t>(UpdateHookSlot::TraceSetup)].size(), 3192u);
    EXPECT_TRUE(heard[static_cast<size_t>(UpdateHookSlot::TrackPanel)].empty());
    EXPECT_TRUE(heard[static_cast<size_t>(UpdateHookSlot::RoutePanel)].empty());
}

// The demo flight replayed at "max" with the HSI and the map (on the demo chart, "ONLINE")
// shown: report by report, the HSI's UTC readout, the map's satellite count and its position
// texts show that report's GGA, whose fields are read here from the file itself.
TEST_F(SimulatePanelTest, TheDemoFlightAtMaxMovesTheHsiAndTheMapReportByReport) {
    const std::string demo = test::ReadWholeFile(MARVENNA_DEMO_DIR "/demo-flight.nmea");
    struct Expected {
        std::u16string utc, satellites, longitude, latitude;
    };
    std::vector<Expected> reports;
    for (size_t at = demo.find("$GPGGA,"); at != std::string::npos;
         at = demo.find("$GPGGA,", at + 1)) {
        std::vector<std::string> f;
        const std::string line = demo.substr(at, demo.find('\n', at) - at);
        // Splits the line at its commas and keeps empty fields, so the positions stay fixed: 1 is
        // the time, 2 and 3 the latitude, 4 and 5 the longitude, 7 the satellites. Without a
        // further comma the length becomes huge and substr takes the rest.
        for (size_t from = 0;;) {
            const size_t comma = line.find(',', from);
            f.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
        // ddmm.mmmm / dddmm.mmmm and the hemisphere, as degrees north and east.
        const double lat = std::stod(f[2].substr(0, 2)) + std::stod(f[2].substr(2)) / 60;
        const double lon = std::stod(f[4].substr(0, 3)) + std::stod(f[4].substr(3)) / 60;
        // The conversion below has no sign for south or west, so the demo must lie north and east.
        ASSERT_EQ(f[3], "N");
        ASSERT_EQ(f[5], "E");
        char dms[DmsTextRoom];
        Expected e;
        e.utc = Wide(f[1].substr(0, 2) + ":" + f[1].substr(2, 2) + ":" + f[1].substr(4, 2));
        // Going through a number drops a leading zero, so "08" is expected as "8".
        e.satellites = Wide(std::to_string(std::stoi(f[7])));
        // The formatters take longitude positive to the west and latitude as the distance from the
        // north pole. 10.4527 east is passed as -10.4527, and 48.3184 north as 41.6816. Both calls
        // use the same buffer, so the first text is converted before the second is written.
        e.longitude = FromWindows1252(FormatDmsLon(-lon, dms, sizeof dms));
        e.latitude = FromWindows1252(FormatDmsLat(90 - lat, dms, sizeof dms));
        reports.push_back(e);
    }
    ASSERT_EQ(reports.size(), 532u);

    // Set before the map is created and loads its settings, so that it reads from the temporary
    // folder and falls back on the default map given next.
    platform::RegistryKey::setSettingsFile(folder.file("settings.ini"));
    MapScreen::setRunDefaultMap(Wide(MARVENNA_DEMO_DIR "/erlenried.jpeg"));
    map = std::make_unique<MapScreen>();
    map->create();
    map->loadMapSettings();
    ASSERT_TRUE(map->online);
    hsi = std::make_unique<HsiScreen>();
    hsi->create();

    load(writeTrace("demo.trc", demo));
    chooseSpeed(6);
    // START is pressed while the simulate panel is still shown; the replay then goes on behind the
    // two screens opened after it.
    ASSERT_TRUE(Press(*sim, ids::StartButton));
    map->show();
    hsi->show();
    namespace mapIds = resources::mapscreen;
    for (const Expected& e : reports) {
        // One tick is one report, so the screens are compared after each step and a mismatch stops
        // at the first report that shows it.
        clock.advance(10);
        ASSERT_EQ(hsi->getText(resources::hsiscreen::UtcValue), e.utc);
        ASSERT_EQ(map->getText(mapIds::SatellitesLabel), e.satellites) << ToUtf8(e.utc);
        ASSERT_EQ(map->getText(mapIds::LongitudeEdit), e.longitude) << ToUtf8(e.utc);
        ASSERT_EQ(map->getText(mapIds::LatitudeEdit), e.latitude) << ToUtf8(e.utc);
    }
    clock.advance(10);
    EXPECT_FALSE(sim->running);
    // 532 ticks for the reports and one for the end of the file, with no other use of the clock
    // since the test began.
    EXPECT_EQ(clock.nowMs(), 533 * 10);
}

// The Trace screen's own recordings during a replay of the demo flight at "max", each file
// against what a reading of the trace predicts: the trace keeps its GGA and RMC lines (the
// trace setup panel's flags at start), the track a record for every GGA, the log nothing.
class ReplayRecordingTest : public SimulatePanelTest {
  protected:
    // HOME and XDG_CONFIG_HOME point into the temporary folder before the base class builds the
    // screens, so paths derived from them stay out of the user's own folders.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from an empty one, so that TearDown can
            // unset it again instead of leaving it empty.
            former_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", folder.file("home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.file("home/.config").c_str(), 1);
        std::filesystem::create_directories(folder.file("home/Documents"));
        SimulatePanelTest::SetUp();
        platform::RegistryKey::setSettingsFile(folder.file("settings.ini"));
        trace = std::make_unique<TraceScreen>();
        // The screen keeps to the trace setup panel made by the base fixture, which must therefore
        // exist already; the other peer is not needed here.
        trace->setPeers(nullptr, traceSetup.get());
        RegisterScreen(ScreenId::Trace, screens.trace, trace.get());
        trace->create();
        trace->loadDocSettings();
        demo = test::ReadWholeFile(MARVENNA_DEMO_DIR "/demo-flight.nmea");
        ASSERT_FALSE(demo.empty());
        load(writeTrace("demo.trc", demo));
        chooseSpeed(6);
    }
    void TearDown() override {
        // Goes before the base class destroys the trace setup panel this screen was given. The
        // environment is restored last, after all screens are gone.
        trace.reset();
        SimulatePanelTest::TearDown();
        for (const auto& [name, value] : former_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Records with button `id` into `path` while the whole demo flight is replayed.
    void recordReplay(int id, const std::string& path) {
        trace->show();
        prompts.answerBox(platform::BoxAnswer::Yes);  // a new file
        prompts.chooseFile(Wide(path));
        ASSERT_TRUE(Press(*trace, id));
        // Back to the setup screen, because START can be pressed only while the simulate panel is
        // shown. The recording goes on although its own screen is no longer in front.
        setup->show();
        ASSERT_TRUE(Press(*sim, ids::StartButton));
        // 532 ticks for the reports and one that finds the end, so the replay is over before the
        // recording is stopped.
        clock.advance(10 * 533);
        ASSERT_FALSE(sim->running);
        trace->show();
        // An answer is queued only if stopping will ask for one; otherwise it would be left over
        // for a later box.
        if (!trace->naming.avoidStopConfirmation)
            prompts.answerBox(platform::BoxAnswer::Yes);
        // The same button that started the recording stops it, so the file is complete when the
        // caller reads it.
        ASSERT_TRUE(Press(*trace, id));
    }

    std::unique_ptr<TraceScreen> trace;
    std::string demo;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> former_;
};

// The lines of the demo, and the fields of a line.
std::vector<std::string> LinesOf(const std::string& text) {
    // Each line keeps its line feed, so joining them gives back the text. The text has to end in a
    // line feed, since the next line starts after the one found.
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end + 1 - at));
        at = end + 1;
    }
    return lines;
}
// Empty fields are kept, so "a,,b" gives "a", "" and "b" and the positions stay fixed. The last
// field holds the rest of the line with its line end.
std::vector<std::string> FieldsOf(const std::string& line) {
    std::vector<std::string> f;
    for (size_t from = 0;;) {
        const size_t comma = line.find(',', from);
        f.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos)
            return f;
        from = comma + 1;
    }
}

// Takes the highest byte first and shifts it up, so the result does not depend on the byte order
// of the machine. The cast to unsigned char prevents sign extension, which would fill the upper
// bits for bytes from 0x80 on. Eight bytes must be present from `at`.
double LittleEndianDouble(const std::string& bytes, size_t at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[at + i]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST_F(ReplayRecordingTest, ATraceRecordedDuringAReplayHoldsItsGgaAndRmcLines) {
    std::string expected;
    for (const std::string& line : LinesOf(demo)) {
        // A match at position 0 means that the line begins with the sentence name. The lines are
        // collected in file order with their line ends, so the files can be compared as a whole.
        if (line.rfind("$GPGGA,", 0) == 0 || line.rfind("$GPRMC,", 0) == 0)
            expected += line;
    }
    recordReplay(resources::tracescreen::TraceButton, folder.file("during.trc"));
    EXPECT_EQ(test::ReadWholeFile(folder.file("during.trc")), expected);
}

TEST_F(ReplayRecordingTest, ATrackRecordedDuringAReplayHoldsEveryGgaFix) {
    std::vector<std::pair<double, double>> expected;  // colatitude, west longitude [deg]
    for (const std::string& line : LinesOf(demo)) {
        if (line.rfind("$GPGGA,", 0) != 0)
            continue;
        const std::vector<std::string> f = FieldsOf(line);
        // Joins both hemisphere letters to check them at once; the signs used below hold for north
        // and east only.
        ASSERT_EQ(f[3] + f[5], "NE");
        // The prediction of one record for each GGA is made for reports that count at least one
        // satellite, so the demo is checked for that first.
        ASSERT_GT(std::stoi(f[7]), 0);
        const double lat = std::stod(f[2].substr(0, 2)) + std::stod(f[2].substr(2)) / 60;
        const double lon = std::stod(f[4].substr(0, 3)) + std::stod(f[4].substr(3)) / 60;
        expected.emplace_back(90 - lat, -lon);
    }
    recordReplay(resources::tracescreen::TrackButton, folder.file("during.trk"));
    const std::string track = test::ReadWholeFile(folder.file("during.trk"));
    // A record is two doubles of 8 bytes, colatitude and then west longitude, with no header: 532
    // fixes make 8512 bytes. Checking the size first keeps the reads below within the text.
    ASSERT_EQ(track.size(), 16 * expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The tolerance allows for rounding, as the screen may work out the degrees in other steps
        // than this test does.
        ASSERT_NEAR(LittleEndianDouble(track, 16 * i), expected[i].first, 1e-9) << i;
        ASSERT_NEAR(LittleEndianDouble(track, 16 * i + 8), expected[i].second, 1e-9) << i;
    }
}

TEST_F(ReplayRecordingTest, ALogRecordedDuringAReplayStaysEmpty) {
    recordReplay(resources::tracescreen::LogButton, folder.file("during.log"));
    // The file must exist though it is empty: that shows the recording did start, and that the
    // replay sent nothing to the log.
    EXPECT_TRUE(std::filesystem::exists(folder.file("during.log")));
    EXPECT_EQ(test::ReadWholeFile(folder.file("during.log")), "");
}

}  // namespace
}  // namespace marvenna
