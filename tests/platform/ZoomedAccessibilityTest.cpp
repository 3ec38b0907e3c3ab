// At zoom 2 the places that accessibility reports are where the controls are drawn on the
// screen: twice the logical offsets and sizes.

#include <QAccessible>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "platform/widgets/QtAccess.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

// Shows a screen with two names in its list, so that there is a second row to ask about. The zoom
// is not set here: it comes from the environment the test runs in.
class ZoomedAccessibilityTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen.create();
        screen.show();
        for (const char16_t* name : {u"alpha", u"beta"}) screen.listAdd(NamesList, name);
    }
    ProbeScreen screen;
};

// The expected place on the screen: `local` is taken to global logical coordinates, then offset
// and size are both doubled. A 30 x 12 control at (10, 20) is expected at (20, 40) with 60 x 24.
QRect Doubled(const QWidget* widget, const QRect& local) {
    const QPoint at = widget->mapToGlobal(local.topLeft());
    return QRect(at * 2, local.size() * 2);
}

// The precondition of the other tests here, as Doubled holds for a ratio of 2 only.
TEST_F(ZoomedAccessibilityTest, RunsAtZoomTwo) {
    ASSERT_NE(platform::ScreenWidget(screen)->window()->windowHandle(), nullptr);
    EXPECT_EQ(platform::ScreenWidget(screen)->window()->windowHandle()->devicePixelRatio(), 2.0);
}

TEST_F(ZoomedAccessibilityTest, ControlsScreensAndItemsReportWhereTheyAreDrawn) {
    for (int id : {GoButton, AutoCheck, TapText, NamesList, KindsDrop, NameEdit}) {
        QWidget* control = platform::ControlWidget(screen, id);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->rect(),
                  Doubled(control, control->rect()))
            << id;
    }
    QWidget* whole = platform::ScreenWidget(screen);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(whole)->rect(), Doubled(whole, whole->rect()));
    auto* list = static_cast<QListWidget*>(platform::ControlWidget(screen, NamesList));
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(list)->child(1);
    // visualItemRect counts from the viewport, so the viewport does the mapping; the list's own
    // origin could differ by its frame.
    EXPECT_EQ(item->rect(), Doubled(list->viewport(), list->visualItemRect(list->item(1))));
}

TEST_F(ZoomedAccessibilityTest, OpenMenuItemsReportWhereTheyAreDrawn) {
    screen.createCommandBar(&ProbeMenu, nullptr);
    auto* button = qobject_cast<QToolButton*>(platform::MenuButtonOf(screen, 0));
    ASSERT_NE(button, nullptr);
    QMenu* menu = button->menu();
    // popup() returns at once, where exec() would wait in the menu's own loop.
    menu->popup(QPoint(10, 20));
    QTest::qWait(50);
    // Child 2 of the menu's interface and actions()[2] are the same entry, since separators count
    // in both.
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(menu)->child(2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->rect(), Doubled(menu, menu->actionGeometry(menu->actions()[2])));
    // An open popup would otherwise stay in the way of whatever runs next.
    menu->hide();
}

}  // namespace
}  // namespace marvenna::testing
