/*
 * Builds the screens that the recording tests press and read, feeds them sentences, and takes
 * everything down again. The navigation state, palette, screen registry and environment belong to
 * the whole process, so SetUp gives each test a fresh start and TearDown puts them back or clears
 * them. Sentences are split into lines, parsed and handed to the fan-out, from which the screens
 * get them. The recording helpers queue their scripted answers before they press a button, because
 * the questions come up during the press.
 */
#include "tests/recording/TraceFixture.h"

#include <cstdlib>
#include <filesystem>

#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "platform/drawing/QtText.h"
#include "platform/io/Registry.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"

namespace marvenna::testing {

void TraceTest::SetUp() {
    ScreenTest::SetUp();
    // A satellite count left by an earlier test would decide whether this one records anything.
    navState = NavState{};
    platform::RegistryKey::setSettingsFile(settingsFile());
    std::filesystem::create_directories(documents());
    // Whether the variable was set is kept apart from its value, so that TearDown can remove one
    // that was not set instead of leaving it empty.
    if (const char* home = std::getenv("HOME"))
        hadHome_ = true, formerHome_ = home;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"))
        hadConfig_ = true, formerConfig_ = config;
    setenv("HOME", dir.file("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("home/.config").c_str(), 1);

    palette.create();
    trace = std::make_unique<TraceScreen>();
    setup = std::make_unique<SetupScreen>();
    // The panel is built on the setup screen, as the Go-To panel is on its Navigate screen, so
    // each host has to exist first. TearDown deletes them the other way round, panel before host.
    traceSetup = std::make_unique<TraceSetupPanel>(*setup);
    goToHost = std::make_unique<NavigateScreen>(modes);
    goTo = std::make_unique<GoToPanel>(*goToHost, modes, *goToHost);
    RegisterScreen(ScreenId::Trace, screens.trace, trace.get());
    RegisterScreen(ScreenId::Setup, screens.setup, setup.get());
    RegisterScreen(ScreenId::TraceSetup, screens.traceSetup, traceSetup.get());
    RegisterScreen(ScreenId::Navigate, screens.navigate, goToHost.get());
    RegisterScreen(ScreenId::GoTo, screens.goTo, goTo.get());
    trace->setPeers(goTo.get(), traceSetup.get());
    goToHost->create();
    goTo->create();
    trace->create();
    setup->create();
    traceSetup->create();
    trace->show();
}

void TraceTest::TearDown() {
    ClearScreens();
    // Empties the shared stack before the screens are deleted, so it keeps no pointers to them for
    // the next test.
    while (screenStack.pop() != nullptr) {
    }
    goTo.reset();
    goToHost.reset();
    traceSetup.reset();
    setup.reset();
    trace.reset();
    palette.release();
    navState = NavState{};
    if (hadHome_)
        setenv("HOME", formerHome_.c_str(), 1);
    else
        unsetenv("HOME");
    if (hadConfig_)
        setenv("XDG_CONFIG_HOME", formerConfig_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    ScreenTest::TearDown();
}

std::string TraceTest::writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir.file(name);
    test::WriteWholeFile(path, bytes);
    return path;
}

namespace {
// Passes each line with its closing newline, so the pieces add up to the input again: "a\nb" gives
// "a\n" and then "b". Empty input gives no call.
template <class Dispatch>
void EachLine(const std::string& lines, Dispatch dispatch) {
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end + 1;
        const std::string line = lines.substr(start, end - start);
        dispatch(line);
        start = end;
    }
}
}  // namespace

void TraceTest::receive(const std::string& lines) {
    EachLine(lines, [](const std::string& line) {
        // The line is parsed before it is handed out, as the fan-out needs the code that parsing
        // returns.
        const SentenceCode code = ParseSentence(line.c_str());
        gps::updateFanOut.dispatchLive(code, line.c_str());
        gps::updateFanOut.logRaw(line.c_str(), line.size());
    });
}

void TraceTest::replay(const std::string& lines) {
    EachLine(lines, [](const std::string& line) {
        const SentenceCode code = ParseSentence(line.c_str());
        // There is no logRaw here, so a running log gets nothing from a replay.
        gps::updateFanOut.dispatchReplay(code, line.c_str());
    });
}

void TraceTest::startRecording(int id, bool newFile, const std::string& path) {
    prompts.answerBox(newFile ? platform::BoxAnswer::Yes : platform::BoxAnswer::No);
    prompts.chooseFile(Wide(path));
    ASSERT_TRUE(Press(*trace, id));
}

void TraceTest::stopRecording(int id, bool yes) {
    // An answer is queued only if the question will come. One left over would be taken by the next
    // question of the test.
    if (!trace->naming.avoidStopConfirmation)
        prompts.answerBox(yes ? platform::BoxAnswer::Yes : platform::BoxAnswer::No);
    ASSERT_TRUE(Press(*trace, id));
}

void TraceTest::storeNumber(const char16_t* name, uint32_t value) {
    platform::RegistryKey key;
    ASSERT_TRUE(key.open());
    key.writeNumber(name, value);
}

QColor FaceOf(const platform::Dialog& screen, int id) {
    // One pixel, 3 to the right and 3 down within the control, stands for the whole face.
    return PixelOf(screen, id, 3, 3);
}

QColor ToColour(const platform::Brush& brush) {
    return QColor(platform::RedOf(brush.colour), platform::GreenOf(brush.colour),
                  platform::BlueOf(brush.colour));
}

std::u16string Wide(const std::string& utf8) {
    return platform::U16FromUtf8(utf8);
}

}  // namespace marvenna::testing
