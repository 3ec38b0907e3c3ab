/*
 * Drives the started program from its main menu and checks which screens are visible, which one
 * has the focus and how deep the shared screenStack is. Opening a screen adds an entry while the
 * opener stays visible beneath; GoBack hides the screen, removes the entry and gives the opener
 * the focus. Every test therefore calls Start() first, and a round trip has to end at depth 0. The
 * other tests cover the menu's keys, timers, painting, modal result and accessibility state.
 */
#include <QAccessible>
#include <QTest>
#include <QTimer>

#include "platform/widgets/QtAccess.h"

#include "resources/Commands.h"
#include "tests/shell/ShellFixture.h"

using namespace marvenna;
using namespace marvenna::testing;
namespace ids = resources::mainmenu;

namespace {
using MainMenuTest = ShellTest;
}

TEST_F(MainMenuTest, ButtonsOpenTheirScreensOverTheMenu) {
    Start();
    struct Case {
        int button;
        platform::Dialog* target;
    } const cases[] = {
        {ids::MapButton, screens.map},           {ids::HsiButton, screens.hsi},
        {ids::NavigateButton, screens.navigate}, {ids::RouteEditButton, screens.routeEditor},
        {ids::TraceButton, screens.trace},       {ids::SetupButton, screens.setup},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Press(*screens.mainMenu, c.button));
        EXPECT_TRUE(c.target->isVisible());
        EXPECT_TRUE(screens.mainMenu->isVisible()) << "the opener stays shown beneath";
        // The depth counts the steps back to the menu, not the screens on show: 0 at the menu, 1
        // here although two screens are visible.
        EXPECT_EQ(screenStack.count(), 1);
        GoBack(*c.target);
        EXPECT_FALSE(c.target->isVisible());
        EXPECT_TRUE(screens.mainMenu->hasFocus());
        EXPECT_EQ(screenStack.count(), 0);
    }
}

TEST_F(MainMenuTest, MainNavigateHsiAndBackTwice) {
    Start();
    Press(*screens.mainMenu, ids::NavigateButton);
    // Opened directly with Navigate as the opener, which gives the second level: menu to Navigate
    // is 1, Navigate to HSI is 2.
    OpenScreen(*screens.navigate, *screens.hsi);  // Navigate's "HSI" button
    EXPECT_EQ(screenStack.count(), 2);
    GoBack(*screens.hsi);  // a tap on an HSI readout
    EXPECT_FALSE(screens.hsi->isVisible());
    EXPECT_TRUE(screens.navigate->hasFocus());
    GoBack(*screens.navigate);  // "Main"
    EXPECT_TRUE(screens.mainMenu->hasFocus());
    EXPECT_EQ(screenStack.count(), 0);
    // Back with an empty stack only hides.
    screens.hsi->show();
    // show() put nothing on the stack, so there is no opener to return to; the screen must still
    // hide.
    GoBack(*screens.hsi);
    EXPECT_FALSE(screens.hsi->isVisible());
}

TEST_F(MainMenuTest, VersionBoxOnLowerCaseVAndOnTheToolButton) {
    Start();
    screens.mainMenu->setFocus();
    Type(*screens.mainMenu, u"V");
    EXPECT_TRUE(prompts.boxes().empty()) << "upper-case V does nothing";
    Type(*screens.mainMenu, u"v");
    ASSERT_EQ(prompts.boxes().size(), 1u);
    // A copy, so the first record can still be compared whole after the second box is added to the
    // list.
    const BoxRecord box = prompts.boxes()[0];
    EXPECT_EQ(box.caption, u"INFO");
    EXPECT_EQ(box.style, platform::BoxStyle::OkInformation);
    // The compared text is 15 characters long, counting the blank and the line break; a size above
    // 15 thus proves that more follows.
    EXPECT_EQ(box.text.substr(0, 15), u"Version 5.5.0 \n");
    EXPECT_GT(box.text.size(), 15u) << "a second line names the program and its build";
    EXPECT_TRUE(screens.mainMenu->hasFocus());

    ASSERT_TRUE(PressToolButton(*screens.mainMenu, resources::commands::Version));
    EXPECT_EQ(prompts.boxes().size(), 2u);
    EXPECT_EQ(prompts.boxes()[1], box);
}

TEST_F(MainMenuTest, OkKeyAndTimersAreConsumed) {
    Start();
    PressOk(*screens.mainMenu);
    EXPECT_TRUE(screens.mainMenu->isVisible());
    screens.mainMenu->startTimer(151, 100);
    // Ten periods of 100 ms on the test's clock, so nothing waits in real time.
    clock.advance(1000);  // consumed without action: nothing to see, nothing must break
    screens.mainMenu->stopTimer(151);
    EXPECT_TRUE(screens.mainMenu->isVisible());
}

TEST_F(MainMenuTest, BlueBackgroundAndPlatformButtons) {
    Start();
    screens.mainMenu->repaint();
    EXPECT_EQ(PixelOf(*screens.mainMenu, platform::BackgroundId, 1, 1), QColor(0, 0, 255));
    EXPECT_NE(PixelOf(*screens.mainMenu, ids::MapButton, 5, 5), QColor(0, 0, 255));
}

TEST_F(MainMenuTest, AdDomumEndsTheModalRunWithOne) {
    Start();
    // Queued before runModal(), which blocks: its event loop delivers the press that ends it.
    QTimer::singleShot(0, [] { Press(*screens.mainMenu, ids::QuitButton); });
    EXPECT_EQ(screens.mainMenu->runModal(), 1);
}

TEST_F(MainMenuTest, SetupShowsTheCurrentSeparation) {
    Start();
    navState.geoidSeparation = 35;  // as a GGA sentence leaves it
    Press(*screens.mainMenu, ids::SetupButton);
    EXPECT_EQ(screens.displaySetup->getText(resources::displaysetuppanel::GeoidSeparationEdit),
              u"35");
    // Opening Setup only reads the separation; showing it must not write it back changed.
    EXPECT_EQ(navState.geoidSeparation, 35);
    EXPECT_TRUE(screens.setup->isVisible());
}

TEST_F(MainMenuTest, TheRouteEditorsCloseButtonReturnsToTheMenuOnEveryVisit) {
    Start();
    // Enough visits to fill the stack twice over if each left an entry behind: a capacity of 8
    // would give 17.
    for (int visit = 0; visit < 2 * ScreenStack::Capacity + 1; ++visit) {
        ASSERT_TRUE(Press(*screens.mainMenu, ids::RouteEditButton)) << "visit " << visit;
        ASSERT_TRUE(screens.routeEditor->isVisible()) << "visit " << visit;
        ASSERT_TRUE(PressToolButton(*screens.routeEditor, resources::commands::CloseRouteEditor));
        EXPECT_FALSE(screens.routeEditor->isVisible()) << "visit " << visit;
        EXPECT_TRUE(screens.mainMenu->hasFocus()) << "visit " << visit;
        ASSERT_EQ(screenStack.count(), 0) << "visit " << visit;
    }
}

TEST_F(MainMenuTest, TheMenusButtonsUnderTheMapOrTheHsiAreNotShowingAndDoNotAct) {
    Start();
    for (int opener : {ids::MapButton, ids::HsiButton}) {
        ASSERT_TRUE(Press(*screens.mainMenu, opener));
        QAccessibleInterface* trace = QAccessible::queryAccessibleInterface(
            platform::ControlWidget(*screens.mainMenu, ids::TraceButton));
        ASSERT_NE(trace, nullptr);
        // Covered, not hidden: the menu is still visible beneath, so its button reports offscreen
        // but not invisible.
        EXPECT_TRUE(trace->state().offscreen) << opener;
        EXPECT_FALSE(trace->state().invisible) << opener;
        trace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Runs the event loop for a while, so that a press taking effect late would be noticed
        // too.
        QTest::qWait(250);
        EXPECT_FALSE(screens.trace->isVisible()) << opener;
        EXPECT_EQ(screenStack.count(), 1) << opener;
        platform::Dialog* top = opener == ids::MapButton
                                    ? static_cast<platform::Dialog*>(screens.map)
                                    : static_cast<platform::Dialog*>(screens.hsi);
        GoBack(*top);
        EXPECT_FALSE(trace->state().offscreen) << opener;
    }
}
