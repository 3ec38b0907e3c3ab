// The port setup panel through the real Dialog on the offscreen display, in its real host
// (the setup screen with its four panels), with a settings file of the test, the virtual
// clock, the scripted prompts, and a pseudo-terminal playing the receiver on "COM1:".
#include <gtest/gtest.h>

#include <QComboBox>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Gnss.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/GpsInput.h"
#include "gps/PortChoices.h"
#include "gps/PortSetupPanel.h"
#include "gps/SimulatePanel.h"
#include "platform/widgets/QtAccess.h"
#include "platform/io/Registry.h"
#include "recording/TraceSetupPanel.h"
#include "resources/SetupLayout.h"
#include "shell/DisplaySetupPanel.h"
#include "shell/SetupScreen.h"
#include "shell/Startup.h"
#include "screenbase/Lifecycle.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"
#include "support/Pty.h"
#include "support/TempSettings.h"
#include "tests/support/ScreenInput.h"

namespace marvenna {
namespace {

namespace ids = resources::portsetuppanel;
namespace setupIds = resources::setupscreen;
using platform::BoxStyle;
using testing::BoxRecord;
using testing::Press;
using testing::Pty;
using testing::TempSettings;
using testing::WaitFor;

// The fields matter to the tests: 08 satellites is read back as `satsInUse` 8 and 123519 as
// "12:35:19". With its line end the sentence is 67 bytes long, a size that the echo tests compare
// with the largest count.
const std::string Gga =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
// 22.4 knots times 1.852 is 41.48 km/h, which the tests expect as 41 in `speedKmh`. Gga carries no
// speed, so that number shows whether this sentence got through. It is 70 bytes long with its line
// end, three more than Gga.
const std::string Rmc =
    "$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
// The length is given because the literal contains zero bytes: built from the bare pointer, the
// string would end after its first two bytes. The tests expect this sequence when the port opens
// for receiver entries 1 and 2, and nothing written for entry 0.
const std::string InitBytes("\xFF\x46\x00\x00\x46", 5);

// Goes through the three channels so that a palette brush's colour can be compared with a pixel
// read from the display.
QColor Rgb(platform::ColourRef c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// Set-up stops short of `LoadPortSettings`, so a test can first store values, change an override
// or break the settings file, and then decide when the port opens. Time moves when a test calls
// `ticks`, and bytes arrive when it calls `send`.
class PortSetupPanelTest : public testing::ScreenTest {
protected:
    // A failed ASSERT here makes the framework skip the test body but still run `TearDown`, which
    // copes with panels not yet made because resetting an empty `unique_ptr` does nothing.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(settings.ok());
        // Has to come before a test calls `LoadPortSettings`, which opens the port: "COM1:" is the
        // default entry, and without the override it would not lead to the pseudo-terminal.
        platform::SetPortOverride("COM1:", pty.path());
        palette.create();
        gps::CreateGpsInput(prompts);

        setup = std::make_unique<SetupScreen>();
        setup->create();
        // The four panels take the setup screen by reference, so it is built before them and has
        // to outlive them.
        simulate = std::make_unique<SimulatePanel>(*setup);
        traceSetup = std::make_unique<TraceSetupPanel>(*setup);
        port = std::make_unique<PortSetupPanel>(*setup);
        display = std::make_unique<DisplaySetupPanel>(*setup);
        setup->setPortSetup(port.get());
        // The list type is spelled out because the four pointers have different types, from which
        // a braced list cannot deduce a common one. The panels are created after `setPortSetup`,
        // once their host knows the port panel.
        for (platform::Dialog* p : std::initializer_list<platform::Dialog*>{
                 simulate.get(), traceSetup.get(), port.get(), display.get()}) {
            p->create();
        }
        // Registration hands over plain pointers; ownership stays with the fixture, so the entries
        // must be cleared before the objects go.
        RegisterScreen(ScreenId::Setup, screens.setup, setup.get());
        RegisterScreen(ScreenId::Simulate, screens.simulate, simulate.get());
        RegisterScreen(ScreenId::TraceSetup, screens.traceSetup, traceSetup.get());
        RegisterScreen(ScreenId::PortSetup, screens.portSetup, port.get());
        RegisterScreen(ScreenId::DisplaySetup, screens.displaySetup, display.get());
    }
    // Undoes `SetUp` backwards. The registered pointers are cleared while their screens still
    // exist, then the panels go before the setup screen they refer to, and the GPS input is
    // destroyed after the panels that work with it.
    void TearDown() override {
        ClearScreens();
        display.reset();
        port.reset();
        traceSetup.reset();
        simulate.reset();
        setup.reset();
        gps::DestroyGpsInput();
        ScreenTest::TearDown();
    }

    // The setup screen shown, then "COM": the panel shown as a user opens it.
    void openPanel() {
        // The setup screen comes first because the panel is opened by a button on it. That button
        // toggles, so calling this with the panel already shown would hide it and fail the last
        // check. A failed ASSERT in a helper like this leaves the helper, not the test that called
        // it.
        setup->show();
        ASSERT_TRUE(Press(*setup, setupIds::PortSetupButton));
        ASSERT_TRUE(port->isVisible());
    }
    // The user picks entry `index` of drop-down list `id`.
    void choose(int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(platform::ControlWidget(*port, id));
        ASSERT_NE(combo, nullptr);
        // Qt sends `activated` for a user's choice but not for `setCurrentIndex`, so the signal is
        // emitted by hand afterwards. It is sent even if the index stays the same, as Qt does when
        // a user picks the current entry; the tests that choose the applied entry rely on this.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The receiver sends `bytes`; returns once the reader thread has put them in the ring.
    void send(std::string_view bytes) {
        // The ring's unread count must equal the size of this one call, so earlier bytes have to
        // be drained by a tick first. Sending Gga and then Rmc without a tick between them would
        // leave 137 unread bytes where 70 are awaited. Waiting here keeps the next tick from
        // draining half a sentence.
        ASSERT_TRUE(pty.write(bytes));
        const int32_t expected = static_cast<int32_t>(bytes.size());
        ASSERT_TRUE(WaitFor([&] { return gps::serialLink->ring().unreadCount() == expected; }));
    }
    // One tick is 100 on the virtual clock, enough for the assembler timer to fire once. The
    // factor is 64 bits wide so that the product is computed in that width.
    void ticks(int n) { clock.advance(int64_t{100} * n); }
    // From now on the settings key cannot be opened: the settings file's folder is a file.
    void breakSettings() {
        // A path that runs through a regular file cannot be opened whatever the user's
        // permissions, so this fails for root too. The stream is a temporary and is closed at the
        // end of its statement, so the blocker exists before the path is switched. The original
        // settings file keeps its contents, and a test can go back to it with `settings.file()`.
        const std::filesystem::path blocker =
            std::filesystem::path(settings.file()).parent_path() / "blocker";
        std::ofstream(blocker) << "a file, not a folder";
        platform::RegistryKey::setSettingsFile((blocker / "settings.ini").string());
    }

    // Gathers the texts of the three current selections and the button, so one comparison catches
    // a change in a control the test did not mean to touch.
    struct Shown {
        std::u16string port, baud, receiver, button;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const {
        return {port->comboItem(ids::PortList, port->comboSelection(ids::PortList)),
                port->comboItem(ids::BaudList, port->comboSelection(ids::BaudList)),
                port->comboItem(ids::ReceiverList, port->comboSelection(ids::ReceiverList)),
                port->getText(ids::InitializeButton)};
    }
    // Samples 4 pixels in from the left edge at half height, to meet the button's face rather than
    // its caption. Tests check this beside `buttonBrush` because the brush could be switched
    // without the button being painted again.
    QColor buttonFace() const {
        const platform::PixelRect r = port->controlRect(ids::InitializeButton);
        return testing::PixelOf(*port, ids::InitializeButton, 4, r.height / 2);
    }

    Pty pty;
    TempSettings settings;
    // Destructors of members run after `TearDown`, when the GPS input is already gone; that is why
    // the screens are reset there explicitly and not left to these pointers.
    std::unique_ptr<SetupScreen> setup;
    std::unique_ptr<SimulatePanel> simulate;
    std::unique_ptr<TraceSetupPanel> traceSetup;
    std::unique_ptr<PortSetupPanel> port;
    std::unique_ptr<DisplaySetupPanel> display;
};

// With no stored values the indices become 1, 1 and 0. Port entry n is "COMn:" in these tests, and
// baud entries 0 to 5 run 2400, 4800, 9600, 19200, 38400, 57600. Loading opens the port and starts
// the timer though the panel has not been shown, and leaves the settings file without the three
// values.
TEST_F(PortSetupPanelTest, FirstStartShowsTheDefaultsOpensThePortAndStoresNothing) {
    port->LoadPortSettings();
    EXPECT_EQ(shown().port, u"COM1:");
    EXPECT_EQ(shown().baud, u"4800");
    EXPECT_EQ(shown().receiver, u"H 204S");
    EXPECT_EQ(shown().button, u"initialize");
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_TRUE(gps::serialLink->hasPort());
    EXPECT_EQ(gps::serialLink->portSettings().portName, "COM1:");
    EXPECT_EQ(gps::serialLink->portSettings().baudRate, 4800);
    EXPECT_TRUE(clock.isRunning(*port, gps::AssemblerTimerId));
    EXPECT_EQ(TempSettings::number(gps::PortIndexValue), std::nullopt);
    EXPECT_EQ(TempSettings::number(gps::BaudIndexValue), std::nullopt);
    EXPECT_EQ(TempSettings::number(gps::ReceiverIndexValue), std::nullopt);
}

// Follows a change through its three stages: chosen in the lists with nothing stored, applied and
// stored by the button, then read back by a fresh load.
TEST_F(PortSetupPanelTest, InitializeStoresAllThreeValuesAndReopensThePort) {
    port->LoadPortSettings();
    openPanel();
    EXPECT_EQ(pty.writtenByPort(), "");  // "H 204S" gets no start-up bytes
    EXPECT_EQ(port->buttonBrush, &palette.GreyBrush);
    EXPECT_EQ(buttonFace(), Rgb(palette.GreyBrush.brush.colour));

    choose(ids::BaudList, 2);  // 9600
    EXPECT_EQ(shown().button, u"update");
    EXPECT_EQ(port->buttonBrush, &palette.GreenBrush);
    EXPECT_EQ(buttonFace(), Rgb(palette.GreenBrush.brush.colour));
    choose(ids::BaudList, 1);  // the applied entry again: still to be applied
    EXPECT_EQ(shown().button, u"update");
    choose(ids::BaudList, 2);
    choose(ids::ReceiverList, 1);  // "GNS9810"
    EXPECT_EQ(TempSettings::number(gps::BaudIndexValue), std::nullopt);  // not yet

    ASSERT_TRUE(Press(*port, ids::InitializeButton));
    EXPECT_EQ(TempSettings::number(gps::PortIndexValue), 1u);
    EXPECT_EQ(TempSettings::number(gps::BaudIndexValue), 2u);
    EXPECT_EQ(TempSettings::number(gps::ReceiverIndexValue), 1u);
    EXPECT_EQ(pty.writtenByPort(), InitBytes);  // the reopen of a "GNS9810"
    EXPECT_EQ(gps::serialLink->portSettings().baudRate, 9600);
    EXPECT_EQ(gps::serialLink->portSettings().receiverIndex, 1);
    EXPECT_EQ(shown().button, u"initialize");
    EXPECT_EQ(buttonFace(), Rgb(palette.GreyBrush.brush.colour));
    EXPECT_TRUE(prompts.boxes().empty());

    // What was stored is what the next start applies.
    port->portIndex = port->baudIndex = port->receiverIndex = 0;
    // With the indices zeroed, leftovers would appear as 2400 and "H 204S"; 9600 and "GNS9810"
    // must therefore come from the settings file.
    port->LoadPortSettings();
    EXPECT_EQ(shown(), (Shown{u"COM1:", u"9600", u"GNS9810", u"initialize"}));
    EXPECT_EQ(port->baudRate(), 9600);
}

TEST_F(PortSetupPanelTest, InitializeWithoutTheSettingsKeyReportsItAndStillReopensThePort) {
    port->LoadPortSettings();
    openPanel();
    choose(ids::BaudList, 2);      // 9600
    choose(ids::ReceiverList, 1);  // "GNS9810"
    // Broken after the load and the choices, so that storing is the step that fails. The button
    // must still carry on to the reopen after its message, and the panel must count the choices as
    // applied for this session.
    breakSettings();

    ASSERT_TRUE(Press(*port, ids::InitializeButton));
    EXPECT_EQ(prompts.boxes(), (std::vector<BoxRecord>{{u"can't set preferences! ", u"Error",
                                                        BoxStyle::OkForeground}}));
    EXPECT_EQ(pty.writtenByPort(), InitBytes) << "the port reopened as a \"GNS9810\"";
    EXPECT_EQ(gps::serialLink->portSettings().portName, "COM1:");
    EXPECT_EQ(gps::serialLink->portSettings().baudRate, 9600);
    EXPECT_EQ(gps::serialLink->portSettings().receiverIndex, 1);
    EXPECT_EQ(port->baudIndex, 2);
    EXPECT_EQ(port->receiverIndex, 1);
    EXPECT_EQ(shown(), (Shown{u"COM1:", u"9600", u"GNS9810", u"initialize"}));
    EXPECT_EQ(port->buttonBrush, &palette.GreyBrush);
    EXPECT_EQ(buttonFace(), Rgb(palette.GreyBrush.brush.colour));

    // Back to the original file, to see that the failed store left no value there.
    platform::RegistryKey::setSettingsFile(settings.file());
    EXPECT_EQ(TempSettings::number(gps::BaudIndexValue), std::nullopt);
}

TEST_F(PortSetupPanelTest, LoadingWithoutTheSettingsKeyReportsItAndOpensTheDefaultPort) {
    // Whatever was applied before does not survive: the defaults do.
    port->portIndex = 4;
    // These leftovers are valid entries and differ from the defaults 1, 1 and 0. A range check
    // would let them pass, so the load itself has to overwrite them.
    port->baudIndex = 5;
    port->receiverIndex = 2;
    breakSettings();
    port->LoadPortSettings();
    EXPECT_EQ(prompts.boxes(),
              (std::vector<BoxRecord>{{u"can't get preferences! default setup", u"Error",
                                       BoxStyle::OkForeground}}));
    EXPECT_EQ(port->portIndex, 1);
    EXPECT_EQ(port->baudIndex, 1);
    EXPECT_EQ(port->receiverIndex, 0);
    EXPECT_EQ(ToWindows1252(port->portName), "COM1:");
    EXPECT_EQ(shown(), (Shown{u"COM1:", u"4800", u"H 204S", u"initialize"}));
    ASSERT_TRUE(gps::serialLink->hasPort());
    EXPECT_EQ(gps::serialLink->portSettings().portName, "COM1:");
    EXPECT_EQ(gps::serialLink->portSettings().baudRate, 4800);
    EXPECT_EQ(gps::serialLink->portSettings().receiverIndex, 0);
    EXPECT_EQ(pty.writtenByPort(), "");  // "H 204S"
    EXPECT_TRUE(clock.isRunning(*port, gps::AssemblerTimerId));
}

// Each list alone: another entry than the applied one asks for "update" on green, and going
// back to the applied entry leaves it so; the applied entry chosen first changes nothing.
struct ListChoice {
    // This text names the case in the test output.
    const char* legend;
    int list;
    int applied, other;  // entries, with the defaults applied
};

// GoogleTest finds this overload by the argument's namespace and prints the legend in place of the
// struct's raw bytes.
void PrintTo(const ListChoice& c, std::ostream* os) { *os << c.legend; }

// The fixture already derives from the framework's test class, so the parameter comes from
// `WithParamInterface`; `TestWithParam` would bring in a second test base. The leading `::` is
// needed because `testing` alone means `marvenna::testing` here.
class ChoosingInOneList : public PortSetupPanelTest,
                          public ::testing::WithParamInterface<ListChoice> {};

TEST_P(ChoosingInOneList, AnotherEntryShowsUpdateOnGreenUntilInitialize) {
    const ListChoice& c = GetParam();
    port->LoadPortSettings();
    openPanel();
    const Shown applied = shown();

    // Before a change, picking the applied entry must leave the button alone. After a change the
    // same pick keeps "update", so the button records that something was chosen since the last
    // apply, not whether the lists now differ from it.
    choose(c.list, c.applied);
    EXPECT_EQ(shown(), applied);
    EXPECT_EQ(buttonFace(), Rgb(palette.GreyBrush.brush.colour));

    choose(c.list, c.other);
    EXPECT_EQ(shown().button, u"update");
    EXPECT_EQ(port->buttonBrush, &palette.GreenBrush);
    EXPECT_EQ(buttonFace(), Rgb(palette.GreenBrush.brush.colour));
    EXPECT_EQ(port->comboSelection(c.list), c.other);

    choose(c.list, c.applied);
    EXPECT_EQ(shown().button, u"update");
    EXPECT_EQ(port->buttonBrush, &palette.GreenBrush);
    EXPECT_EQ(buttonFace(), Rgb(palette.GreenBrush.brush.colour));
    EXPECT_EQ(gps::serialLink->portSettings().baudRate, 4800) << "nothing applied yet";
    EXPECT_EQ(gps::serialLink->portSettings().portName, "COM1:");
}

INSTANTIATE_TEST_SUITE_P(
    PortPanel, ChoosingInOneList,
    ::testing::Values(ListChoice{"port COM3:", ids::PortList, 1, 3},
                      ListChoice{"baud rate 38400", ids::BaudList, 1, 4},
                      ListChoice{"receiver GNS9830", ids::ReceiverList, 0, 2}));

TEST_F(PortSetupPanelTest, ThePanelIsBlueAndTheOtherControlsKeepThePlatformColours) {
    port->LoadPortSettings();
    openPanel();
    EXPECT_EQ(testing::PixelOf(*port, platform::BackgroundId, 1, 1),
              Rgb(palette.BlueBrush.brush.colour));
    // Nothing has been received yet, so the middle of the raw echo is empty and the pixel there
    // shows the control's own background.
    const platform::PixelRect raw = port->controlRect(ids::RawEdit);
    EXPECT_NE(testing::PixelOf(*port, ids::RawEdit, raw.width / 2, raw.height / 2),
              Rgb(palette.BlueBrush.brush.colour));
}

// How the user leaves the panel with a choice not applied, and comes back to it.
struct LeaveAndReturn {
    const char* legend;
    std::vector<int> presses;  // setup screen buttons after the change
};

void PrintTo(const LeaveAndReturn& c, std::ostream* os) { *os << c.legend; }

class LeavingThePanel : public PortSetupPanelTest,
                        public ::testing::WithParamInterface<LeaveAndReturn> {};

TEST_P(LeavingThePanel, WithAnUnappliedChangeShowsTheAppliedSettingsOnReturn) {
    // Stores a rate other than the default 4800, so the return to 19200 shows that the applied
    // setting is restored and not the default.
    ASSERT_TRUE(TempSettings::storeNumber(gps::BaudIndexValue, 3));  // 19200
    port->LoadPortSettings();
    openPanel();
    choose(ids::PortList, 4);
    choose(ids::BaudList, 5);
    choose(ids::ReceiverList, 2);
    ASSERT_EQ(shown(), (Shown{u"COM4:", u"57600", u"GNS9830", u"update"}));

    for (int button : GetParam().presses) ASSERT_TRUE(Press(*setup, button));
    ASSERT_TRUE(port->isVisible());
    EXPECT_EQ(shown(), (Shown{u"COM1:", u"19200", u"H 204S", u"initialize"}));
    EXPECT_EQ(port->buttonBrush, &palette.GreyBrush);
    // The device text follows the list while the user chooses, so on return it has to be put back
    // along with the selections.
    EXPECT_EQ(port->deviceText(), PortSetupPanel::DeviceText(platform::PortDevice{pty.path()}));
    // Nothing was applied: the link still has the stored settings.
    EXPECT_EQ(gps::serialLink->portSettings().portName, "COM1:");
    EXPECT_EQ(gps::serialLink->portSettings().baudRate, 19200);
}

INSTANTIATE_TEST_SUITE_P(
    PortPanel, LeavingThePanel,
    ::testing::Values(
        LeaveAndReturn{"COM hides it, COM shows it",
                       {setupIds::PortSetupButton, setupIds::PortSetupButton}},
        LeaveAndReturn{"HSI replaces it, COM brings it back",
                       {setupIds::DisplaySetupButton, setupIds::PortSetupButton}},
        LeaveAndReturn{"SIM replaces it, COM brings it back",
                       {setupIds::SimulateButton, setupIds::PortSetupButton}}));

TEST_F(PortSetupPanelTest, TheEchoShowsTheRawBytesAndTheLastSentenceAndMaxTheLargestTick) {
    port->LoadPortSettings();
    openPanel();
    // 7 bytes of noise, 67 of Gga and 70 of Rmc make 144, the count expected in the label after
    // one tick. The raw echo keeps the noise, while the sentence field ends on Rmc, the last
    // sentence of the tick.
    const std::string first = "noise\r\n" + Gga + Rmc;
    send(first);
    ticks(1);
    EXPECT_EQ(port->getText(ids::RawEdit), FromWindows1252(first));
    EXPECT_EQ(port->getText(ids::SentenceEdit), FromWindows1252(Rmc));
    EXPECT_EQ(port->getText(ids::EchoMaxLabel), FromWindows1252(std::to_string(first.size())));
    EXPECT_EQ(navState.satsInUse, 8);

    // A smaller tick: its own bytes, the largest count stays.
    send(Gga);
    // This tick drains 67 bytes, less than 144, so the label must not move.
    ticks(1);
    EXPECT_EQ(port->getText(ids::RawEdit), FromWindows1252(Gga));
    EXPECT_EQ(port->getText(ids::SentenceEdit), FromWindows1252(Gga));
    EXPECT_EQ(port->getText(ids::EchoMaxLabel), FromWindows1252(std::to_string(first.size())));

    // Silent ticks leave the texts as they are.
    ticks(5);
    EXPECT_EQ(port->getText(ids::RawEdit), FromWindows1252(Gga));
}

TEST_F(PortSetupPanelTest, WhileHiddenTheTimerRunsAndTheEchoControlsKeepTheirTexts) {
    port->LoadPortSettings();
    openPanel();
    send(Gga);
    ticks(1);
    ASSERT_TRUE(Press(*setup, setupIds::PortSetupButton));  // hidden
    ASSERT_FALSE(port->isVisible());

    // Cleared so that a speed of 41 can come from nothing but the sentence handled while the panel
    // is hidden.
    navState = NavState{};
    send(Rmc);
    ticks(1);
    EXPECT_EQ(navState.speedKmh, 41);  // the sentence went through all the same
    EXPECT_EQ(port->getText(ids::RawEdit), FromWindows1252(Gga));
    EXPECT_EQ(port->getText(ids::SentenceEdit), FromWindows1252(Gga));
    // Still 67 although the hidden tick drained 70 bytes: the largest count is not brought up to
    // date on the control while the panel is hidden.
    EXPECT_EQ(port->getText(ids::EchoMaxLabel), FromWindows1252(std::to_string(Gga.size())));
}

TEST_F(PortSetupPanelTest, AMissingDeviceShowsUnableToOpenThePortOnceAndTheTimerKeepsRunning) {
    // Replaces the override made in `SetUp` before the load opens the port.
    platform::SetPortOverride("COM1:", "/nonexistent/marvenna-tty");
    port->LoadPortSettings();
    const BoxRecord expected{u"Unable to open the port", u"Error", BoxStyle::OkForeground};
    EXPECT_EQ(prompts.boxes(), std::vector<BoxRecord>{expected});
    EXPECT_TRUE(gps::serialLink->retryingDevice());  // quietly, by the watchdog

    openPanel();
    // Moves the clock by 10000, giving the retries time to run. The count of boxes must stay at
    // one.
    ticks(100);
    EXPECT_TRUE(clock.isRunning(*port, gps::AssemblerTimerId));
    EXPECT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(port->getText(ids::RawEdit), u"");
    EXPECT_EQ(port->getText(ids::EchoMaxLabel), u"0");
}

// A stored value outside its list falls back to its own default; the others still count.
struct StoredIndices {
    const char* legend;
    // The three numbers are stored as they stand; the texts below are what the panel must show
    // after loading them. `baud` has to be a plain number, as the test converts it to compare with
    // the link's rate.
    uint32_t portIndex, baudIndex, receiverIndex;
    const char16_t *port, *baud, *receiver;
};

void PrintTo(const StoredIndices& c, std::ostream* os) { *os << c.legend; }

class StoredIndicesOutsideTheLists : public PortSetupPanelTest,
                                     public ::testing::WithParamInterface<StoredIndices> {};

TEST_P(StoredIndicesOutsideTheLists, FallBackToTheirDefaults) {
    const StoredIndices& c = GetParam();
    ASSERT_TRUE(TempSettings::storeNumber(gps::PortIndexValue, c.portIndex));
    ASSERT_TRUE(TempSettings::storeNumber(gps::BaudIndexValue, c.baudIndex));
    ASSERT_TRUE(TempSettings::storeNumber(gps::ReceiverIndexValue, c.receiverIndex));
    // The override is placed on the port expected after the fallback, not on the stored one. Index
    // 9 falls back to "COM1:", for example, so that is the name that must open for the test to end
    // without a message box.
    platform::SetPortOverride(ToWindows1252(c.port), pty.path());
    port->LoadPortSettings();
    EXPECT_EQ(shown(), (Shown{c.port, c.baud, c.receiver, u"initialize"}));
    EXPECT_EQ(ToWindows1252(port->portName), ToWindows1252(c.port));
    EXPECT_EQ(gps::serialLink->portSettings().portName, ToWindows1252(c.port));
    EXPECT_EQ(gps::serialLink->portSettings().baudRate, std::stoi(ToWindows1252(c.baud)));
    EXPECT_TRUE(prompts.boxes().empty());
}

// The last valid entries are 8, 5 and 3, so 9, 6 and 4 test the upper edges. 0xFFFFFFFF is -1 when
// read as a signed 32-bit number and lies outside the lists in either reading.
INSTANTIATE_TEST_SUITE_P(
    PortPanel, StoredIndicesOutsideTheLists,
    ::testing::Values(
        StoredIndices{"all inside: the last entries", 8, 5, 3, u"COM8:", u"57600", u"RBT1000"},
        StoredIndices{"port one past the list", 9, 0, 2, u"COM1:", u"2400", u"GNS9830"},
        StoredIndices{"baud one past the list", 3, 6, 1, u"COM3:", u"4800", u"GNS9810"},
        StoredIndices{"receiver one past the list", 2, 2, 4, u"COM2:", u"9600", u"H 204S"},
        StoredIndices{"negative numbers as stored", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                      u"COM1:", u"4800", u"H 204S"}));

TEST_F(PortSetupPanelTest, APortNameResolvesThroughTheSettingsValueOfThatName) {
    // "COM3:" has no override: its settings value maps it to the receiver's device.
    ASSERT_TRUE(TempSettings::storeNumber(gps::PortIndexValue, 3));
    ASSERT_TRUE(TempSettings::storeString(u"COM3:", FromWindows1252(pty.path())));
    port->LoadPortSettings();
    ASSERT_TRUE(gps::serialLink->hasPort());
    openPanel();
    EXPECT_EQ(port->deviceText(), PortSetupPanel::DeviceText(platform::PortDevice{pty.path()}));
    send(Gga);
    ticks(1);
    EXPECT_EQ(port->getText(ids::SentenceEdit), FromWindows1252(Gga));

    // The text beside the list follows the chosen entry: a default, then a stored mapping.
    choose(ids::PortList, 2);
    // Entry 2 has no override and no stored mapping here, so its built-in device appears. The text
    // changes on the choice alone, before "initialize" is pressed.
    EXPECT_EQ(port->deviceText(), u"ttyACM0");
    ASSERT_TRUE(TempSettings::storeString(u"COM5:", u"/dev/serial/by-id/usb-gps"));
    choose(ids::PortList, 5);
    EXPECT_EQ(port->deviceText(), u"serial/by-id/usb-gps");
}

TEST_F(PortSetupPanelTest, ANetworkSourceIsShownInPlaceOfTheListsThatDoNotApplyToIt) {
    // The value named after a port may hold a network source instead of a device path. Baud rate
    // and receiver type have no meaning for these, so both lists are hidden while such an entry is
    // chosen.
    ASSERT_TRUE(TempSettings::storeString(u"COM3:", u"gpsd:localhost"));
    ASSERT_TRUE(TempSettings::storeString(u"COM4:", u"tcp:127.0.0.1:10110"));
    port->LoadPortSettings();
    openPanel();
    EXPECT_EQ(port->deviceText(), PortSetupPanel::DeviceText(platform::PortDevice{pty.path()}));
    EXPECT_TRUE(port->isControlShown(ids::BaudList));

    choose(ids::PortList, 3);
    // 2947 is gpsd's usual port, filled in because the stored value names none.
    EXPECT_EQ(port->deviceText(), u"gpsd localhost:2947");
    EXPECT_FALSE(port->isControlShown(ids::BaudList));
    EXPECT_FALSE(port->isControlShown(ids::ReceiverList));
    choose(ids::PortList, 4);
    EXPECT_EQ(port->deviceText(), u"tcp 127.0.0.1:10110");
    EXPECT_FALSE(port->isControlShown(ids::BaudList));

    // Back on a serial port the lists are there again, with their choices.
    choose(ids::PortList, 1);
    EXPECT_TRUE(port->isControlShown(ids::BaudList));
    EXPECT_TRUE(port->isControlShown(ids::ReceiverList));
    // The applied port is selected again, yet the button stays on "update", since entries were
    // chosen in between.
    EXPECT_EQ(shown(), (Shown{u"COM1:", u"4800", u"H 204S", u"update"}));
}

TEST_F(PortSetupPanelTest, TheTalkersValueChoosesTheAcceptedTalkers) {
    gps::LoadTalkerSetting();
    EXPECT_TRUE(acceptedTalkers.empty());  // no value: only GP
    // Covers a blank after the comma, which is ignored, and an unknown talker, which is skipped
    // without spoiling the others. Each load replaces the set rather than adding to it.
    ASSERT_TRUE(TempSettings::storeString(gps::TalkersValue, u"GN, GL,xx"));
    gps::LoadTalkerSetting();
    TalkerSet expected;
    expected.add(Talker::Gn);
    expected.add(Talker::Gl);
    EXPECT_EQ(acceptedTalkers, expected);
    ASSERT_TRUE(TempSettings::storeString(gps::TalkersValue, u""));
    gps::LoadTalkerSetting();
    EXPECT_TRUE(acceptedTalkers.empty());
    // Without the settings key: only GP.
    ASSERT_TRUE(TempSettings::storeString(gps::TalkersValue, u"GN"));
    // "GN" is stored first, so a load that still reached the file would put it into the set.
    breakSettings();
    gps::LoadTalkerSetting();
    EXPECT_TRUE(acceptedTalkers.empty());
}

// "VerifyChecksums" through the settings file, the receiver on the pseudo-terminal and the
// panel. (The RMC of these tests carries a wrong checksum, 6A for 60.)
struct VerifyCase {
    const char* legend;
    // `nullopt` leaves the value out of the settings file, which is a different case from a stored
    // 0.
    std::optional<uint32_t> stored;
    bool verifying;
};

void PrintTo(const VerifyCase& c, std::ostream* os) { *os << c.legend; }

class VerifyChecksums : public PortSetupPanelTest,
                        public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyChecksums, AWrongChecksumIsDroppedAndCountedOnlyWhenAskedFor) {
    const VerifyCase& c = GetParam();
    if (c.stored) {
        ASSERT_TRUE(TempSettings::storeNumber(gps::VerifyChecksumsValue, *c.stored));
    }
    port->LoadPortSettings();
    openPanel();
    EXPECT_EQ(gps::sentenceAssembler->verifyChecksums(), c.verifying);
    EXPECT_EQ(port->checksumErrorsShown(), c.verifying);
    if (c.verifying) {
        EXPECT_EQ(port->checksumErrorsText(), u"Wrong checksums: 0");
    }

    send(Gga + Rmc);
    ticks(1);
    // Expected in both modes: even an accepted Rmc, whose own time is 123520, leaves this text at
    // the time from the Gga.
    EXPECT_STREQ(navState.utcText, "12:35:19");  // the GGA's checksum is right
    EXPECT_EQ(navState.speedKmh, c.verifying ? 0 : 41);
    // The sentence field shows the last sentence that was accepted, so it stays on Gga when Rmc is
    // dropped. The raw echo below has both, because it shows the received bytes whatever the check
    // decides.
    EXPECT_EQ(port->getText(ids::SentenceEdit), FromWindows1252(c.verifying ? Gga : Rmc));
    EXPECT_EQ(port->getText(ids::RawEdit), FromWindows1252(Gga + Rmc));
    EXPECT_EQ(gps::sentenceAssembler->checksumDropped(), c.verifying ? 1u : 0u);
    if (c.verifying) {
        EXPECT_EQ(port->checksumErrorsText(), u"Wrong checksums: 1");
    }
    EXPECT_EQ(TempSettings::number(gps::VerifyChecksumsValue), c.stored);  // never written
}

INSTANTIATE_TEST_SUITE_P(Settings, VerifyChecksums,
                         ::testing::Values(VerifyCase{"missing", std::nullopt, false},
                                           VerifyCase{"0", 0u, false},
                                           VerifyCase{"1", 1u, true}));

// Needs no fixture: `DeviceText` is called without a panel and works from the given path alone.
// The prefix is removed when something follows it, so "/dev/" by itself stays whole, and a path
// elsewhere is shown in full.
TEST(PortDeviceText, ShowsThePathWithoutItsDevFolder) {
    using platform::PortDevice;
    EXPECT_EQ(PortSetupPanel::DeviceText(PortDevice{"/dev/ttyUSB0"}), u"ttyUSB0");
    EXPECT_EQ(PortSetupPanel::DeviceText(PortDevice{"/dev/pts/7"}), u"pts/7");
    EXPECT_EQ(PortSetupPanel::DeviceText(PortDevice{"/tmp/gps"}), u"/tmp/gps");
    EXPECT_EQ(PortSetupPanel::DeviceText(PortDevice{"/dev/"}), u"/dev/");
    EXPECT_EQ(PortSetupPanel::DeviceText(std::nullopt), u"-");
    // Network sources by what they are; a malformed one as it is written.
    EXPECT_EQ(PortSetupPanel::DeviceText(PortDevice{"gpsd:localhost"}), u"gpsd localhost:2947");
    EXPECT_EQ(PortSetupPanel::DeviceText(PortDevice{"tcp:192.168.1.5:10110"}),
              u"tcp 192.168.1.5:10110");
    EXPECT_EQ(PortSetupPanel::DeviceText(PortDevice{"tcp:[::1]:10110"}), u"tcp [::1]:10110");
    // A tcp source without a port number counts as malformed here, unlike gpsd, which has a
    // default.
    EXPECT_EQ(PortSetupPanel::DeviceText(PortDevice{"tcp:localhost"}), u"tcp:localhost");
}

// Start-up: the port loader runs right after the units, opening the stored port; tear-down
// stops the link.
class StepRecorder final : public LifecycleObserver {
public:
    // Builds a string from the view, so the recorded name does not depend on the caller's buffer
    // after the call returns.
    void onStep(std::string_view step) override { steps.emplace_back(step); }
    std::vector<std::string> steps;
};

// Does not build on the panel fixture, because here `StartUp` itself creates the GPS input and the
// screens.
class PortStartUpTest : public testing::ScreenTest {
protected:
    Pty pty;
    TempSettings settings;
    StepRecorder recorder;
};

TEST_F(PortStartUpTest, StartUpOpensTheStoredPortAfterTheUnitsAndTearDownEndsTheLink) {
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(TempSettings::storeNumber(gps::PortIndexValue, 6));
    ASSERT_TRUE(TempSettings::storeNumber(gps::ReceiverIndexValue, 2));
    platform::SetPortOverride("COM6:", pty.path());
    // Settings, override and observer must be in place before `StartUp`, which reads the stored
    // indices, opens the port and reports its steps as it goes.
    lifecycleObserver = &recorder;
    StartUp();
    ASSERT_NE(gps::serialLink, nullptr);
    EXPECT_TRUE(gps::serialLink->hasPort());
    EXPECT_TRUE(gps::serialLink->readerRunning());
    EXPECT_EQ(pty.writtenByPort(), InitBytes);  // "GNS9830"
    EXPECT_TRUE(clock.isRunning(*screens.portSetup, gps::AssemblerTimerId));
    // Gives the position of a step's first occurrence, so a difference of one means that the two
    // steps ran back to back.
    const auto at = [&](const char* step) {
        return std::find(recorder.steps.begin(), recorder.steps.end(), step) -
               recorder.steps.begin();
    };
    EXPECT_EQ(at("LoadPortSettings"), at("loadUnits") + 1);

    navState = NavState{};
    ASSERT_TRUE(pty.write(Gga));
    // The reader stores byte by byte: wait for the whole sentence before the tick drains.
    ASSERT_TRUE(WaitFor([&] {
        return gps::serialLink->ring().unreadCount() >= static_cast<int32_t>(Gga.size());
    }));
    clock.advance(100);
    EXPECT_EQ(navState.satsInUse, 8);

    // Qualified because inside the test the plain name means the fixture's own `TearDown`.
    // Afterwards the two GPS globals are null and no timer is left running on the clock.
    marvenna::TearDown();
    EXPECT_EQ(gps::serialLink, nullptr);
    EXPECT_EQ(gps::sentenceAssembler, nullptr);
    EXPECT_EQ(clock.runningCount(), 0);
}

}  // namespace
}  // namespace marvenna
