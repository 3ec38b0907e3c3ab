// The OBS panel: the auto-repeat schedule of "+" and "-" on the virtual clock, the wrap at
// 0 and 359, the switch, and what the HSI is handed when.

#include <QAccessible>
#include <QTest>

#include <climits>
#include <cstdint>

#include "core/NavState.h"
#include "platform/widgets/QtAccess.h"
#include "resources/ObsPanelLayout.h"
#include "screenbase/Palette.h"
#include "tests/navigation/NavigationFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::obspanel;

class ObsPanelTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        // Opened through the screen's method, since the "OBS" button is hidden while go-to is off.
        // The base set-up must come first, as it creates `nav`.
        nav->showObs(true);
    }
};

// Holding "+" from a course of 0 for `heldMs`: the steps come 1 ms after the press, then
// 500 ms later, three at 300 ms, four at 200 ms, four at 100 ms, then every 50 ms.
struct HoldCase {
    int heldMs;
    // Also the expected course, because the hold starts from 0 and at most 21 steps never reach
    // the wrap.
    int32_t steps;
};

class ObsHoldTest : public ObsPanelTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(ObsHoldTest, HoldingPlusStepsOnTheRepeatSchedule) {
    pressControl(*obs, ids::PlusButton);
    clock.advance(GetParam().heldMs);
    EXPECT_EQ(navState.selectedObsCourse, GetParam().steps);
    releaseControl(*obs, ids::PlusButton);
    // Longer than the longest interval of 500 ms, so a tick still pending at the release has fired
    // by now and had its chance to step or to stop the timer.
    clock.advance(5000);
    EXPECT_EQ(navState.selectedObsCourse, GetParam().steps) << "no step after the release";
    EXPECT_FALSE(clock.isRunning(*obs, ObsPanel::RepeatTimerId));
}

// Neighbouring values such as 500 and 501 or 1600 and 1601 pin a step to its millisecond from both
// sides. The last case continues from the 13th step at 2601: 400 ms more at 50 ms each are 8
// steps, making 21.
INSTANTIATE_TEST_SUITE_P(Schedule, ObsHoldTest,
                         ::testing::Values(HoldCase{0, 0},      // released before the first
                                           HoldCase{1, 1},      // first step at 1 ms
                                           HoldCase{500, 1},    // within 500 ms: one step
                                           HoldCase{501, 2},    // 1 + 500
                                           HoldCase{800, 2},    //
                                           HoldCase{801, 3},    // + 300
                                           HoldCase{1101, 4},   // + 300
                                           HoldCase{1500, 5},   // 1401 was the fifth
                                           HoldCase{1600, 5},   // sixth only at 1601
                                           HoldCase{1601, 6},   // + 200
                                           HoldCase{2201, 9},   // 1801, 2001, 2201
                                           HoldCase{2601, 13},  // then every 100 ms
                                           HoldCase{2651, 14},  // then every 50 ms
                                           HoldCase{3001, 21}));

// The steps fall at 1, 501, 801, 1101 and 1401 ms; the sixth would come at 1601, after the
// release.
TEST_F(ObsPanelTest, HoldingPlusForOneAndAHalfSecondsMovesTheCourseByExactlyFive) {
    navState.selectedObsCourse = 100;
    pressControl(*obs, ids::PlusButton);
    clock.advance(1500);
    releaseControl(*obs, ids::PlusButton);
    EXPECT_EQ(navState.selectedObsCourse, 105);
    EXPECT_EQ(obs->getText(ids::CourseLabel), u"105");
}

TEST_F(ObsPanelTest, ATapReleasedWithin500MsMovesTheCourseByOne) {
    navState.selectedObsCourse = 100;
    pressControl(*obs, ids::MinusButton);
    // Past the first step at 1 ms but well before the second at 501, so the course goes from 100
    // to 99 and no further.
    clock.advance(120);
    releaseControl(*obs, ids::MinusButton);
    clock.advance(1000);
    EXPECT_EQ(navState.selectedObsCourse, 99);
    EXPECT_EQ(obs->getText(ids::CourseLabel), u"99");
    EXPECT_FALSE(clock.isRunning(*obs, ObsPanel::RepeatTimerId))
        << "the timer stops at its first tick after the release";
}

struct WrapCase {
    int32_t from;
    int button;
    int32_t to;
    // UTF-16, to compare directly with what `getText` returns.
    const char16_t* shown;
};

class ObsWrapTest : public ObsPanelTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ObsWrapTest, TheCourseWrapsAroundTheCircle) {
    navState.selectedObsCourse = GetParam().from;
    pressControl(*obs, GetParam().button);
    // Enough for the first step only; the release follows before the next is due.
    clock.advance(1);
    EXPECT_EQ(navState.selectedObsCourse, GetParam().to);
    EXPECT_EQ(obs->getText(ids::CourseLabel), GetParam().shown);
    releaseControl(*obs, GetParam().button);
}

// The damaged values, worked out: INT32_MAX is 127 modulo 360, and one up gives 128. INT32_MIN is
// -128, which is 232 on the circle, and one down gives 231. -1 counts as 359, so one up is 0; 720
// counts as 0, so one down is 359.
INSTANTIATE_TEST_SUITE_P(Circle, ObsWrapTest,
                         ::testing::Values(WrapCase{359, ids::PlusButton, 0, u"0"},
                                           WrapCase{0, ids::MinusButton, 359, u"359"},
                                           WrapCase{358, ids::PlusButton, 359, u"359"},
                                           WrapCase{1, ids::MinusButton, 0, u"0"},
                                           // From a damaged positions file: the step starts
                                           // from the course modulo 360, without overflow.
                                           WrapCase{INT32_MAX, ids::PlusButton, 128, u"128"},
                                           WrapCase{INT32_MIN, ids::MinusButton, 231, u"231"},
                                           WrapCase{-1, ids::PlusButton, 0, u"0"},
                                           WrapCase{720, ids::MinusButton, 359, u"359"}));

TEST_F(ObsPanelTest, ShowsTheTemplate180AfterStartUpAndOneAfterTheFirstPlus) {
    EXPECT_EQ(navState.selectedObsCourse, 0);
    // Opening the panel does not write the course to the label, so the layout's own text stays
    // until the first step. That step counts from the stored 0, not from the 180 on display, and
    // so shows 1.
    EXPECT_EQ(obs->getText(ids::CourseLabel), u"180");
    pressControl(*obs, ids::PlusButton);
    clock.advance(1);
    EXPECT_EQ(obs->getText(ids::CourseLabel), u"1");
    releaseControl(*obs, ids::PlusButton);
}

TEST_F(ObsPanelTest, TheHsiSeesTheNewCourseOnlyAtTheRelease) {
    // Switching on hands the HSI the current course, 0, which the later checks must find unchanged
    // until the release.
    obs->switchObs(true);
    ASSERT_TRUE(hsi->obsActive);
    ASSERT_EQ(hsi->obsCourse, 0);
    pressControl(*obs, ids::PlusButton);
    // Covers the steps at 1, 501 and 801 ms, hence a course of 3.
    clock.advance(900);
    EXPECT_EQ(navState.selectedObsCourse, 3);
    EXPECT_EQ(hsi->obsCourse, 0) << "not during the repeat";
    releaseControl(*obs, ids::PlusButton);
    EXPECT_TRUE(hsi->obsActive);
    EXPECT_EQ(hsi->obsCourse, 3);
}

TEST_F(ObsPanelTest, AReleaseWhileTheDisplayIsOffHandsItOff) {
    // Puts the HSI in the opposite state to the panel, whose display is off, so the release has
    // something visible to correct.
    hsi->setObs(true, 42);
    pressControl(*obs, ids::PlusButton);
    clock.advance(1);
    releaseControl(*obs, ids::PlusButton);
    EXPECT_FALSE(hsi->obsActive);
}

TEST_F(ObsPanelTest, TheSwitchTogglesTheDisplayCaptionAndColour) {
    navState.selectedObsCourse = 270;
    ASSERT_TRUE(Press(*obs, ids::SwitchButton));
    EXPECT_TRUE(modes.obsOn);
    // The caption names what the next press will do, while the colour shows the present state:
    // "switch OFF" on green means the display is on.
    EXPECT_EQ(obs->getText(ids::SwitchButton), u"switch OFF");
    EXPECT_EQ(FaceOf(*obs, ids::SwitchButton), ToColour(palette.GreenBrush.brush));
    EXPECT_TRUE(hsi->obsActive);
    EXPECT_EQ(hsi->obsCourse, 270);

    ASSERT_TRUE(Press(*obs, ids::SwitchButton));
    EXPECT_FALSE(modes.obsOn);
    EXPECT_EQ(obs->getText(ids::SwitchButton), u"switch ON");
    EXPECT_EQ(FaceOf(*obs, ids::SwitchButton), ToColour(palette.RedBrush.brush));
    EXPECT_FALSE(hsi->obsActive);
}

TEST_F(ObsPanelTest, UpWinsWhenBothAreHeld) {
    navState.selectedObsCourse = 10;
    pressControl(*obs, ids::MinusButton);
    clock.advance(1);  // 9
    obs->upHeld = true;  // a second finger on "+" the widgets cannot give us
    // Brings the clock to 501 ms, exactly one more tick, now with both flags set. Up winning gives
    // 9 + 1 = 10; down winning would give 8, and both cancelling out would leave 9.
    clock.advance(500);
    EXPECT_EQ(navState.selectedObsCourse, 10);
    releaseControl(*obs, ids::MinusButton);
}

// A press that is no mouse press, as a screen reader's Press action and the space key on
// the focused button give: held as briefly as a tap, it is one step.
TEST_F(ObsPanelTest, APressByAccessibilityOrBySpaceIsOneStep) {
    QWidget* plus = platform::ControlWidget(*obs, ids::PlusButton);
    ASSERT_NE(plus, nullptr);
    navState.selectedObsCourse = 10;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(plus);
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    clock.advance(1);
    EXPECT_EQ(navState.selectedObsCourse, 11);
    // Waits in real time: Qt's press action animates the click and releases it from a timer of its
    // own, which the virtual clock does not drive.
    QTest::qWait(250);  // the press is released
    // With the button released, the repeat timer gets ample virtual time to step again if it
    // wrongly kept running.
    clock.advance(5000);
    EXPECT_EQ(navState.selectedObsCourse, 11);
    EXPECT_EQ(obs->getText(ids::CourseLabel), u"11");

    // The key release has to come before the clock moves on, or the hold would continue through
    // the repeat schedule.
    QTest::keyPress(plus, Qt::Key_Space);
    clock.advance(1);
    QTest::keyRelease(plus, Qt::Key_Space);
    clock.advance(5000);
    EXPECT_EQ(navState.selectedObsCourse, 12);
    EXPECT_FALSE(clock.isRunning(*obs, ObsPanel::RepeatTimerId));
}

}  // namespace
}  // namespace marvenna::testing
