// The touch lock through the events a user makes: taps (mouse and touch) at screen pixels of
// the window through Qt's window system path, at zoom 1 and 2 (MARVENNA_TEST_ZOOM), keys
// through the window, the command bar's item, the unlocking hold on the virtual clock, the
// task bar's padlock and a screen reader's press.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWindow>
#include <memory>

#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtAccess.h"
#include "resources/Commands.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/platform/ScreenPixelMouse.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

using platform::DeviceWindow;
using resources::MenuItemKind;

const resources::MenuItem LockItems[] = {
    {MenuItemKind::CheckItem, 32781, "Load"},
    {MenuItemKind::Separator, 0, ""},
    {MenuItemKind::CheckItem, resources::commands::TouchLock, "Touch lock"},
};
const resources::MenuButton LockButtons[] = {{"Map", LockItems}};
const resources::MenuBar LockMenu{145, LockButtons};
const resources::ToolButton LockTools[] = {{32839, resources::ToolPicture::Plus, "add"}};
const resources::ToolBar LockToolBar{155, LockTools};

class TouchLockTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen.create();
        screen.createCommandBar(&LockMenu, &LockToolBar);
        screen.show();
        window = &DeviceWindow::instance();
        mouse = std::make_unique<ScreenPixelMouse>(window);
        screen.log.clear();
    }
    void TearDown() override {
        window->setTouchLocked(false);
        ScreenTest::TearDown();
    }

    // The screen pixel at the middle of `widget` [screen px].
    QPoint middleOf(QWidget* widget) const {
        const QPoint at = widget->mapTo(window, widget->rect().center());
        return at * Zoom();
    }
    void tapAt(QPoint screenPixel) { mouse->tap(screenPixel.x(), screenPixel.y()); }
    // The device pixel (x, y) of the screen [screen px].
    QPoint screenPoint(int x, int y) const {
        QWidget* root = platform::ScreenWidget(screen);
        return root->mapTo(window, QPoint(x, y)) * Zoom();
    }
    // Whether a padlock shows: in the task bar, or as the badge where the task bar is hidden.
    bool padlockShown() const {
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->accessibleName() == "touch locked" && child->isVisible())
                return true;
        }
        return false;
    }
    void lockFromTheMenu() {
        ASSERT_TRUE(ChooseMenuItem(screen, resources::commands::TouchLock));
        ASSERT_TRUE(window->isTouchLocked());
    }

    ProbeScreen screen;
    DeviceWindow* window = nullptr;
    std::unique_ptr<ScreenPixelMouse> mouse;
};

TEST_F(TouchLockTest, RunsAtItsZoom) {
    EXPECT_EQ(window->windowHandle()->devicePixelRatio(), Zoom());
}

TEST_F(TouchLockTest, TheMenuItemLocksAndShowsThePadlockAndItsCheckMark) {
    EXPECT_FALSE(padlockShown());
    lockFromTheMenu();
    EXPECT_TRUE(padlockShown());
    EXPECT_TRUE(screen.isMenuItemChecked(resources::commands::TouchLock));
    // The command is the window's: the screen never sees it.
    EXPECT_TRUE(screen.log.empty());
    // Chosen again (by keys or a screen reader: taps cannot reach it) it unlocks.
    ASSERT_TRUE(ChooseMenuItem(screen, resources::commands::TouchLock));
    EXPECT_FALSE(window->isTouchLocked());
    EXPECT_FALSE(padlockShown());
    EXPECT_FALSE(screen.isMenuItemChecked(resources::commands::TouchLock));
}

TEST_F(TouchLockTest, OverAFullScreenScreenThePadlockIsABadgeNotTheTaskBar) {
    window->showTaskBar(false);
    lockFromTheMenu();
    EXPECT_FALSE(window->taskBar()->isVisible());
    EXPECT_TRUE(padlockShown());
    window->setTouchLocked(false);
    EXPECT_FALSE(padlockShown());
    window->showTaskBar(true);
}

TEST_F(TouchLockTest, TapsWhileLockedReachNoControl) {
    lockFromTheMenu();
    struct Target {
        const char* legend;
        QPoint at;
    };
    const Target targets[] = {
        {"a button", middleOf(platform::ControlWidget(screen, GoButton))},
        {"a check box", middleOf(platform::ControlWidget(screen, PlainCheck))},
        {"the line edit", middleOf(platform::ControlWidget(screen, NameEdit))},
        {"the list", middleOf(platform::ControlWidget(screen, NamesList))},
        {"the screen's own area", screenPoint(120, 220)},
        {"a tool bar button", middleOf(platform::ToolButtonOf(screen, 32839))},
        {"the menu button", middleOf(platform::MenuButtonOf(screen, 0))},
    };
    platform::ScreenWidget(screen)->setFocus();
    QCoreApplication::processEvents();
    QWidget* focusBefore = QApplication::focusWidget();
    ASSERT_NE(focusBefore, nullptr);
    for (const Target& t : targets) {
        tapAt(t.at);
        mouse->press(t.at.x(), t.at.y());
        mouse->move(t.at.x() + 3, t.at.y() + 3);
        mouse->release(t.at.x() + 3, t.at.y() + 3);
        mouse->tap(t.at.x(), t.at.y());
        mouse->nextTapIsADoubleClick();
        mouse->tap(t.at.x(), t.at.y());
        EXPECT_TRUE(screen.log.empty()) << t.legend << ": " << screen.log.front();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << t.legend;
        EXPECT_EQ(QApplication::focusWidget(), focusBefore) << t.legend;
        screen.log.clear();
    }
    // Unlocked, the same taps reach the controls again.
    window->setTouchLocked(false);
    tapAt(targets[0].at);
    EXPECT_EQ(screen.log, std::vector<std::string>{"go"});
}

TEST_F(TouchLockTest, TouchesWhileLockedReachNoControlAndAHeldTouchUnlocks) {
    // The test's own simulated touch screen, deleted at the end as QTest asks of its callers.
    const std::unique_ptr<QPointingDevice> touchScreen(QTest::createTouchDevice());
    QPointingDevice* device = touchScreen.get();
    QWindow* handle = window->windowHandle();
    const QPoint go = middleOf(platform::ControlWidget(screen, GoButton)) / Zoom();
    lockFromTheMenu();
    QTest::touchEvent(handle, device).press(0, go, handle);
    QTest::touchEvent(handle, device).release(0, go, handle);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.log.empty());
    QTest::touchEvent(handle, device).press(0, go, handle);
    clock.advance(DeviceWindow::UnlockHoldMs);
    EXPECT_FALSE(window->isTouchLocked());
    QTest::touchEvent(handle, device).release(0, go, handle);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.log.empty()) << "the unlocking touch pressed " << screen.log.front();
}

TEST_F(TouchLockTest, KeysStillActWhileLocked) {
    lockFromTheMenu();
    QWidget* root = platform::ScreenWidget(screen);
    root->setFocus();
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QTest::keyClick(window->windowHandle(), Qt::Key_A);
    EXPECT_EQ(screen.log, (std::vector<std::string>{"ok", "char a"}));
    EXPECT_TRUE(window->isTouchLocked());
}

TEST_F(TouchLockTest, HoldingTwoSecondsAnywhereUnlocksAndThatHoldTapsNothing) {
    lockFromTheMenu();
    const QPoint go = middleOf(platform::ControlWidget(screen, GoButton));
    // Held on the button, sliding a little as a glove does.
    mouse->press(go.x(), go.y());
    clock.advance(DeviceWindow::UnlockHoldMs / 2);
    mouse->move(go.x() + 4 * Zoom(), go.y() + 2 * Zoom());
    clock.advance(DeviceWindow::UnlockHoldMs / 2 - 1);
    EXPECT_TRUE(window->isTouchLocked()) << "unlocked before the hold's end";
    clock.advance(1);
    EXPECT_FALSE(window->isTouchLocked());
    EXPECT_FALSE(padlockShown());
    EXPECT_FALSE(screen.isMenuItemChecked(resources::commands::TouchLock));
    mouse->move(go.x() + 5 * Zoom(), go.y() + 2 * Zoom());
    mouse->release(go.x() + 5 * Zoom(), go.y() + 2 * Zoom());
    EXPECT_TRUE(screen.log.empty()) << "the unlocking hold pressed " << screen.log.front();
    // The next tap is an ordinary one.
    tapAt(go);
    EXPECT_EQ(screen.log, std::vector<std::string>{"go"});
}

TEST_F(TouchLockTest, ShortPressesDoNotAddUpToAHold) {
    lockFromTheMenu();
    const QPoint at = screenPoint(120, 220);
    for (int i = 0; i < 4; ++i) {
        mouse->press(at.x(), at.y());
        clock.advance(DeviceWindow::UnlockHoldMs - 500);
        mouse->release(at.x(), at.y());
        clock.advance(100);
    }
    EXPECT_TRUE(window->isTouchLocked());
    EXPECT_TRUE(screen.log.empty());
    // No timer runs between presses.
    EXPECT_EQ(clock.runningCount(), 0);
}

TEST_F(TouchLockTest, AScreenReadersPressStillActs) {
    lockFromTheMenu();
    QAccessibleInterface* button =
        QAccessible::queryAccessibleInterface(platform::ControlWidget(screen, GoButton));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(250);  // the press is held 100 ms, as a tap's
    EXPECT_EQ(screen.log, std::vector<std::string>{"go"});
    // And it is told why taps do nothing.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->taskBar());
    ASSERT_NE(bar, nullptr);
    bool told = false;
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* child = bar->child(i);
        told = told || (child != nullptr && child->text(QAccessible::Name) == "touch locked" &&
                        !child->state().invisible);
    }
    EXPECT_TRUE(told);
}

}  // namespace
}  // namespace marvenna::testing
