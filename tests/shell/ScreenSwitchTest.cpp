// The screen switch: every id registered by start-up, opening by id with the back stack,
// swapping without it (the HSI's OK key to the map), and ids without a screen.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <iterator>
#include <set>

#include "platform/widgets/QtAccess.h"
#include "screenbase/ScreenSwitch.h"
#include "tests/shell/ShellFixture.h"

namespace marvenna::testing {
namespace {

using ScreenSwitchTest = ShellTest;

constexpr ScreenId AllIds[] = {
    ScreenId::MainMenu,   ScreenId::Navigate, ScreenId::GoTo,        ScreenId::Obs,
    ScreenId::GlideSlope, ScreenId::Track,    ScreenId::Route,       ScreenId::Map,
    ScreenId::Hsi,        ScreenId::Trace,    ScreenId::Setup,       ScreenId::Simulate,
    ScreenId::TraceSetup, ScreenId::PortSetup, ScreenId::DisplaySetup, ScreenId::RouteEditor,
};
static_assert(std::size(AllIds) == ScreenCount);

TEST_F(ScreenSwitchTest, StartUpRegistersEveryScreenAndTearDownClearsThem) {
    Start();
    std::set<const platform::Dialog*> distinct;
    for (ScreenId id : AllIds) {
        ASSERT_NE(ScreenOf(id), nullptr) << static_cast<int>(id);
        distinct.insert(ScreenOf(id));
    }
    EXPECT_EQ(distinct.size(), ScreenCount);
    EXPECT_EQ(ScreenOf(ScreenId::Hsi), screens.hsi);
    EXPECT_EQ(ScreenOf(ScreenId::PortSetup), screens.portSetup);
    Stop();
    for (ScreenId id : AllIds) EXPECT_EQ(ScreenOf(id), nullptr) << static_cast<int>(id);
    EXPECT_EQ(screens.hsi, nullptr);
}

TEST_F(ScreenSwitchTest, OpenByIdPushesTheHolderAndBackReturnsToIt) {
    Start();
    ASSERT_TRUE(OpenScreen(*screens.mainMenu, ScreenId::Navigate));
    EXPECT_TRUE(screens.navigate->isVisible());
    EXPECT_TRUE(screens.mainMenu->isVisible()) << "the holder stays shown";
    EXPECT_EQ(screenStack.count(), 1);
    GoBack(*screens.navigate);
    EXPECT_FALSE(screens.navigate->isVisible());
    EXPECT_TRUE(screens.mainMenu->hasFocus());
    EXPECT_EQ(screenStack.count(), 0);
}

TEST_F(ScreenSwitchTest, AnOpenedScreenTakesTheKeysSoItsOkKeySwaps) {
    // The OK key as the window delivers it: to the widget with the keyboard focus, which
    // after the tap on "Map" must be the map, not the main menu underneath.
    Start();
    screens.mainMenu->setFocus();
    ASSERT_TRUE(OpenScreen(*screens.mainMenu, ScreenId::Map));
    EXPECT_TRUE(screens.map->hasFocus());
    QWidget* focus = platform::ScreenWidget(*screens.map)->window()->focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_FALSE(screens.map->isVisible());
    EXPECT_TRUE(screens.hsi->isVisible());
}

TEST_F(ScreenSwitchTest, SwapHidesTheHolderAndLeavesTheStackAlone) {
    Start();
    OpenScreen(*screens.mainMenu, ScreenId::Hsi);
    ASSERT_EQ(screenStack.count(), 1);
    ASSERT_TRUE(SwapScreen(*screens.hsi, ScreenId::Map));
    EXPECT_FALSE(screens.hsi->isVisible());
    EXPECT_TRUE(screens.map->isVisible());
    EXPECT_TRUE(screens.map->hasFocus());
    EXPECT_EQ(screenStack.count(), 1);
    ASSERT_TRUE(SwapScreen(*screens.map, ScreenId::Hsi));
    EXPECT_TRUE(screens.hsi->hasFocus());
    EXPECT_FALSE(screens.map->isVisible());
    GoBack(*screens.hsi);  // back to what opened the HSI, not to the map
    EXPECT_TRUE(screens.mainMenu->hasFocus());
    EXPECT_EQ(screenStack.count(), 0);
}

TEST_F(ScreenSwitchTest, AnIdWithoutAScreenOpensNothing) {
    Start();
    RegisterScreen(ScreenId::Map, nullptr);
    screens.hsi->show();
    EXPECT_FALSE(OpenScreen(*screens.mainMenu, ScreenId::Map));
    EXPECT_EQ(screenStack.count(), 0) << "nothing pushed";
    EXPECT_FALSE(SwapScreen(*screens.hsi, ScreenId::Map));
    EXPECT_TRUE(screens.hsi->isVisible()) << "the holder stays";
    PressOk(*screens.hsi);
    EXPECT_TRUE(screens.hsi->isVisible());
    EXPECT_FALSE(screens.map->isVisible());
}

}  // namespace
}  // namespace marvenna::testing
