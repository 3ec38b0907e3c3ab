/*
 * Drives the setup screen with simulated clicks and keys, then checks which panels are visible,
 * what survives leaving the screen, and where captions and controls lie. The tests enter through
 * OpenSetup, which starts the whole program and goes in from the main menu. Shown reads the
 * visibility of the panels and Flags the setup screen's own record of it, so that the two can be
 * compared. The geometry test has to move rectangles between the coordinates of the panel and
 * those of the setup screen before it compares them.
 */
#include <QFontMetrics>
#include <QImage>

#include "platform/widgets/DialogWidget.h"
#include "platform/widgets/QtAccess.h"
#include "tests/shell/ShellFixture.h"

using namespace marvenna;
using namespace marvenna::testing;
namespace ids = resources::setupscreen;

namespace {

class SetupScreenTest : public ShellTest {
protected:
    // Start has to run first: it creates the screens and shows the main menu, and Press refuses a
    // control that is not visible.
    void OpenSetup() {
        Start();
        Press(*screens.mainMenu, resources::mainmenu::SetupButton);
    }
    // Which panels are shown, in the order SIM, TRC, COM, HSI.
    std::vector<bool> Shown() const {
        return {screens.simulate->isVisible(), screens.traceSetup->isVisible(),
                screens.portSetup->isVisible(), screens.displaySetup->isVisible()};
    }
    // Same order as Shown, so that EXPECT_EQ(Flags(), Shown()) catches a flag that has drifted
    // from its panel.
    std::vector<bool> Flags() const {
        const SetupScreen& s = *screens.setup;
        return {s.simShown, s.trcShown, s.comShown, s.hsiShown};
    }
};

}  // namespace

TEST_F(SetupScreenTest, PanelButtonsToggleOnePanelAtATime) {
    OpenSetup();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
    Press(*screens.setup, ids::SimulateButton);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));
    // A second press of the same button closes its panel again.
    Press(*screens.setup, ids::SimulateButton);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
    // Simulate is reopened so that the next press has a panel to close: opening PortSetup must
    // take it away without a press of its own button.
    Press(*screens.setup, ids::SimulateButton);
    Press(*screens.setup, ids::PortSetupButton);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(Flags(), Shown());
    Press(*screens.setup, ids::DisplaySetupButton);
    Press(*screens.setup, ids::TraceSetupButton);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(Flags(), Shown());
}

TEST_F(SetupScreenTest, MainGoesBackAndTheOpenPanelStaysForTheNextVisit) {
    OpenSetup();
    Press(*screens.setup, ids::DisplaySetupButton);
    Press(*screens.setup, ids::BackButton);
    EXPECT_FALSE(screens.setup->isVisible());
    EXPECT_TRUE(screens.mainMenu->hasFocus());
    EXPECT_EQ(screenStack.count(), 0);
    Press(*screens.mainMenu, resources::mainmenu::SetupButton);
    // No panel button was pressed on this visit; the panel is visible because leaving through
    // "Main" did not close it.
    EXPECT_TRUE(screens.displaySetup->isVisible());
    PressOk(*screens.setup);
    EXPECT_TRUE(screens.setup->isVisible()) << "the OK key is consumed";
}

// Each panel as it opens under the row of panel buttons: its frame's caption is painted
// where nothing of the setup screen covers it (the pixels there are the frame's own), and
// every control of the panel, shown or hidden, lies inside the frame below its caption,
// clear of the others and of "Main".
TEST_F(SetupScreenTest, EachPanelShowsItsCaptionBelowThePanelButtonsAndItsControlsInItsFrame) {
    OpenSetup();
    QWidget* host = platform::ScreenWidget(*screens.setup);
    ASSERT_NE(host, nullptr);
    const struct {
        const char* name;
        int button;
        platform::Dialog* panel;
    } panels[] = {
        {"Simulate", ids::SimulateButton, screens.simulate},
        {"TraceSetup", ids::TraceSetupButton, screens.traceSetup},
        {"PortSetup", ids::PortSetupButton, screens.portSetup},
        {"DisplaySetup", ids::DisplaySetupButton, screens.displaySetup},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        // The press also closes the panel of the round before, so nothing of that one is in the
        // pictures taken below.
        ASSERT_TRUE(Press(*screens.setup, p.button));
        ASSERT_TRUE(p.panel->isVisible());
        QWidget* panel = platform::ScreenWidget(*p.panel);
        QWidget* frame = nullptr;
        std::vector<QWidget*> controls;
        for (QWidget* c : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Children without this property are passed over before their kind is asked for, so
            // they count neither as the frame nor as a control.
            if (!c->property("marvennaControlKind").isValid())
                continue;
            // The frame is a sibling of the controls, not their parent. It stays out of the list
            // because it would overlap whatever lies inside it.
            if (platform::ControlKindOf(c) == resources::ControlKind::GroupBox)
                frame = c;
            else
                controls.push_back(c);
        }
        ASSERT_NE(frame, nullptr);
        const QString caption = platform::ControlText(frame);
        const QFontMetrics metrics(frame->font());
        // Where the frame paints its caption, in its own pixels and in the screen's.
        const QRect captionBox(6, 0, metrics.horizontalAdvance(caption) + 5, metrics.height());
        // Grabbing the frame renders it without its siblings, while grabbing the host renders
        // whatever lies on top as well, so a covered caption makes the two pictures differ.
        const QImage own = frame->grab(captionBox).toImage();
        const QRect onHost(frame->mapTo(host, captionBox.topLeft()), captionBox.size());
        const QImage seen = host->grab(onHost).toImage();
        // QImage equality takes the format into account, so both are brought to one format without
        // alpha first.
        EXPECT_EQ(own.convertToFormat(QImage::Format_RGB32),
                  seen.convertToFormat(QImage::Format_RGB32))
            << "something covers the caption \"" << caption.toStdString() << "\"";
        for (int id : {ids::SimulateButton, ids::TraceSetupButton, ids::PortSetupButton,
                       ids::DisplaySetupButton}) {
            // geometry() is relative to the button's parent, so the comparison with onHost relies
            // on the buttons being direct children of the setup screen's widget.
            QWidget* button = platform::ControlWidget(*screens.setup, id);
            EXPECT_FALSE(button->geometry().intersects(onHost)) << "button " << id;
        }
        // The controls: inside the frame, below its caption, apart.
        const QRect inside = frame->geometry().adjusted(1, metrics.height(), -1, -1);
        QWidget* back = platform::ControlWidget(*screens.setup, ids::BackButton);
        // Taking off the panel's origin brings "Main" into the panel's coordinates: with the panel
        // at (0, 40), a button at (180, 200) becomes (180, 160).
        const QRect main = back->geometry().translated(-panel->mapTo(host, QPoint()));
        for (size_t i = 0; i < controls.size(); ++i) {
            const QRect r = controls[i]->geometry();
            const int id = platform::ControlIdOf(controls[i]);
            EXPECT_TRUE(inside.contains(r)) << "control " << id << " outside the frame";
            EXPECT_FALSE(r.intersects(main)) << "control " << id << " under Main";
            // Starting at i + 1 compares a pair once and no control with itself.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(r.intersects(controls[j]->geometry()))
                    << "controls " << id << " and " << platform::ControlIdOf(controls[j]);
            }
        }
    }
}
