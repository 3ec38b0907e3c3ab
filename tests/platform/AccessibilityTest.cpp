// Every control is found by its name and its id over the accessibility interface.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/FileChooser.h"
#include "platform/widgets/QtAccess.h"
#include "platform/widgets/QtPrompts.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

// The tests find a control's widget with platform::ControlWidget, take its QAccessibleInterface,
// and compare what a client would read or trigger with the state of the screen. Actions go through
// Act, which runs one and then serves events; ProbeScreen's log afterwards tells which commands
// arrived, so a log has to be emptied before the step it judges. Message boxes block their caller,
// so they are inspected from a zero timer queued before the box opens. The covered-screen tests
// place a second screen over the first and expect the lower one to report offscreen and stay inert
// until it is uncovered.
struct Named {
    int id;
    const char* name;
};

class AccessibilityTest : public ScreenTest, public ::testing::WithParamInterface<Named> {
protected:
    // Neither created nor shown here, so names and ids have to be in place as soon as the screen
    // is constructed.
    ProbeScreen screen;
};

TEST_P(AccessibilityTest, NameAndIdOfEachControl) {
    QWidget* control = platform::ControlWidget(screen, GetParam().id);
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), GetParam().name);
    // The description carries the control's id as text, which identifies a control even where its
    // name is empty, as for NamesList.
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

// A TEST_F on a parameterized fixture runs once and has no parameter, so GetParam() must not be
// called here.
TEST_F(AccessibilityTest, ANewCaptionIsTheNewName) {
    screen.setText(GoButton, u"switch ON");
    EXPECT_EQ(platform::ControlWidget(screen, GoButton)->accessibleName(), "switch ON");
}

TEST_F(AccessibilityTest, ToolButtonsAreNamedByTheirTip) {
    // The menu argument may be null: the bar then has tool buttons without a menu, and they are
    // still found by command id.
    screen.createCommandBar(nullptr, &ProbeTools);
    QAbstractButton* close = platform::ToolButtonOf(screen, 32836);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), "close");
    EXPECT_EQ(close->accessibleDescription(), "id 32836");
}

// ---- actions: each the same as the tap it stands for ----

QAccessibleInterface* FaceOf(QWidget* widget) {
    // Passes null through, so a missing widget is reported by the assertions of Act instead of
    // being dereferenced.
    return widget == nullptr ? nullptr : QAccessible::queryAccessibleInterface(widget);
}

// A missing face and one without an action interface both give an empty list, so callers can use
// contains() or count() without checking for null first.
QStringList ActionsOf(QAccessibleInterface* face) {
    QAccessibleActionInterface* actions = face == nullptr ? nullptr : face->actionInterface();
    return actions == nullptr ? QStringList() : actions->actionNames();
}

// Runs `action` of `face` and serves events until the press is over (a press is held as
// long as a tap's, then released).
void Act(QAccessibleInterface* face, const QString& action) {
    // A failed ASSERT returns from Act alone; the calling test goes on to its own expectations.
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(action);
    // Has to outlast the held press, or the caller reads the log before the release has delivered
    // its command.
    QTest::qWait(250);
}

// One action on one control. The log is compared whole, so an empty one means that nothing may
// arrive, and a command delivered twice fails as well.
struct ActionCase {
    int id;
    const char* action;
    std::vector<std::string> log;  // what reached the screen
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter readably,
// as id and action, rather than as raw bytes.
void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.id << " " << c.action;
}

// Shares a screen that is created, shown and has an empty log, so expectations list just what the
// test itself caused.
class ActionTest : public ScreenTest, public ::testing::WithParamInterface<ActionCase> {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen.create();
        screen.show();
        // Creating and showing the screen logs "init"; clearing must come after both, or that
        // entry would lead every expected log.
        screen.log.clear();
    }
    ProbeScreen screen;
};

TEST_P(ActionTest, TakesTheCommandPathOfATap) {
    Act(FaceOf(platform::ControlWidget(screen, GetParam().id)),
        QString::fromUtf8(GetParam().action));
    EXPECT_EQ(screen.log, GetParam().log);
}

// AutoCheck appears twice because Toggle and Press must both end in the same single command. The
// disabled and the hidden button still have an action interface, since Act asserts one, but
// running it leaves the log empty.
INSTANTIATE_TEST_SUITE_P(Controls, ActionTest,
                         ::testing::Values(ActionCase{GoButton, "Press", {"go"}},
                                           ActionCase{PlainCheck, "Toggle", {"plain check"}},
                                           ActionCase{AutoCheck, "Toggle", {"auto check"}},
                                           ActionCase{AutoCheck, "Press", {"auto check"}},
                                           ActionCase{
                                               UnboundButton, "Press", {"default command 21"}},
                                           ActionCase{TapText, "Press", {"tap text"}},
                                           ActionCase{DisabledButton, "Press", {}},
                                           ActionCase{HiddenButton, "Press", {}}));

TEST_F(ActionTest, CheckBoxesChangeOnlyAsTheirTapWould) {
    // A plain box leaves the change to its screen's command; an auto box toggles itself.
    Act(FaceOf(platform::ControlWidget(screen, PlainCheck)), "Toggle");
    // The command did reach the screen, as the ActionTest cases show, but ProbeScreen does not set
    // the check in response, so the box stays unchecked.
    EXPECT_FALSE(screen.isChecked(PlainCheck));
    Act(FaceOf(platform::ControlWidget(screen, AutoCheck)), "Toggle");
    EXPECT_TRUE(screen.isChecked(AutoCheck));
    // The face is queried after the toggle and has to report the new state: checked as well as
    // checkable.
    QAccessibleInterface* box = FaceOf(platform::ControlWidget(screen, AutoCheck));
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_TRUE(box->state().checkable);
    EXPECT_TRUE(box->state().checked);
}

// Both controls are texts; what differs is whether a tap on them does something. A client should
// not be offered a Press that leads nowhere.
TEST_F(ActionTest, OnlyTextsWithATapOfTheirOwnOfferPress) {
    EXPECT_TRUE(ActionsOf(FaceOf(platform::ControlWidget(screen, TapText))).contains("Press"));
    EXPECT_FALSE(ActionsOf(FaceOf(platform::ControlWidget(screen, ValueText))).contains("Press"));
}

TEST_F(ActionTest, ListItemsShowTheSelectionAndChooseAsATap) {
    // The list sorts what it is given: beta, alpha, gamma become alpha, beta, gamma, so child 1 is
    // beta and child 2 is gamma.
    for (const char16_t* name : {u"beta", u"alpha", u"gamma"}) screen.listAdd(NamesList, name);
    // Selecting from code logs nothing, which is why the log below holds just the one entry made
    // by the Press.
    screen.listSelect(NamesList, 0);
    QAccessibleInterface* list = FaceOf(platform::ControlWidget(screen, NamesList));
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "beta");
    EXPECT_TRUE(list->child(0)->state().selected);
    EXPECT_FALSE(list->child(0)->state().invisible);
    Act(list->child(2), "Press");
    EXPECT_EQ(screen.log, std::vector<std::string>{"names selected"});
    // The selection index and the child index agree: pressing child 2 selects item 2 and takes the
    // selected state from child 0.
    EXPECT_EQ(screen.listSelection(NamesList), 2);
    EXPECT_TRUE(list->child(2)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
}

// The items remain children of the closed drop-down, so a client can read and choose them without
// opening it.
TEST_F(ActionTest, DropDownItemsAreHiddenWhileClosedAndChooseAsATap) {
    for (const char16_t* name : {u"one", u"two", u"three"}) screen.comboAdd(KindsDrop, name);
    screen.comboSelect(KindsDrop, 0);
    QAccessibleInterface* drop = FaceOf(platform::ControlWidget(screen, KindsDrop));
    EXPECT_EQ(drop->role(), QAccessible::ComboBox);
    ASSERT_EQ(drop->childCount(), 3);
    // A closed list has no place on the display, so its items give an empty rectangle along with
    // the invisible state.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(drop->child(i)->state().invisible) << i;
        EXPECT_TRUE(drop->child(i)->rect().isEmpty()) << i;
    }
    EXPECT_EQ(drop->text(QAccessible::Value), "one");
    // Unlike an item of a closed menu, an item of a closed drop-down accepts Press: it selects
    // index 2 and reports the choice to the screen once.
    Act(drop->child(2), "Press");  // sorted: one, three, two
    EXPECT_EQ(screen.log, std::vector<std::string>{"kinds selected"});
    EXPECT_EQ(screen.comboSelection(KindsDrop), 2);
    EXPECT_EQ(drop->text(QAccessible::Value), "two");
    EXPECT_TRUE(drop->child(2)->state().selected);
}

TEST_F(ActionTest, ScreenTapActionsDeliverTheirTap) {
    screen.addTapAction(u"corner", 5, 6);
    screen.addTapAction(u"corner", 7, 8);  // registered again: moved
    QAccessibleInterface* face = FaceOf(platform::ScreenWidget(screen));
    // The name is the key: registering "corner" again replaces the point, so there is one action
    // and it taps at 7,8, not 5,6.
    EXPECT_EQ(ActionsOf(face).count("corner"), 1);
    Act(face, "corner");
    EXPECT_EQ(screen.log, std::vector<std::string>{"tap 7,8"});
    screen.hide();
    Act(face, "corner");  // no tap reaches a hidden screen
    // Still the one entry from the first tap; the action remains callable on the hidden screen but
    // adds nothing.
    EXPECT_EQ(screen.log.size(), 1u);
}

TEST_F(ActionTest, HiddenControlsAreNotShowingAndHaveNoPlace) {
    QAccessibleInterface* hidden = FaceOf(platform::ControlWidget(screen, HiddenButton));
    EXPECT_TRUE(hidden->state().invisible);
    // An empty rectangle keeps a client from pointing at the spot where a hidden control would be.
    EXPECT_TRUE(hidden->rect().isEmpty());
    QAccessibleInterface* go = FaceOf(platform::ControlWidget(screen, GoButton));
    EXPECT_FALSE(go->state().invisible);
    QWidget* button = platform::ControlWidget(screen, GoButton);
    // Accessibility rectangles are in global coordinates, so the widget's own origin is mapped
    // before comparing.
    EXPECT_EQ(go->rect(), QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));  // zoom 1
}

// The label spans x 4 to 24 and the text starts at 26 in the same row, so nothing stands between
// them and the label can lend its name.
const resources::ControlLayout DeviceLineControls[] = {
    {resources::NoId, resources::ControlKind::Label, "Port", 4, 4, 20, 10, resources::StyleNone},
    {31, resources::ControlKind::Label, "", 26, 4, 60, 10, resources::StyleNone},
};
const resources::ScreenLayout DeviceLineLayout{
    902, "", 90, 20, {"System", 10, false}, DeviceLineControls};

TEST_F(ActionTest, ATextWithoutATemplateIsNamedByWhatItShows) {
    // Like the port panel's device line: named by its label until it shows something.
    PlainScreen line(DeviceLineLayout);
    QWidget* value = platform::ControlWidget(line, 31);
    // The text is still empty, so the name comes from the label beside it; once it shows
    // something, name and value are the same string.
    EXPECT_EQ(FaceOf(value)->text(QAccessible::Name), "Port");
    line.setText(31, u"/dev/ttyUSB0");
    EXPECT_EQ(FaceOf(value)->text(QAccessible::Name), "/dev/ttyUSB0");
    EXPECT_EQ(FaceOf(value)->text(QAccessible::Value), "/dev/ttyUSB0");
    line.setText(31, u"");
    // Emptying the text brings the label's name back, so the name follows the present content and
    // not whether a text was ever set.
    EXPECT_EQ(FaceOf(value)->text(QAccessible::Name), "Port");
}

// Like the map's top row: a label, its edit, a button, then a text of its own (the map's
// name), which is not the label's, controls away.
const resources::ControlLayout TopRowControls[] = {
    {resources::NoId, resources::ControlKind::Label, "E/W", 1, 2, 15, 8, resources::StyleNone},
    {41, resources::ControlKind::Edit, "", 15, 0, 53, 12, resources::StyleNone},
    {42, resources::ControlKind::PushButton, "T L", 68, 0, 16, 9, resources::StyleNone},
    {43, resources::ControlKind::Label, "", 84, 0, 54, 10, resources::StyleNone},
};
// Along the row the edit spans x 15 to 68, the button 68 to 84, and the last text starts at 84.
// The edit and the button thus separate that text from the "E/W" label.
const resources::ScreenLayout TopRowLayout{904, "", 142, 37, {"System", 10, false}, TopRowControls};

TEST_F(ActionTest, ATextIsNotNamedByALabelBeyondOtherControls) {
    PlainScreen row(TopRowLayout);
    EXPECT_EQ(FaceOf(platform::ControlWidget(row, 41))->text(QAccessible::Name), "E/W");
    // An empty name is the right answer here: borrowing "E/W" would give the edit and this text
    // the same name.
    EXPECT_EQ(FaceOf(platform::ControlWidget(row, 43))->text(QAccessible::Name), "");
    row.setText(43, u"Alps");
    EXPECT_EQ(FaceOf(platform::ControlWidget(row, 43))->text(QAccessible::Name), "Alps");
    row.setText(43, u"");
    EXPECT_EQ(FaceOf(platform::ControlWidget(row, 43))->text(QAccessible::Name), "");
}

TEST_F(ActionTest, EditsChangeAsTypingDoesWithTheirOwnChecks) {
    QAccessibleInterface* name = FaceOf(platform::ControlWidget(screen, NameEdit));
    ASSERT_NE(name->editableTextInterface(), nullptr);
    // The whole insertion counts as one change: four characters, a single "name changed" in the
    // log.
    name->editableTextInterface()->insertText(0, "Alps");
    EXPECT_EQ(screen.getText(NameEdit), u"Alps");
    EXPECT_EQ(screen.log, std::vector<std::string>{"name changed"});
    // The end offset is exclusive: from 1 to 3 of "Alps" gives the characters at 1 and 2, "lp".
    EXPECT_EQ(name->textInterface()->text(1, 3), "lp");
    EXPECT_EQ(name->text(QAccessible::Value), "Alps");
    QAccessibleInterface* count = FaceOf(platform::ControlWidget(screen, CountEdit));
    count->editableTextInterface()->insertText(0, "42");
    // The refused insertion leaves the text as it was, "42" and not "4x2", so the edit's own check
    // applies to accessibility clients too.
    count->editableTextInterface()->insertText(1, "x");  // digits only: refused
    EXPECT_EQ(screen.getText(CountEdit), u"42");
    EXPECT_TRUE(count->state().editable);
}

TEST_F(ActionTest, MenuItemsShowOnlyWithTheirMenuAndPressAsATap) {
    screen.createCommandBar(&ProbeMenu, &ProbeTools);
    auto* button = qobject_cast<QToolButton*>(platform::MenuButtonOf(screen, 0));
    ASSERT_NE(button, nullptr);
    QMenu* menu = button->menu();
    QAccessibleInterface* face = FaceOf(menu);
    // The separator counts as a child, so child indexes match the menu's action indexes; child 2
    // is compared with actions()[2] below.
    ASSERT_EQ(face->childCount(), 3);
    EXPECT_EQ(face->child(0)->text(QAccessible::Name), "Load");
    EXPECT_EQ(face->child(1)->role(), QAccessible::Separator);
    EXPECT_TRUE(face->child(0)->state().invisible);  // closed
    Act(face->child(0), "Press");
    EXPECT_TRUE(screen.log.empty());  // nobody can tap an item of a closed menu
    // popup() returns at once, unlike exec(), so the test can go on; the short wait lets the menu
    // appear before its items are examined.
    menu->popup(QPoint(0, 0));
    QTest::qWait(50);
    EXPECT_FALSE(face->child(0)->state().invisible);
    // actionGeometry is relative to the menu, so its corner is mapped to global coordinates while
    // the size is kept.
    EXPECT_EQ(face->child(2)->rect(),
              QRect(menu->mapToGlobal(menu->actionGeometry(menu->actions()[2]).topLeft()),
                    menu->actionGeometry(menu->actions()[2]).size()));
    Act(face->child(0), "Press");
    EXPECT_EQ(screen.log, std::vector<std::string>{"menu load"});
    // Choosing an item closes the menu, as a tap on it would.
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ActionTest, CommandBarButtonsPressAsATap) {
    screen.createCommandBar(&ProbeMenu, &ProbeTools);
    Act(FaceOf(platform::ToolButtonOf(screen, 32839)), "Press");
    EXPECT_EQ(screen.log, std::vector<std::string>{"tool plus"});
    QAccessibleInterface* menu = FaceOf(platform::MenuButtonOf(screen, 0));
    ASSERT_NE(menu, nullptr);
    // Only the offer of ShowMenu is checked; running it is left out here.
    EXPECT_TRUE(ActionsOf(menu).contains("ShowMenu"));
}

TEST(QtPromptsAccessibility, MessageBoxButtonsHaveNames) {
    platform::QtPrompts prompts;
    QStringList names;
    // Queued before messageBox because that call returns only with an answer; the timer fires
    // inside the box's own event loop, while the box is current.
    QTimer::singleShot(0, [&] {
        platform::DeviceBox* box = platform::DeviceBox::current();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->caption(), "Error");
        EXPECT_EQ(box->accessibleName(), "Error");
        for (QPushButton* b : box->findChildren<QPushButton*>()) names << b->accessibleName();
        // This click is what ends the box and lets messageBox return, with No as its answer.
        box->button(platform::BoxAnswer::No)->click();
    });
    const auto answer = prompts.messageBox(u"Delete?", u"Error", platform::BoxStyle::YesNoStop);
    EXPECT_EQ(answer, platform::BoxAnswer::No);
    // Sorted so that the comparison does not depend on the order in which the box holds its
    // buttons.
    names.sort();
    EXPECT_EQ(names, QStringList({"No", "Yes"}));
}

// ---- boxes and the chooser, announced as a desktop's own ----

struct BoxCase {
    platform::BoxStyle style;
    const char* defaultButton;
};

// Derives from ScreenTest directly, so each test creates its own screen and the log is not cleared
// for it.
class MessageBoxAccessibility : public ScreenTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxAccessibility, IsAnAlertWithItsTextAndItsDefaultButtonFocused) {
    ProbeScreen screen;
    screen.create();
    screen.show();
    platform::QtPrompts boxes;
    // Set near the end of the callback. A failed ASSERT in the lambda leaves just the lambda, and
    // this flag then shows that the checks were not completed.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        platform::DeviceBox* box = platform::DeviceBox::current();
        ASSERT_NE(box, nullptr);
        QAccessibleInterface* face = FaceOf(box);
        EXPECT_EQ(face->role(), QAccessible::AlertMessage);
        EXPECT_EQ(face->text(QAccessible::Name), "Error");
        EXPECT_EQ(face->text(QAccessible::Description), "can't open file");
        EXPECT_FALSE(face->state().invisible);
        EXPECT_FALSE(face->state().offscreen);
        // findChildren lists the buttons in child order, and the default one has to come first: OK
        // where it is the box's answer, Yes for the Yes/No style.
        QPushButton* first = box->findChildren<QPushButton*>().front();
        EXPECT_EQ(first->text(), GetParam().defaultButton);
        EXPECT_TRUE(FaceOf(first)->state().defaultButton);
        EXPECT_EQ(box->window()->focusWidget(), first);  // focused while the window is active
        // The screen beneath is covered: not showing, and its controls do nothing.
        QAccessibleInterface* go = FaceOf(platform::ControlWidget(screen, GoButton));
        // Covered and hidden are different states: beneath the box the button is offscreen, yet
        // not invisible.
        EXPECT_TRUE(go->state().offscreen);
        EXPECT_FALSE(go->state().invisible);
        // Called directly instead of through Act; the wait after the box has closed gives a press
        // that wrongly got through time to reach the log.
        go->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        checked = true;
        first->click();
    });
    boxes.messageBox(u"can't open file", u"Error", GetParam().style);
    QTest::qWait(250);
    EXPECT_TRUE(checked);
    // Just the entry from creating and showing the screen: the press on the covered button added
    // nothing.
    EXPECT_EQ(screen.log, std::vector<std::string>{"init"});
    // The state follows the present stacking, so the button is showing again once the box has
    // gone.
    EXPECT_FALSE(FaceOf(platform::ControlWidget(screen, GoButton))->state().offscreen);
}

INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxAccessibility,
                         ::testing::Values(BoxCase{platform::BoxStyle::OkForeground, "OK"},
                                           BoxCase{platform::BoxStyle::OkInformation, "OK"},
                                           BoxCase{platform::BoxStyle::YesNoStop, "Yes"}));

TEST(ChooserAccessibility, IsADialogNamedByItsTitle) {
    for (auto [mode, title] : {std::pair{platform::FileChooser::Mode::Open, "Open"},
                               std::pair{platform::FileChooser::Mode::Save, "Save As"}}) {
        // The chooser is not shown, so its role and title have to be right from construction on.
        platform::FileChooser chooser(mode, u"Route|*.wpt||", u"");
        QAccessibleInterface* face = FaceOf(&chooser);
        EXPECT_EQ(face->role(), QAccessible::Dialog) << title;
        EXPECT_EQ(face->text(QAccessible::Name), title);
    }
}

// ---- a screen covered by another is not showing and does not act ----

class CoveredScreenTest : public ActionTest {
  protected:
    // The order matters: the upper screen is shown after the lower one so that it lies on top, and
    // the log is cleared last to drop anything the setup wrote.
    void SetUp() override {
        ActionTest::SetUp();
        for (const char16_t* name : {u"alpha", u"beta"}) screen.listAdd(NamesList, name);
        screen.addTapAction(u"corner", 5, 6);
        above.create();
        above.show();  // the map over the main menu: the same place, drawn over it
        screen.log.clear();
    }
    // Looks in the lower screen only; a control of the upper one has to be fetched through
    // ControlWidget(above, id).
    QAccessibleInterface* face(int id) { return FaceOf(platform::ControlWidget(screen, id)); }
    // Uses the same layout as the lower screen, so it covers it completely and has controls with
    // the same ids.
    PlainScreen above{ProbeLayout};
};

TEST_F(CoveredScreenTest, ItsControlsAreVisibleButNotShowing) {
    for (int id : {GoButton, AutoCheck, NameEdit, NamesList, TapText}) {
        EXPECT_TRUE(face(id)->state().offscreen) << id;
        EXPECT_FALSE(face(id)->state().invisible) << id;
    }
    EXPECT_TRUE(FaceOf(platform::ScreenWidget(screen))->state().offscreen);
    // List items take over the covered state of their list; a client reading just the items learns
    // it too.
    EXPECT_TRUE(face(NamesList)->child(0)->state().offscreen);
    EXPECT_FALSE(FaceOf(platform::ControlWidget(above, GoButton))->state().offscreen);
    above.hide();
    // Hiding the upper screen is enough: the lower one reports itself uncovered without being
    // shown or created again.
    EXPECT_FALSE(face(GoButton)->state().offscreen);
    EXPECT_FALSE(face(NamesList)->child(0)->state().offscreen);
}

TEST_F(CoveredScreenTest, ItsActionsDoNothing) {
    Act(face(GoButton), "Press");
    Act(face(AutoCheck), "Toggle");
    Act(face(TapText), "Press");
    Act(face(NamesList)->child(1), "Press");
    Act(FaceOf(platform::ScreenWidget(screen)), "corner");
    // Editing is blocked as well as pressing: the insertion changes no text and logs no "name
    // changed".
    face(NameEdit)->editableTextInterface()->insertText(0, "Alps");
    EXPECT_TRUE(screen.log.empty());
    EXPECT_EQ(screen.getText(NameEdit), u"");
    EXPECT_FALSE(screen.isChecked(AutoCheck));
    above.hide();  // uncovered: the same actions act again
    Act(face(GoButton), "Press");
    Act(FaceOf(platform::ScreenWidget(screen)), "corner");
    // Exactly the two new actions: those tried while covered were dropped, not kept and delivered
    // after uncovering.
    EXPECT_EQ(screen.log, (std::vector<std::string>{"go", "tap 5,6"}));
}

TEST_F(CoveredScreenTest, APartlyCoveredScreenShowsWhatIsNotCovered) {
    // The screen above covers only the lower half of the one beneath.
    const QRect whole = platform::ScreenWidget(screen)->geometry();
    // The upper screen starts at half height and is half as tall; with a height of 100 it would
    // cover 50 to 100 and leave the top half free.
    above.move(whole.x(), whole.y() + whole.height() / 2, whole.width(), whole.height() / 2);
    EXPECT_FALSE(face(GoButton)->state().offscreen);
    EXPECT_TRUE(FaceOf(platform::ControlWidget(screen, WideButton))->state().offscreen);
    // Being partly covered is not enough for offscreen: the screen still shows its upper half,
    // while WideButton lies in the covered part.
    EXPECT_FALSE(FaceOf(platform::ScreenWidget(screen))->state().offscreen);
    // Covering is judged for each control, so a button in the free half still acts although
    // another screen lies over part of its own.
    Act(face(GoButton), "Press");
    EXPECT_EQ(screen.log, std::vector<std::string>{"go"});
}

}  // namespace
}  // namespace marvenna::testing
