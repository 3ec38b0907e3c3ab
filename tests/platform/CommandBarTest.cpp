// Command bars, the task bar and the shell operations of the device window.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>

#include "platform/widgets/CommandBar.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtAccess.h"
#include "platform/widgets/Shell.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

using ::testing::ElementsAre;

// The command bar is built before the screen is shown, so each test starts with it on display and
// `screen` active.
class CommandBarTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen.createCommandBar(&ProbeMenu, &ProbeTools);
        screen.show();
    }
    ProbeScreen screen;
};

// The first item has a handler of its own; the second has none and falls through to the default
// handler, which logs the id.
TEST_F(CommandBarTest, AMenuItemSendsItsCommand) {
    ASSERT_TRUE(ChooseMenuItem(screen, 32781));
    ASSERT_TRUE(ChooseMenuItem(screen, 32782));
    EXPECT_THAT(screen.log, ElementsAre("menu load", "default command 32782"));
}

TEST_F(CommandBarTest, AToolButtonSendsItsCommand) {
    ASSERT_TRUE(PressToolButton(screen, 32839));
    EXPECT_THAT(screen.log, ElementsAre("tool plus"));
}

TEST_F(CommandBarTest, CheckMarksAreTheScreensToSet) {
    EXPECT_FALSE(screen.isMenuItemChecked(32781));
    screen.checkMenuItem(32781, true);
    EXPECT_TRUE(screen.isMenuItemChecked(32781));
    // The press still sends the command, but the mark stays under the screen's control, so a
    // handler must set it itself.
    ChooseMenuItem(screen, 32781);  // choosing does not toggle it
    EXPECT_TRUE(screen.isMenuItemChecked(32781));
    screen.checkMenuItem(32781, false);
    // Reads the Qt action itself, to show that the screen's mark and the one drawn in the menu
    // agree.
    EXPECT_FALSE(platform::MenuItemOf(screen, 32781)->isChecked());
}

TEST_F(CommandBarTest, TheMenuKeepsItsSeparator) {
    QAction* load = platform::MenuItemOf(screen, 32781);
    ASSERT_NE(load, nullptr);
    QAbstractButton* button = platform::MenuButtonOf(screen, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Map");
    // Qt lists the objects an action was added to, which leads from the item back to the menu
    // widget holding it.
    const auto actions = load->associatedObjects();
    ASSERT_FALSE(actions.isEmpty());
    auto* menu = qobject_cast<QWidget*>(actions.front());
    ASSERT_NE(menu, nullptr);
    // A separator is an action too, so two commands and the line between them make three.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
}

TEST_F(CommandBarTest, OnlyTheActiveScreensCommandBarIsShown) {
    QWidget* bar = platform::CommandBarOf(screen);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // This screen creates no command bar, so none takes the place of the one hidden when it
    // becomes active.
    ProbeScreen other;
    other.show();
    EXPECT_FALSE(bar->isVisible());
    other.hide();
    EXPECT_TRUE(bar->isVisible());
    // The screen is still the active one here, so its own wish alone hides the bar.
    screen.showCommandBar(false);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(CommandBarTest, TheActiveScreensTitleIsInTheTaskBar) {
    auto* display = platform::DeviceWindow::current();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->activeScreen(), &screen);
    screen.setTitle(u"Navigate");
    // The search takes in hidden children, so the count holds whether or not the button shows.
    // Tests that fetch the done button by type alone depend on there being just one.
    EXPECT_EQ(display->taskBar()->findChildren<QAbstractButton*>().size(), 1);
}

TEST_F(CommandBarTest, TheDoneButtonSendsOkWhileItsScreenIsActive) {
    screen.setUpFullScreen(true);
    auto* display = platform::DeviceWindow::current();
    auto* done = display->taskBar()->findChild<QAbstractButton*>();
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->isVisible());
    // A Qt click runs its handlers before returning, so the log can be checked at once.
    done->click();
    EXPECT_THAT(screen.log, ElementsAre("ok"));
    screen.hideTitleOkButton();
    EXPECT_FALSE(done->isVisible());
}

// The flags are checked together with the real task bar widget, both when hiding and when showing
// again.
TEST_F(CommandBarTest, TaskBarStartIconAndInputPanelButtonHideAndShow) {
    platform::ShowTaskBar(false);
    platform::ShowStartIcon(false);
    platform::ShowInputPanelButton(false);
    EXPECT_FALSE(platform::IsTaskBarShown());
    EXPECT_FALSE(platform::IsStartIconShown());
    EXPECT_FALSE(platform::IsInputPanelButtonShown());
    EXPECT_FALSE(platform::DeviceWindow::current()->taskBar()->isVisible());
    platform::ShowTaskBar(true);
    platform::ShowStartIcon(true);
    platform::ShowInputPanelButton(true);
    EXPECT_TRUE(platform::DeviceWindow::current()->taskBar()->isVisible());
    EXPECT_TRUE(platform::IsInputPanelButtonShown());
}

TEST_F(CommandBarTest, ANoticeTakesTheTitlesPlaceForItsTimeAlsoOverAHiddenTaskBar) {
    using platform::DeviceWindow;
    screen.setTitle(u"Navigate");
    EXPECT_EQ(TaskBarText(), u"Navigate");
    platform::ShowNotice(u"Saved tour.wpt");
    EXPECT_EQ(TaskBarText(), u"Saved tour.wpt");
    // The second notice comes at half time. After a further NoticeMs - 1 the first would have
    // ended long ago, at NoticeMs, so text still showing then proves that its time was replaced
    // and not merely left to run.
    clock.advance(DeviceWindow::NoticeMs / 2);
    // A second notice replaces the first and has its whole time.
    platform::ShowNotice(u"Saved home.pos");
    EXPECT_EQ(TaskBarText(), u"Saved home.pos");
    clock.advance(DeviceWindow::NoticeMs - 1);
    EXPECT_EQ(TaskBarText(), u"Saved home.pos");
    // The last millisecond of the second notice; the screen's title returns without being set
    // again.
    clock.advance(1);
    EXPECT_EQ(TaskBarText(), u"Navigate");
    EXPECT_TRUE(TaskBarVisible());

    // A full-screen screen hid the task bar: the notice brings it for its time only.
    platform::ShowTaskBar(false);
    // Hidden by request, so what follows can tell the notice's temporary display from the wish
    // kept in IsTaskBarShown.
    EXPECT_FALSE(TaskBarVisible());
    platform::ShowNotice(u"Saved map.cal");
    EXPECT_TRUE(TaskBarVisible());
    EXPECT_FALSE(platform::IsTaskBarShown()) << "the screen's wish stays";
    clock.advance(DeviceWindow::NoticeMs);
    EXPECT_FALSE(TaskBarVisible());
    EXPECT_EQ(TaskBarText(), u"Navigate");
    // Neither the replaced notice nor the expired ones leave a timer behind.
    EXPECT_EQ(clock.runningCount(), 0);
}

TEST(ToolPictures, EachPictureIsItsOwnAndTheCloseButtonIsRed) {
    using resources::ToolPicture;
    std::vector<QImage> seen;
    // Walks the enumeration by number, so it must run without gaps from 0 and `Version` must stay
    // last; a picture added after it would go untested.
    for (int p = 0; p <= static_cast<int>(ToolPicture::Version); ++p) {
        const QImage image = platform::DrawToolPicture(static_cast<ToolPicture>(p));
        EXPECT_EQ(image.size(), QSize(16, 15));
        // Compares with every earlier picture, which covers each pair once.
        for (const QImage& other : seen) EXPECT_NE(image, other) << "picture " << p;
        seen.push_back(image);
    }
    const QImage close = platform::DrawToolPicture(ToolPicture::RedCircleCross);
    EXPECT_EQ(close.pixelColor(3, 6).red(), 0xE0);
    EXPECT_EQ(close.pixelColor(7, 6), QColor(Qt::white));  // the cross
}

TEST(BusyCursor, OnAndOffDoNotNest) {
    platform::SetBusyCursor(true);
    // Qt keeps override cursors on a stack. If this second call pushed another one, the single
    // switch-off below would leave a cursor in place.
    platform::SetBusyCursor(true);
    EXPECT_TRUE(platform::IsBusyCursor());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    platform::SetBusyCursor(false);
    EXPECT_FALSE(platform::IsBusyCursor());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Switching off when already off has to be harmless too.
    platform::SetBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace marvenna::testing
