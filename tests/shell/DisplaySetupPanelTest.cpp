#include <fstream>

#include "core/Windows1252.h"
#include "platform/drawing/NightPalette.h"
#include "platform/widgets/Shell.h"
#include "tests/shell/ShellFixture.h"
#include "tests/team/Broker.h"

using namespace marvenna;
using namespace marvenna::testing;
namespace ids = resources::displaysetuppanel;

namespace {

class DisplaySetupPanelTest : public ShellTest {
protected:
    // Goes through the main menu and the setup screen, so Start must have run first.
    void OpenPanel() {
        Press(*screens.mainMenu, resources::mainmenu::SetupButton);
        Press(*screens.setup, resources::setupscreen::DisplaySetupButton);
    }
    // Feet, knots, nautical miles: the same order as in HsiUnits, so one expected list can serve
    // for both.
    std::vector<bool> Boxes() const {
        const DisplaySetupPanel& p = *screens.displaySetup;
        return {p.isChecked(ids::FeetCheckBox), p.isChecked(ids::KnotsCheckBox),
                p.isChecked(ids::NauticalMilesCheckBox)};
    }
    std::vector<bool> HsiUnits() const {
        return {screens.hsi->feet, screens.hsi->knots, screens.hsi->nauticalMiles};
    }
    // Reads the file afresh on each call, from the path that SetUp gave to the settings; a missing
    // file gives an empty string.
    std::string SettingsText() const {
        std::ifstream in(folder.file("settings.ini"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

// With nothing stored, all three units are off and the separation is 48, and the missing values
// raise no message box.
TEST_F(DisplaySetupPanelTest, FirstRunIsMetricWithSeparation48) {
    Start();
    EXPECT_EQ(Boxes(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(screens.displaySetup->getText(ids::GeoidSeparationEdit), u"48");
    EXPECT_EQ(navState.geoidSeparation, 48);
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(DisplaySetupPanelTest, UnitsAreStoredAndRestoredAcrossStartUps) {
    Start();
    OpenPanel();
    ASSERT_TRUE(Press(*screens.displaySetup, ids::FeetCheckBox));
    EXPECT_EQ(HsiUnits(), (std::vector<bool>{true, false, false}));
    // Only the value that changed is written, in a settings file a person can read.
    const std::string text = SettingsText();
    EXPECT_NE(text.find("AltFeet=1"), std::string::npos) << text;
    EXPECT_EQ(text.find("SpeedKts"), std::string::npos) << text;
    EXPECT_EQ(text.find("DistNM"), std::string::npos) << text;
    Press(*screens.displaySetup, ids::NauticalMilesCheckBox);
    Stop();

    Start();
    EXPECT_EQ(Boxes(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(screens.displaySetup->feet);
    EXPECT_TRUE(screens.displaySetup->nauticalMiles);
    EXPECT_EQ(HsiUnits(), (std::vector<bool>{true, false, true}));
}

// The map's scale bar follows the distance units: set by the boxes, and at start-up from
// the stored values.
TEST_F(DisplaySetupPanelTest, TheMapsScaleBarTakesTheDistanceUnits) {
    Start();
    EXPECT_EQ(screens.map->scaleUnits(), (map::ScaleUnits{false, false}));
    OpenPanel();
    ASSERT_TRUE(Press(*screens.displaySetup, ids::NauticalMilesCheckBox));
    EXPECT_EQ(screens.map->scaleUnits(), (map::ScaleUnits{true, false}));
    ASSERT_TRUE(Press(*screens.displaySetup, ids::FeetCheckBox));
    EXPECT_EQ(screens.map->scaleUnits(), (map::ScaleUnits{true, true}));
    Stop();
    Start();
    EXPECT_EQ(screens.map->scaleUnits(), (map::ScaleUnits{true, true}));
}

// Two copies of the program on one settings file, each with its own panel loaded before the
// other saved: each save writes the unit it changed and keeps the other copy's.
TEST_F(DisplaySetupPanelTest, TwoCopiesOnOneSettingsFileKeepEachOthersUnits) {
    Start();
    OpenPanel();
    {
        DisplaySetupPanel other(*screens.setup);
        other.create();
        other.loadUnits();
        other.show();
        ASSERT_TRUE(Press(*screens.displaySetup, ids::FeetCheckBox));  // this copy: feet
        ASSERT_TRUE(Press(other, ids::KnotsCheckBox));                  // the other: knots
        ASSERT_TRUE(Press(*screens.displaySetup, ids::NauticalMilesCheckBox));
        ASSERT_TRUE(Press(other, ids::KnotsCheckBox));  // back to km/h
        ASSERT_TRUE(Press(other, ids::KnotsCheckBox));  // and knots again
    }
    EXPECT_TRUE(prompts.boxes().empty());
    const std::string text = SettingsText();
    EXPECT_NE(text.find("AltFeet=1"), std::string::npos) << text;
    EXPECT_NE(text.find("SpeedKts=1"), std::string::npos) << text;
    EXPECT_NE(text.find("DistNM=1"), std::string::npos) << text;
    Stop();

    Start();
    EXPECT_EQ(Boxes(), (std::vector<bool>{true, true, true}));
}

// A partly filled settings file: the stored unit is used, and the two missing ones count as off
// instead of spoiling the load.
TEST_F(DisplaySetupPanelTest, OnlyAltFeetStored) {
    {
        // The inner block destroys this key before start-up opens the settings itself.
        platform::RegistryKey key;
        ASSERT_TRUE(key.open());
        key.writeNumber(u"AltFeet", 1);
    }
    Start();
    EXPECT_EQ(Boxes(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(HsiUnits(), (std::vector<bool>{true, false, false}));
}

TEST_F(DisplaySetupPanelTest, UnusableSettingsFileSaysSoAndKeepsMetric) {
    // The settings file's folder is a plain file: the key can be neither opened nor created.
    std::ofstream(folder.file("blocker")) << "x";
    // Replaces the path set by SetUp, and has to come before Start, which does the loading.
    platform::RegistryKey::setSettingsFile(folder.file("blocker") + "/settings.ini");
    Start();
    // The units loader says so, and so does the port loader after it.
    const BoxRecord cannotGet{u"can't get preferences! default setup", u"Error",
                              platform::BoxStyle::OkForeground};
    ASSERT_EQ(prompts.boxes().size(), 2u);
    EXPECT_EQ(prompts.boxes()[0], cannotGet);
    EXPECT_EQ(prompts.boxes()[1], cannotGet);
    EXPECT_EQ(HsiUnits(), (std::vector<bool>{false, false, false}));

    OpenPanel();
    Press(*screens.displaySetup, ids::KnotsCheckBox);
    ASSERT_EQ(prompts.boxes().size(), 3u);
    EXPECT_EQ(prompts.boxes()[2], (BoxRecord{u"can't set preferences! ", u"Error",
                                             platform::BoxStyle::OkForeground}));
    EXPECT_TRUE(screens.displaySetup->isChecked(ids::KnotsCheckBox)) << "the box has changed";
    EXPECT_FALSE(screens.displaySetup->knots) << "the flags keep their state";
    EXPECT_EQ(HsiUnits(), (std::vector<bool>{false, false, false}));
}

TEST_F(DisplaySetupPanelTest, SeparationFieldSetsTheSeparation) {
    Start();
    OpenPanel();
    // Emptying the field also makes the digit typed below its whole text, so the separation goes
    // from 48 to 0 and then to 7.
    screens.displaySetup->setText(ids::GeoidSeparationEdit, u"");
    EXPECT_EQ(navState.geoidSeparation, 0) << "a cleared field gives 0";
    ASSERT_TRUE(Press(*screens.displaySetup, ids::GeoidSeparationEdit));
    Type(*screens.displaySetup, u"7");
    EXPECT_EQ(navState.geoidSeparation, 7);
}

// "Share...": the NMEA output's and the team's values in one form; what is taken is checked,
// only what changed is stored, and both start again with it.
TEST_F(DisplaySetupPanelTest, ShareStoresCheckedValuesAndStartsTheOutputAgain) {
    std::ofstream(folder.file("settings.ini")) << "[SOFTWARE.Apps.ZEQ-HSI]\nTeamTopic=team/a\n";
    Start();
    OpenPanel();
    // Cancelled: nothing.
    prompts.cancelForm();
    ASSERT_TRUE(Press(*screens.displaySetup, ids::ShareButton));
    ASSERT_EQ(prompts.forms().size(), 1u);
    EXPECT_EQ(prompts.forms()[0].caption, u"Sharing");
    EXPECT_EQ(prompts.forms()[0].names,
              (std::vector<std::u16string>{u"NMEA out", u"NMEA echo", u"Broker", u"Topic", u"Name",
                                           u"Interval [s]", u"Credentials", u"CA file"}));
    EXPECT_EQ(prompts.forms()[0].values[3], u"team/a");  // as stored
    const std::string before = SettingsText();

    // Refused, each with its reason, storing nothing.
    struct Refused {
        const char16_t* field;
        const char16_t* value;
        const char16_t* reason;  // the start of the text after "can't set sharing! "
    };
    const Refused refused[] = {
        {u"NMEA out", u"tcp:port", u"NMEA out:"}, {u"NMEA echo", u"2", u"NMEA echo:"},
        {u"Broker", u"a b", u"Broker:"},          {u"Interval [s]", u"0", u"Interval:"},
        {u"Interval [s]", u"5s", u"Interval:"},
    };
    for (const Refused& r : refused) {
        prompts.clear();
        prompts.takeForm({{r.field, r.value}});
        ASSERT_TRUE(Press(*screens.displaySetup, ids::ShareButton));
        ASSERT_EQ(prompts.boxes().size(), 1u) << ToUtf8(r.value);
        EXPECT_EQ(
            prompts.boxes()[0].text.rfind(std::u16string(u"can't set sharing! ") + r.reason, 0), 0u)
            << ToUtf8(prompts.boxes()[0].text);
        EXPECT_EQ(SettingsText(), before);
    }
    prompts.clear();
    prompts.takeForm({{u"Broker", u"localhost"}, {u"Name", u"a/b"}});
    ASSERT_TRUE(Press(*screens.displaySetup, ids::ShareButton));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text.rfind(u"can't set sharing! Name:", 0), 0u);

    // Taken: the output listens at once, and the values are stored, only those that changed.
    const uint16_t port = team::testing::FreePort();
    prompts.clear();
    prompts.takeForm({{u"NMEA out", FromWindows1252("tcp:127.0.0.1:" + std::to_string(port))},
                      {u"NMEA echo", u"1"}});
    ASSERT_TRUE(Press(*screens.displaySetup, ids::ShareButton));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_TRUE(team::testing::Accepts(port));
    const std::string text = SettingsText();
    EXPECT_NE(text.find("NmeaOut=tcp:127.0.0.1:" + std::to_string(port)), std::string::npos)
        << text;
    EXPECT_NE(text.find("NmeaOutEcho=1"), std::string::npos) << text;
    EXPECT_EQ(text.find("TeamBroker"), std::string::npos) << text;
    EXPECT_EQ(text.find("TeamCA"), std::string::npos) << text;
    EXPECT_NE(text.find("TeamTopic=team/a"), std::string::npos) << text;
}

// The night mode is one state: the HSI's scheme tap and the panel's "Night" box switch it
// for every screen, each shows what the other did, and "NightMode" keeps it across
// start-ups (missing: day).
TEST_F(DisplaySetupPanelTest, NightModeIsOneStateOfTheHsiTapAndTheBoxAndIsKept) {
    Start();
    EXPECT_FALSE(platform::IsNight());
    EXPECT_FALSE(screens.displaySetup->isChecked(ids::NightCheckBox));
    EXPECT_TRUE(screens.hsi->dayScheme);

    Press(*screens.mainMenu, resources::mainmenu::HsiButton);
    ASSERT_TRUE(screens.hsi->isVisible());
    Tap(*screens.hsi, 50, 250);  // the scheme zone
    EXPECT_TRUE(platform::IsNight());
    EXPECT_FALSE(screens.hsi->dayScheme);
    EXPECT_TRUE(screens.displaySetup->isChecked(ids::NightCheckBox));
    EXPECT_NE(SettingsText().find("NightMode=1"), std::string::npos) << SettingsText();
    Tap(*screens.hsi, 10, 10);  // a readout: back to the main menu

    OpenPanel();
    ASSERT_TRUE(Press(*screens.displaySetup, ids::NightCheckBox));
    EXPECT_FALSE(platform::IsNight());
    EXPECT_TRUE(screens.hsi->dayScheme);
    EXPECT_FALSE(screens.displaySetup->isChecked(ids::NightCheckBox));
    EXPECT_NE(SettingsText().find("NightMode=0"), std::string::npos) << SettingsText();
    ASSERT_TRUE(Press(*screens.displaySetup, ids::NightCheckBox));
    EXPECT_TRUE(platform::IsNight());
    EXPECT_FALSE(screens.hsi->dayScheme);
    EXPECT_TRUE(prompts.boxes().empty());
    Stop();

    platform::ShowNight(false);  // what a new run starts with
    Start();
    EXPECT_TRUE(platform::IsNight());
    EXPECT_TRUE(screens.displaySetup->isChecked(ids::NightCheckBox));
    EXPECT_FALSE(screens.hsi->dayScheme);
    EXPECT_TRUE(prompts.boxes().empty());
}

// A settings file that takes no write: the box says so, and the scheme holds for the run.
TEST_F(DisplaySetupPanelTest, NightModeThatCannotBeStoredSaysSoAndStillShows) {
    Start();
    OpenPanel();
    std::ofstream(folder.file("blocker")) << "x";
    platform::RegistryKey::setSettingsFile(folder.file("blocker") + "/settings.ini");
    ASSERT_TRUE(Press(*screens.displaySetup, ids::NightCheckBox));
    EXPECT_TRUE(platform::IsNight());
    EXPECT_FALSE(screens.hsi->dayScheme);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0],
              (BoxRecord{u"can't set preferences! ", u"Error", platform::BoxStyle::OkForeground}));
}
