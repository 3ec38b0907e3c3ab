// The glide slope panel: one step per press, clamped to 0..9, the angle handed to the HSI
// on every press, and the switch.

#include <QAccessible>
#include <QTest>

#include "platform/widgets/QtAccess.h"
#include "resources/GlideSlopePanelLayout.h"
#include "screenbase/Palette.h"
#include "tests/navigation/NavigationFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::glideslopepanel;

// Opens the glide slope panel through the navigation screen before each test, so its buttons can
// be pressed at once. The base set-up has to run first, as nav is used right after it.
class GlideSlopePanelTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        nav->showGlideSlope(true);
    }
};

TEST_F(GlideSlopePanelTest, ShowsThreeAfterStartUp) {
    EXPECT_EQ(glideSlope->glideSlopeAngle, 3);
    EXPECT_EQ(glideSlope->getText(ids::AngleLabel), u"3");
}

// `from` is written straight into the panel's field before the press; `to` and `shown` are the
// angle and the label text expected after it.
struct StepCase {
    int32_t from;
    int button;
    int32_t to;
    const char16_t* shown;
};

class GlideSlopeStepTest : public GlideSlopePanelTest,
                           public ::testing::WithParamInterface<StepCase> {};

TEST_P(GlideSlopeStepTest, APressStepsWithinZeroToNineAndAlwaysHandsTheAngleOn) {
    glideSlope->glideSlopeAngle = GetParam().from;
    // No row ends at 7, so a press that skipped the hand-over would show. With 9 and plus the
    // angle stays 9, yet the HSI must hold 90 tenths afterwards.
    hsi->setGlideSlope(true, 7);  // what the HSI held before: on, 7 degrees
    tapControl(*glideSlope, GetParam().button);
    EXPECT_EQ(glideSlope->glideSlopeAngle, GetParam().to);
    EXPECT_EQ(glideSlope->getText(ids::AngleLabel), GetParam().shown);
    EXPECT_EQ(hsi->glideSlopeTenths, GetParam().to * 10) << "handed on, even unchanged";
    EXPECT_FALSE(hsi->glideSlopeActive) << "with the display's own state: off";
}

// The first two rows press against a limit and stay put, the next two move freely, and the last
// two step exactly onto 0 and 9.
INSTANTIATE_TEST_SUITE_P(Clamp, GlideSlopeStepTest,
                         ::testing::Values(StepCase{0, ids::MinusButton, 0, u"0"},
                                           StepCase{9, ids::PlusButton, 9, u"9"},
                                           StepCase{3, ids::PlusButton, 4, u"4"},
                                           StepCase{3, ids::MinusButton, 2, u"2"},
                                           StepCase{1, ids::MinusButton, 0, u"0"},
                                           StepCase{8, ids::PlusButton, 9, u"9"}));

TEST_F(GlideSlopePanelTest, HoldingPlusStepsOnlyOnce) {
    pressControl(*glideSlope, ids::PlusButton);
    // Three seconds pass on the test's clock while the button is down. A repeating button would
    // have gone beyond 4 from the initial 3.
    clock.advance(3000);
    releaseControl(*glideSlope, ids::PlusButton);
    EXPECT_EQ(glideSlope->glideSlopeAngle, 4);
    // No timer may be left running after the release.
    EXPECT_EQ(clock.runningCount(), 0);
}

TEST_F(GlideSlopePanelTest, TheSwitchTogglesTheDisplayCaptionAndColour) {
    // Written past the buttons, so the label isn't refreshed; the switch has to hand on the
    // field's value, 5 degrees as 50 tenths.
    glideSlope->glideSlopeAngle = 5;
    ASSERT_TRUE(Press(*glideSlope, ids::SwitchButton));
    EXPECT_TRUE(modes.gsOn);
    EXPECT_EQ(glideSlope->getText(ids::SwitchButton), u"switch OFF");
    EXPECT_EQ(FaceOf(*glideSlope, ids::SwitchButton), ToColour(palette.GreenBrush.brush));
    EXPECT_TRUE(hsi->glideSlopeActive);
    EXPECT_EQ(hsi->glideSlopeTenths, 50);
    // A step with the display on passes that state along with the angle: 6 degrees arrive as 60
    // tenths and the display stays active.
    tapControl(*glideSlope, ids::PlusButton);
    EXPECT_TRUE(hsi->glideSlopeActive);
    EXPECT_EQ(hsi->glideSlopeTenths, 60);

    ASSERT_TRUE(Press(*glideSlope, ids::SwitchButton));
    EXPECT_FALSE(modes.gsOn);
    EXPECT_EQ(glideSlope->getText(ids::SwitchButton), u"switch ON");
    EXPECT_EQ(FaceOf(*glideSlope, ids::SwitchButton), ToColour(palette.RedBrush.brush));
    EXPECT_FALSE(hsi->glideSlopeActive);
}

TEST_F(GlideSlopePanelTest, APressByAccessibilityOrBySpaceIsOneStep) {
    QWidget* plus = platform::ControlWidget(*glideSlope, ids::PlusButton);
    ASSERT_NE(plus, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(plus);
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The action may finish through the event loop, so events are processed for a quarter of a
    // second before the angle is read. From 3, the press gives 4 and the space key 5.
    QTest::qWait(250);
    EXPECT_EQ(glideSlope->glideSlopeAngle, 4);
    QTest::keyClick(plus, Qt::Key_Space);
    EXPECT_EQ(glideSlope->glideSlopeAngle, 5);
    EXPECT_EQ(glideSlope->getText(ids::AngleLabel), u"5");
}

}  // namespace
}  // namespace marvenna::testing
