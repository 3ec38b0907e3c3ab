// What an accessibility client that listens is told: run on a display server with the
// accessibility bus (WithAccessibilityBus.sh), where Qt's bridge is active and every change
// is announced. The test's own update handler stands in for the bridge and counts.

#include <QAccessible>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/QtAccess.h"
#include "platform/widgets/QtPrompts.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

struct Heard {
    QAccessible::Event type;
    QObject* object;
};
std::vector<Heard> g_heard;

void Hear(QAccessibleEvent* event) {
    g_heard.push_back({event->type(), event->object()});
}

// Listens for its lifetime in place of the bridge.
class Listener {
  public:
    Listener() : previous_(QAccessible::installUpdateHandler(&Hear)) { g_heard.clear(); }
    ~Listener() { QAccessible::installUpdateHandler(previous_); }
    // Events about `object` (or anything when null); of `type` unless it is InvalidEvent.
    int count(const QObject* object, QAccessible::Event type = QAccessible::InvalidEvent) const {
        int n = 0;
        for (const Heard& h : g_heard)
            n += (object == nullptr || h.object == object) &&
                 (type == QAccessible::InvalidEvent || h.type == type);
        return n;
    }
    void clear() { g_heard.clear(); }

  private:
    QAccessible::UpdateHandler previous_;
};

class AccessibilityEventsTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The bridge turns active once it has found the accessibility bus.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 5000);
        screen.create();
        screen.show();
    }
    ProbeScreen screen;
};

TEST_F(AccessibilityEventsTest, AMessageBoxIsAnnouncedAsAnAlertWhenItShows) {
    platform::QtPrompts boxes;
    Listener listener;
    int alerts = -1;
    int shows = -1;
    QTimer::singleShot(0, [&] {
        platform::DeviceBox* box = platform::DeviceBox::current();
        ASSERT_NE(box, nullptr);
        alerts = listener.count(box, QAccessible::Alert);
        shows = listener.count(box, QAccessible::ObjectShow);
        box->button(platform::BoxAnswer::Ok)->click();
    });
    boxes.messageBox(u"can't open file", u"Error", platform::BoxStyle::OkForeground);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(shows, 1);
}

std::u16string ToU16(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// A route of 10 000 waypoints: filling, emptying and deleting from its list are each one
// change, told once, however many items they touch.
constexpr int ManyItems = 10000;
constexpr int RouteList = 31;

// Like the route editor's: a list in route order (not sorted).
const resources::ControlLayout RouteControls[] = {
    {RouteList, resources::ControlKind::ListBox, "", 2, 30, 129, 83, resources::StyleNone},
};
const resources::ScreenLayout RouteLayout{903, "", 137, 150, {"System", 8, false}, RouteControls};

TEST_F(AccessibilityEventsTest, ALongListsChangesAreToldOnceNotPerItem) {
    PlainScreen route(RouteLayout);
    route.create();
    route.show();
    QWidget* list = platform::ControlWidget(route, RouteList);
    std::vector<std::u16string> titles;
    for (int i = 0; i < ManyItems; ++i) titles.push_back(u"waypoint " + ToU16(i));
    Listener listener;
    route.listAddAll(RouteList, titles);
    EXPECT_EQ(route.listCount(RouteList), ManyItems);
    EXPECT_EQ(route.listItem(RouteList, 9999), u"waypoint 9999");
    EXPECT_EQ(listener.count(list), 1) << "filled";
    listener.clear();
    route.listDelete(RouteList, 5000);
    EXPECT_EQ(listener.count(list, QAccessible::TableModelChanged), 1) << "one deleted";
    EXPECT_EQ(route.listItem(RouteList, 5000), u"waypoint 5001");
    listener.clear();
    route.listClear(RouteList);
    EXPECT_EQ(listener.count(list, QAccessible::TableModelChanged), 1) << "emptied";
}

TEST_F(AccessibilityEventsTest, AClientReadingEveryItemOfALongListFindsEachInItsPlace) {
    // What a screen reader does after such a change: every item, its index in the list and
    // the item under a point. Each answer takes one step, not a walk of the list.
    PlainScreen route(RouteLayout);
    route.create();
    route.show();
    std::vector<std::u16string> titles(ManyItems, u"waypoint");
    route.listAddAll(RouteList, titles);
    route.listDelete(RouteList, 0);
    QAccessibleInterface* face =
        QAccessible::queryAccessibleInterface(platform::ControlWidget(route, RouteList));
    ASSERT_EQ(face->childCount(), ManyItems - 1);
    int misplaced = 0;
    for (int i = 0; i < face->childCount(); ++i)
        misplaced += face->indexOfChild(face->child(i)) != i;
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(face->indexOfChild(face), -1);
    const QRect second = face->child(1)->rect();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(face->childAt(second.center().x(), second.center().y()), face->child(1));
    EXPECT_EQ(face->childAt(second.right(), second.bottom()), face->child(1));
    const QRect whole = face->rect();
    EXPECT_EQ(face->childAt(whole.right() + 1, whole.center().y()), nullptr);
}

}  // namespace
}  // namespace marvenna::testing
