// Every control is found by its name and its id over the accessibility interface.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "platform/DeviceBox.h"
#include "platform/QtAccess.h"
#include "platform/QtPrompts.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

struct Named {
    int id;
    const char* name;
};

class AccessibilityTest : public ScreenTest, public ::testing::WithParamInterface<Named> {
protected:
    ProbeScreen screen;
};

TEST_P(AccessibilityTest, NameAndIdOfEachControl) {
    QWidget* control = platform::ControlWidget(screen, GetParam().id);
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), GetParam().name);
    EXPECT_EQ(face->text(QAccessible::Description), QString("id %1").arg(GetParam().id));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, AccessibilityTest,
    ::testing::Values(Named{GoButton, "Go"},          // its caption
                      Named{AutoCheck, "Auto"},       // a check box's caption
                      Named{NameEdit, "Name"},        // an edit: the label to its left
                      Named{CountEdit, "Count"},      // an edit: the label above it
                      Named{NamesList, ""},           // nothing beside it
                      Named{ValueText, "000"}));      // a value text: what it shows

TEST_F(AccessibilityTest, ANewCaptionIsTheNewName) {
    screen.setText(GoButton, u"switch ON");
    EXPECT_EQ(platform::ControlWidget(screen, GoButton)->accessibleName(), "switch ON");
}

TEST_F(AccessibilityTest, ToolButtonsAreNamedByTheirTip) {
    screen.createCommandBar(nullptr, &ProbeTools);
    QAbstractButton* close = platform::ToolButtonOf(screen, 32836);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), "close");
    EXPECT_EQ(close->accessibleDescription(), "id 32836");
}

TEST(QtPromptsAccessibility, MessageBoxButtonsHaveNames) {
    platform::QtPrompts prompts;
    QStringList names;
    QTimer::singleShot(0, [&] {
        platform::DeviceBox* box = platform::DeviceBox::current();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->caption(), "Error");
        EXPECT_EQ(box->accessibleName(), "Error");
        for (QPushButton* b : box->findChildren<QPushButton*>()) names << b->accessibleName();
        box->button(platform::BoxAnswer::No)->click();
    });
    const auto answer = prompts.messageBox(u"Delete?", u"Error", platform::BoxStyle::YesNoStop);
    EXPECT_EQ(answer, platform::BoxAnswer::No);
    names.sort();
    EXPECT_EQ(names, QStringList({"No", "Yes"}));
}

}  // namespace
}  // namespace marvenna::testing
