// The form of named fields (the sharing settings), through QtPrompts as the program calls it:
// the fields show their values, typed text comes back on OK or Return, Cancel and Escape
// leave the values as they were; it lies in the prompt area below the task bar.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "platform/widgets/DeviceForm.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtPrompts.h"

#include <gtest/gtest.h>

namespace marvenna::testing {
namespace {

using platform::DeviceForm;

struct Answer {
    bool taken;
    std::vector<std::u16string> values;
};

// Runs editFields with `act` done on the form once it is up.
Answer Edit(const std::function<void(DeviceForm&)>& act) {
    QTimer::singleShot(0, [&] {
        DeviceForm* form = DeviceForm::current();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(platform::DeviceWindow::PromptArea.contains(form->geometry()));
        act(*form);
    });
    platform::QtPrompts prompts;
    std::vector<std::u16string> values{u"tcp:10110", u"", u"localhost"};
    const bool taken = prompts.editFields(u"Sharing", {u"NMEA out", u"Topic", u"Broker"}, values);
    return {taken, values};
}

TEST(DeviceForm, TypedValuesComeBackOnlyWhenTaken) {
    const Answer typed = Edit([](DeviceForm& f) {
        EXPECT_EQ(f.field(0)->text(), "tcp:10110");
        EXPECT_EQ(f.field(2)->text(), "localhost");
        EXPECT_EQ(f.field(1)->accessibleName(), "Topic");
        QTest::keyClicks(f.field(1), "team/alpha");
        f.okButton()->click();
    });
    EXPECT_TRUE(typed.taken);
    EXPECT_EQ(typed.values,
              (std::vector<std::u16string>{u"tcp:10110", u"team/alpha", u"localhost"}));

    const Answer byKey = Edit([](DeviceForm& f) {
        f.field(0)->clear();
        QTest::keyClick(f.field(0), Qt::Key_Return);
    });
    EXPECT_TRUE(byKey.taken);
    EXPECT_EQ(byKey.values[0], u"");

    for (const bool escape : {false, true}) {
        const Answer cancelled = Edit([escape](DeviceForm& f) {
            QTest::keyClicks(f.field(1), "x");
            if (escape) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&f, &key);
            } else {
                f.cancelButton()->click();
            }
        });
        EXPECT_FALSE(cancelled.taken);
        EXPECT_EQ(cancelled.values, (std::vector<std::u16string>{u"tcp:10110", u"", u"localhost"}));
    }
    EXPECT_EQ(DeviceForm::current(), nullptr);
}

}  // namespace
}  // namespace marvenna::testing
