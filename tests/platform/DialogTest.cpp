// Screens built from a layout: controls by id, the message map, modal runs, panels.

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtAccess.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

using platform::Dialog;
using ::testing::ElementsAre;

// Gives each test a shown, focused screen with an empty log, so that the whole log can be compared
// with what the test itself caused.
class DialogTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen.create();
        screen.show();
        // Typed characters go to the screen only while it has the focus; the typing tests depend
        // on this.
        screen.setFocus();
        // Drops whatever creating, showing and focusing the screen may have logged.
        screen.log.clear();
    }
    ProbeScreen screen;
};

TEST_F(DialogTest, PressingAButtonRunsItsCommandHandler) {
    ASSERT_TRUE(Press(screen, GoButton));
    EXPECT_THAT(screen.log, ElementsAre("go"));
}

// The default handler receives the control's id, here 21, just as it does for menu commands.
TEST_F(DialogTest, ACommandWithoutEntryGoesToTheDefaultHandler) {
    ASSERT_TRUE(Press(screen, UnboundButton));
    EXPECT_THAT(screen.log, ElementsAre("default command 21"));
}

TEST_F(DialogTest, DisabledAndHiddenAtStartControlsTakeNoPress) {
    EXPECT_FALSE(screen.isControlShown(HiddenButton));
    // Press reports false for a hidden control. For the disabled one below only the empty log is
    // checked, not the return value.
    EXPECT_FALSE(Press(screen, HiddenButton));
    EXPECT_FALSE(screen.isControlEnabled(DisabledButton));
    Press(screen, DisabledButton);
    EXPECT_TRUE(screen.log.empty());
    screen.enableControl(DisabledButton, true);
    screen.showControl(HiddenButton);
    EXPECT_TRUE(Press(screen, HiddenButton));
    EXPECT_THAT(screen.log, ElementsAre("default command 19"));
}

// The click only sends the command; the mark changes through setCheck alone. The single log entry
// comes from the press.
TEST_F(DialogTest, APlainCheckBoxReportsTheClickButKeepsItsState) {
    Press(screen, PlainCheck);
    EXPECT_FALSE(screen.isChecked(PlainCheck));
    screen.setCheck(PlainCheck, true);
    EXPECT_TRUE(screen.isChecked(PlainCheck));
    EXPECT_THAT(screen.log, ElementsAre("plain check"));  // setting it sends nothing
}

// Two presses return the box to unchecked and give one notification each.
TEST_F(DialogTest, AnAutoCheckBoxTogglesBeforeItsHandlerRuns) {
    Press(screen, AutoCheck);
    EXPECT_TRUE(screen.isChecked(AutoCheck));
    Press(screen, AutoCheck);
    EXPECT_FALSE(screen.isChecked(AutoCheck));
    EXPECT_THAT(screen.log, ElementsAre("auto check", "auto check"));
}

// One entry comes from setText and the other from the typed letter, so a handler that sets the
// text of its own edit is notified again.
TEST_F(DialogTest, AnEditNotifiesEveryChangeTypedOrSet) {
    screen.setText(NameEdit, u"ab");
    ASSERT_TRUE(Press(screen, NameEdit));  // gives it the focus
    Type(screen, u"c");
    EXPECT_EQ(screen.getText(NameEdit), u"abc");
    EXPECT_THAT(screen.log, ElementsAre("name changed", "name changed"));
}

// The filter applies to typing only: the x is dropped and 42 remains, while setInt may write a
// minus sign that could not be typed.
TEST_F(DialogTest, ADigitsOnlyEditRefusesTypedLettersButShowsAnySetNumber) {
    ASSERT_TRUE(Press(screen, CountEdit));
    Type(screen, u"4x2");
    EXPECT_EQ(screen.getText(CountEdit), u"42");
    screen.setInt(CountEdit, -17);
    EXPECT_EQ(screen.getText(CountEdit), u"-17");
}

// Counts the paints a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    // Returning false passes the event on, so the widget still paints while it is counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// An edit that does not scroll shows a text wider than itself narrowed, and once drawn so it
// rests (no paint after paint); a short text has the dialog's face again. One that scrolls
// keeps its face and scrolls.
TEST_F(DialogTest, AnEditThatDoesNotScrollNarrowsAWideTextAndThenRests) {
    QWidget* count = platform::ControlWidget(screen, CountEdit);
    QWidget* name = platform::ControlWidget(screen, NameEdit);
    // A copy taken before any text is set, as the reference for both edits.
    const QFont face = count->font();
    // Several rounds with short waits, because a paint may ask for another one that arrives only
    // in a later round; a single pass could miss an endless repaint.
    auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    };
    const QString wide = "1234567890";
    screen.setText(CountEdit, wide.toStdU16String());
    // Twice the text, so the scrolling edit has more reason to narrow and still must not.
    screen.setText(NameEdit, (wide + wide).toStdU16String());
    // Grabbing forces a paint, and the narrowing is expected once the edit has been drawn.
    count->grab();
    name->grab();
    settle();
    // Checks the premise first: in the original face the text does not fit, so the narrower result
    // below means something.
    EXPECT_GT(QFontMetrics(face).horizontalAdvance(wide), count->width()) << "too wide as it is";
    EXPECT_LT(QFontMetrics(count->font()).horizontalAdvance(wide), count->width());
    EXPECT_EQ(name->font(), face);

    PaintCounter counter;
    count->installEventFilter(&counter);
    count->update();
    settle();
    // One update must lead to exactly one paint. If painting set the font afresh each time, every
    // paint would call for the next and the count would grow.
    EXPECT_EQ(counter.paints, 1);
    count->removeEventFilter(&counter);

    screen.setText(CountEdit, u"7");
    count->grab();
    settle();
    // Measured with the long text although "7" is shown, since one digit would hardly reveal a
    // face that is still narrowed.
    EXPECT_EQ(QFontMetrics(count->font()).horizontalAdvance(wide),
              QFontMetrics(face).horizontalAdvance(wide));
}

// One text and what getInt makes of it. `value` holds the 32 bits as signed even for an unsigned
// reading, so 4294967295 is expected as -1. `ok` tells a real zero from a failed reading, which
// also gives 0.
struct IntCase {
    const char16_t* text;
    bool isSigned;
    int32_t value;
    bool ok;
};

// Builds on DialogTest, so each case reads from a freshly created screen.
class IntReadTest : public DialogTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IntReadTest, ReadsTheNumberOrZero) {
    const IntCase& c = GetParam();
    screen.setText(NameEdit, c.text);
    // Starts as the opposite of the expected answer, so getInt must really write the flag both on
    // success and on failure.
    bool ok = !c.ok;
    EXPECT_EQ(screen.getInt(NameEdit, &ok, c.isSigned), c.value);
    EXPECT_EQ(ok, c.ok);
}

// A number beyond the range gives 0 with a false flag; it is neither wrapped nor cut to the limit.
// The limits differ by mode: 2147483648 fails when signed, while unsigned reading goes up to
// 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntReadTest,
    ::testing::Values(IntCase{u"48", true, 48, true},            // plain
                      IntCase{u"", true, 0, false},              // cleared field
                      IntCase{u"-5", true, -5, true},            // signed
                      IntCase{u"-5", false, 0, false},           // no sign when unsigned
                      IntCase{u" 12 ", true, 12, true},          // blanks around
                      IntCase{u"12a", true, 0, false},           // not a number
                      IntCase{u"-", true, 0, false},             // sign alone
                      IntCase{u"2147483647", true, 2147483647, true},  // largest
                      IntCase{u"2147483648", true, 0, false},          // one beyond
                      IntCase{u"-2147483648", true, INT32_MIN, true},  // smallest
                      IntCase{u"4294967295", false, -1, true},         // largest unsigned
                      IntCase{u"4294967296", false, 0, false}));       // one beyond

// The counterpart of the unsigned reading above: the same 32 bits of -1 are written as 4294967295
// or with their sign.
TEST_F(DialogTest, UnsignedNumbersAreWrittenAsUnsigned) {
    screen.setInt(ValueText, -1, false);
    EXPECT_EQ(screen.getText(ValueText), u"4294967295");
    screen.setInt(ValueText, -1, true);
    EXPECT_EQ(screen.getText(ValueText), u"-1");
}

// Each returned index is the place at the time of insertion and shifts with later ones: delta goes
// to 0, Bravo before it to 0, charlie between them to 1, alpha to 0. Comparing with case would put
// Bravo ahead of alpha.
TEST_F(DialogTest, ASortedListInsertsAlphabeticallyIgnoringCase) {
    EXPECT_EQ(screen.listAdd(NamesList, u"delta"), 0);
    EXPECT_EQ(screen.listAdd(NamesList, u"Bravo"), 0);
    EXPECT_EQ(screen.listAdd(NamesList, u"charlie"), 1);
    EXPECT_EQ(screen.listAdd(NamesList, u"alpha"), 0);
    ASSERT_EQ(screen.listCount(NamesList), 4);
    EXPECT_EQ(screen.listItem(NamesList, 0), u"alpha");
    EXPECT_EQ(screen.listItem(NamesList, 1), u"Bravo");
    EXPECT_EQ(screen.listItem(NamesList, 3), u"delta");
    EXPECT_EQ(screen.listSelection(NamesList), -1);
}

TEST_F(DialogTest, AUserSelectionNotifiesAProgramSelectionDoesNot) {
    screen.listAdd(NamesList, u"a");
    screen.listAdd(NamesList, u"b");
    screen.listSelect(NamesList, 1);
    EXPECT_EQ(screen.listSelection(NamesList), 1);
    EXPECT_TRUE(screen.log.empty());
    auto* list = platform::ControlWidget(screen, NamesList);
    ASSERT_NE(list, nullptr);
    // Clears the selection first, so that the tap below is a real change.
    screen.listSelect(NamesList, -1);
    EXPECT_EQ(screen.listSelection(NamesList), -1);
    // Tap the first row.
    QWidget* rows = list->findChild<QWidget*>("qt_scrollarea_viewport");
    ASSERT_NE(rows, nullptr);
    // The click goes to the list's viewport, since that inner widget is the one receiving mouse
    // events in a Qt scroll area.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(screen.listSelection(NamesList), 0);
    EXPECT_THAT(screen.log, ElementsAre("names selected"));
}

// A change is told once the chosen item is the selected one, however it was chosen: a tap
// moves the current row before it selects it.
TEST_F(DialogTest, AListChangeIsToldWithTheChosenItemSelected) {
    for (auto t : {u"a", u"b", u"c"}) screen.listAdd(NamesList, t);
    // Selecting row 0 from the program adds nothing to namesSelections, so the first entry is the
    // tap's 2.
    screen.listSelect(NamesList, 0);
    auto* list = qobject_cast<QListWidget*>(platform::ControlWidget(screen, NamesList));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    EXPECT_THAT(screen.namesSelections, ElementsAre(2)) << "tap";
    // Moves up from the tapped row 2 to row 1, so it also shows that the tap left the current row
    // in step with the selection.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_THAT(screen.namesSelections, ElementsAre(2, 1)) << "key";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_THAT(screen.namesSelections, ElementsAre(2, 1)) << "the selected item again: no change";
}

TEST_F(DialogTest, DeletingAListItemLeavesNoSelection) {
    for (auto t : {u"a", u"b", u"c"}) screen.listAdd(NamesList, t);
    screen.listSelect(NamesList, 1);
    // The selected item itself is deleted. Index 1 now means "c", so keeping the old index would
    // silently select another item.
    screen.listDelete(NamesList, 1);
    EXPECT_EQ(screen.listCount(NamesList), 2);
    EXPECT_EQ(screen.listItem(NamesList, 1), u"c");
    EXPECT_EQ(screen.listSelection(NamesList), -1);
}

TEST_F(DialogTest, ADropDownListSortsAndSelectsByIndex) {
    screen.comboAdd(KindsDrop, u"NMEA");
    screen.comboAdd(KindsDrop, u"Garmin");
    // A Qt combo box on its own selects the first item added to an empty list; here nothing is
    // chosen until the program or the user does so.
    EXPECT_EQ(screen.comboSelection(KindsDrop), -1);
    EXPECT_EQ(screen.comboItem(KindsDrop, 0), u"Garmin");
    screen.comboSelect(KindsDrop, 1);
    EXPECT_EQ(screen.comboSelection(KindsDrop), 1);
    EXPECT_EQ(screen.getText(KindsDrop), u"NMEA");
    screen.comboAdd(KindsDrop, u"Auto");  // keeps the chosen item chosen
    // "Auto" sorts to the front and pushes NMEA from index 1 to 2, so the selection follows the
    // item and not its index. Code must not hold on to an index across an insertion.
    EXPECT_EQ(screen.getText(KindsDrop), u"NMEA");
    EXPECT_TRUE(screen.log.empty());
}

TEST_F(DialogTest, ATapOnTheScreenGivesItsClientPosition) {
    Tap(screen, 200, 250);
    EXPECT_THAT(screen.log, ElementsAre("tap 200,250", "release 200,250"));
}

// The button keeps both press and release to itself: neither a tap nor a release is logged, only
// the command.
TEST_F(DialogTest, ATapOnAButtonIsACommandNotATap) {
    const platform::PixelRect go = screen.controlRect(GoButton);
    Tap(screen, go.x + 2, go.y + 2);
    EXPECT_THAT(screen.log, ElementsAre("go"));
}

// The bound label logs its own entry and the screen hears nothing of that tap. On the unbound one
// the screen gets the position in its own client coordinates, not the label's. PressAt leaves out
// the release, so no release entry follows.
TEST_F(DialogTest, ATapOnALabelIsItsOwnTapWhenBoundElseAScreenTap) {
    const platform::PixelRect bound = screen.controlRect(TapText);
    Tap(screen, bound.x + 1, bound.y + 1);
    const platform::PixelRect value = screen.controlRect(ValueText);
    PressAt(screen, value.x + 1, value.y + 1);
    EXPECT_THAT(screen.log, ElementsAre("tap text", "tap " + std::to_string(value.x + 1) + "," +
                                                        std::to_string(value.y + 1)));
}

// Moves count only between press and release; the last one comes after the release and leaves no
// entry.
TEST_F(DialogTest, MovesAfterAPressAndTheReleaseReachTheScreen) {
    PressAt(screen, 10, 200);
    MoveTo(screen, 20, 210);
    ReleaseAt(screen, 30, 220);
    MoveTo(screen, 40, 230);  // not pressed: nothing
    EXPECT_THAT(screen.log,
                ElementsAre("tap 10,200", "move 20,210", "release 30,220"));
}

TEST_F(DialogTest, TypedCharactersReachTheScreenWithTheFocus) {
    Type(screen, u"vV");
    EXPECT_THAT(screen.log, ElementsAre("char v", "char V"));
}

// The edit does not swallow Return: the same command arrives whether the screen or one of its
// fields has the focus.
TEST_F(DialogTest, TheReturnKeyIsTheOkCommand) {
    PressOk(screen);
    Press(screen, NameEdit);  // also from inside an edit
    PressOk(screen);
    EXPECT_THAT(screen.log, ElementsAre("ok", "ok"));
}

// A covered screen still counts as visible; being active is what tells the top one apart. Hiding
// the top screen makes the one beneath active without another show.
TEST_F(DialogTest, ShowRaisesAndHideRevealsTheScreenBeneath) {
    ProbeScreen other;
    other.setTitle(u"Other");
    other.show();
    auto* display = platform::DeviceWindow::current();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->activeScreen(), &other);
    EXPECT_TRUE(screen.isVisible());
    other.hide();
    EXPECT_EQ(display->activeScreen(), &screen);
    EXPECT_FALSE(other.isVisible());
}

TEST_F(DialogTest, ATopLevelScreenFillsTheClientArea) {
    // The area starts below the 26 pixels at the top and ends at 26 + 268 = 294, which leaves
    // another 26 free on a height of 320. An explicit move may cover these strips as well.
    EXPECT_EQ(screen.rect(), (platform::PixelRect{0, 26, 240, 268}));
    screen.move(0, 0, 240, 320);
    EXPECT_EQ(screen.rect(), (platform::PixelRect{0, 0, 240, 320}));
}

// Destroying twice, writing, reading and starting a timer all have to be harmless: the text reads
// as empty, and no timer starts that could later fire for a missing window.
TEST_F(DialogTest, OperationsOnADestroyedScreenDoNothing) {
    screen.destroy();
    screen.destroy();
    EXPECT_FALSE(screen.exists());
    EXPECT_FALSE(screen.isVisible());
    screen.setText(NameEdit, u"x");
    EXPECT_EQ(screen.getText(NameEdit), u"");
    screen.startTimer(3, 10);
    EXPECT_EQ(clock.runningCount(), 0);
}

TEST(DialogUnits, FollowTheDialogFontAverageWidthAndHeight) {
    // Tahoma 8 pt = 11 px at 96 dpi has the dialog base units 6 x 13 of the handheld's
    // Tahoma 8 dialogs: x = units * 6 / 4, y = units * 13 / 8, rounded to nearest.
    PlainScreen panel(ProbePanelLayout, nullptr);
    EXPECT_EQ(panel.unitsToPixelsX(4), 6);
    EXPECT_EQ(panel.unitsToPixelsX(3), 5);     // 4.5 rounds up
    EXPECT_EQ(panel.unitsToPixelsX(100), 150);
    EXPECT_EQ(panel.unitsToPixelsY(8), 13);
    EXPECT_EQ(panel.unitsToPixelsY(14), 23);   // 22.75
    // The go button at (10, 14), 50 x 14 units.
    EXPECT_EQ(panel.controlRect(GoButton), (platform::PixelRect{15, 23, 75, 23}));
}

TEST_F(DialogTest, APanelSitsAtItsHostsTopLeftAndDiesWithIt) {
    // Held by pointer so that the panel object can be deleted at a chosen moment, after its host's
    // window is gone.
    auto panel = std::make_unique<ProbeScreen>(ProbePanelLayout, &screen);
    EXPECT_EQ(panel->host(), &screen);
    EXPECT_EQ(panel->rect().x, 0);
    EXPECT_EQ(panel->rect().y, 0);
    // 110 units across are 110 * 6 / 4 = 165 pixels, so the panel keeps its layout's width and is
    // not stretched to the host's.
    EXPECT_EQ(panel->rect().width, panel->unitsToPixelsX(110));
    EXPECT_FALSE(panel->isVisible());  // created hidden
    panel->show();
    EXPECT_TRUE(panel->isVisible());
    screen.hide();
    EXPECT_FALSE(panel->isVisible());  // hidden with its host
    screen.show();
    panel->startTimer(5, 10);
    // Takes the panel's window and its running timer along, although the panel object itself lives
    // on until the reset below.
    screen.destroy();
    EXPECT_FALSE(panel->exists());
    EXPECT_FALSE(clock.isRunning(*panel, 5));
    panel.reset();  // after its host's window: nothing left to do
}

// The panel has the focus and still does not handle the key; its empty log shows that the command
// is passed on to the host instead of being sent to both.
TEST_F(DialogTest, TheOkKeyInAPanelGoesToItsHost) {
    ProbeScreen panel(ProbePanelLayout, &screen);
    panel.show();
    panel.setFocus();
    PressOk(panel);
    EXPECT_THAT(screen.log, ElementsAre("ok"));
    EXPECT_TRUE(panel.log.empty());
}

TEST_F(DialogTest, AModalRunEndsWithTheResultOfEndModal) {
    ProbeScreen modal;
    // Queued before the run because runModal returns only when the run is over; the call is then
    // made from inside the run's own event loop. Capturing `modal` by reference is sound since it
    // outlives the run.
    QTimer::singleShot(0, [&] { modal.endModal(42); });
    EXPECT_EQ(modal.runModal(), 42);
    EXPECT_THAT(modal.log, ElementsAre("init"));
    EXPECT_FALSE(modal.isVisible());
    EXPECT_FALSE(modal.isInModalRun());
}

TEST_F(DialogTest, AModalRunServesOtherScreensAndEndsAtOnceWhenInitEndsIt) {
    ProbeScreen modal;
    QTimer::singleShot(0, [&] {
        // The press is handled while the modal screen is up, so handlers of other screens must
        // expect to run during a modal run.
        Press(screen, GoButton);  // a modeless screen works during the run
        modal.endModal(3);
    });
    EXPECT_EQ(modal.runModal(), 3);
    EXPECT_THAT(screen.log, ElementsAre("go"));

    ProbeScreen quick;
    // Nothing is queued to end this run: if ending it during init were not honoured, runModal
    // would wait forever.
    quick.endInInit = true;
    EXPECT_EQ(quick.runModal(), 7);
}

// With no OK handler of its own, the screen falls back to the platform's default, which ends the
// run with result 1.
TEST_F(DialogTest, TheDefaultOkEndsAModalRun) {
    PlainScreen modal(ProbeLayout);
    QTimer::singleShot(0, [&] { PressOk(modal); });
    EXPECT_EQ(modal.runModal(), 1);
}

}  // namespace
}  // namespace marvenna::testing
