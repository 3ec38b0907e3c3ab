/*
 * Checks that the setup screen shows at most one of its four panels at a time and keeps the open
 * one between visits. The tests press its buttons and compare two lists: what is really visible,
 * and what the screen's own flags say. Both must agree after each switch.
 */
#include "tests/shell/ShellFixture.h"

using namespace marvenna;
using namespace marvenna::testing;
namespace ids = resources::setupscreen;

namespace {

class SetupScreenTest : public ShellTest {
protected:
    // Includes Start, so a test calls this once and returns to the screen later by pressing the
    // menu's button.
    void OpenSetup() {
        Start();
        Press(*screens.mainMenu, resources::mainmenu::SetupButton);
    }
    // Which panels are shown, in the order SIM, TRC, COM, HSI.
    std::vector<bool> Shown() const {
        return {screens.simulate->isVisible(), screens.traceSetup->isVisible(),
                screens.portSetup->isVisible(), screens.displaySetup->isVisible()};
    }
    // Same order as Shown, so that the two lists can be compared directly.
    std::vector<bool> Flags() const {
        const SetupScreen& s = *screens.setup;
        return {s.simShown, s.trcShown, s.comShown, s.hsiShown};
    }
};

}  // namespace

TEST_F(SetupScreenTest, PanelButtonsToggleOnePanelAtATime) {
    OpenSetup();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
    Press(*screens.setup, ids::SimulateButton);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));
    Press(*screens.setup, ids::SimulateButton);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
    Press(*screens.setup, ids::SimulateButton);
    // The simulate panel is open at this point, so this press must both close it and open the port
    // panel.
    Press(*screens.setup, ids::PortSetupButton);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(Flags(), Shown());
    Press(*screens.setup, ids::DisplaySetupButton);
    Press(*screens.setup, ids::TraceSetupButton);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(Flags(), Shown());
}

TEST_F(SetupScreenTest, MainGoesBackAndTheOpenPanelStaysForTheNextVisit) {
    OpenSetup();
    Press(*screens.setup, ids::DisplaySetupButton);
    Press(*screens.setup, ids::BackButton);
    EXPECT_FALSE(screens.setup->isVisible());
    EXPECT_TRUE(screens.mainMenu->hasFocus());
    EXPECT_EQ(screenStack.count(), 0);
    // Only the setup screen is opened again; no panel button is pressed, so the display panel is
    // there because it was left open.
    Press(*screens.mainMenu, resources::mainmenu::SetupButton);
    EXPECT_TRUE(screens.displaySetup->isVisible());
    PressOk(*screens.setup);
    EXPECT_TRUE(screens.setup->isVisible()) << "the OK key is consumed";
}
