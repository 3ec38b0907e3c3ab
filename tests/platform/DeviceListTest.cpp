// The list to choose one item from (a GPX file's tracks), through QtPrompts as the program
// calls it: OK takes the current item, a double tap (activation) the tapped one, Cancel and
// Escape give -1; it covers the screens below the task bar.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "platform/widgets/DeviceList.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtPrompts.h"

#include <gtest/gtest.h>

namespace marvenna::testing {
namespace {

using platform::DeviceList;

// Runs chooseItem with `act` done on the list once it is up; returns the answer.
int Choose(const std::function<void(DeviceList&)>& act) {
    QTimer::singleShot(0, [&] {
        DeviceList* list = DeviceList::current();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(platform::DeviceWindow::PromptArea.contains(list->geometry()));
        act(*list);
    });
    platform::QtPrompts prompts;
    return prompts.chooseItem(
        u"Tracks", {u"morning (120 points)", u"afternoon (5 points)", u"track 3 (0 points)"});
}

TEST(DeviceList, ChoosesTheItemOrNothing) {
    EXPECT_EQ(Choose([](DeviceList& l) {
                  EXPECT_EQ(l.list()->count(), 3);
                  EXPECT_EQ(l.list()->item(1)->text(), "afternoon (5 points)");
                  EXPECT_EQ(l.list()->currentRow(), 0) << "the first is offered";
                  l.okButton()->click();
              }),
              0);
    EXPECT_EQ(Choose([](DeviceList& l) {
                  l.list()->setCurrentRow(2);
                  l.okButton()->click();
              }),
              2);
    EXPECT_EQ(Choose([](DeviceList& l) { emit l.list()->itemActivated(l.list()->item(1)); }), 1);
    EXPECT_EQ(Choose([](DeviceList& l) {
                  l.list()->setCurrentRow(1);
                  l.cancelButton()->click();
              }),
              -1);
    EXPECT_EQ(Choose([](DeviceList& l) {
                  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                  QApplication::sendEvent(&l, &escape);
              }),
              -1);
    EXPECT_EQ(Choose([](DeviceList& l) {
                  l.list()->setCurrentRow(1);
                  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                  QApplication::sendEvent(&l, &enter);
              }),
              1);
    EXPECT_EQ(DeviceList::current(), nullptr);
}

}  // namespace
}  // namespace marvenna::testing
