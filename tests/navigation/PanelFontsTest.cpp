// The fonts the mode panels give their texts and buttons, as the controls carry them: the
// face, the weight, and a pixel size that is the largest whose character cell (ascent plus
// descent, as the handheld measures it) fits the font's height.

#include <QFont>
#include <QWidget>

#include "platform/widgets/QtAccess.h"
#include "platform/drawing/QtFont.h"
#include "resources/GlideSlopePanelLayout.h"
#include "resources/GoToPanelLayout.h"
#include "resources/ObsPanelLayout.h"
#include "tests/navigation/NavigationFixture.h"

namespace marvenna::testing {
namespace {

namespace gotoids = resources::gotopanel;
namespace obsids = resources::obspanel;
namespace gsids = resources::glideslopepanel;

using PanelFontsTest = NavigationTest;

TEST_F(PanelFontsTest, TextsAndButtonsCarryTheirTahomaFonts) {
    struct Case {
        const char* legend;
        const platform::Dialog* panel;
        int id;
        int height;  // [px] character cell
        // On the QFont scale, where Normal is 400 and Bold is 700.
        int weight;
    } const cases[] = {
        {"go-to file name", goTo.get(), gotoids::FileNameLabel, 22, 700},
        {"go-to longitude", goTo.get(), gotoids::LongitudeLabel, 18, 400},
        {"go-to latitude", goTo.get(), gotoids::LatitudeLabel, 18, 400},
        {"go-to altitude", goTo.get(), gotoids::AltitudeLabel, 18, 400},
        {"OBS course", obs.get(), obsids::CourseLabel, 42, 700},
        {"OBS +", obs.get(), obsids::PlusButton, 42, 700},
        {"OBS -", obs.get(), obsids::MinusButton, 42, 700},
        {"glide slope angle", glideSlope.get(), gsids::AngleLabel, 42, 700},
        {"glide slope +", glideSlope.get(), gsids::PlusButton, 42, 700},
        {"glide slope -", glideSlope.get(), gsids::MinusButton, 42, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const QWidget* control = platform::ControlWidget(*c.panel, c.id);
        // Must stop the test, as the pointer is dereferenced next.
        ASSERT_NE(control, nullptr);
        const QFont font = control->font();
        // `family()` returns the family that was asked for, so this holds even on a machine where
        // Tahoma is not installed and another face is drawn.
        EXPECT_EQ(font.family().toStdString(), "Tahoma");
        EXPECT_EQ(font.weight(), c.weight);
        // `pixelSize()` is -1 for a font sized in points, and the comparison with the next larger
        // size would then be meaningless.
        ASSERT_GT(font.pixelSize(), 0) << "sized in pixels";
        EXPECT_LE(platform::CellHeight(font), c.height);
        // A copy, so the control keeps its font. The two bounds work together: at height 42 the
        // cell must be at most 42 at the present size and more than 42 one pixel larger, so a font
        // that is merely small enough fails.
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        EXPECT_GT(platform::CellHeight(larger), c.height) << "the largest size that fits";
    }
}

// The counterpart of the test above: the fonts given to single controls must not spread to the
// switch buttons, which keep the face of the panel itself.
TEST_F(PanelFontsTest, TheSwitchButtonsKeepThePanelsFont) {
    struct Case {
        const platform::Dialog* panel;
        int id;
    } const cases[] = {{goTo.get(), gotoids::SwitchButton},
                       {obs.get(), obsids::SwitchButton},
                       {glideSlope.get(), gsids::SwitchButton}};
    for (const Case& c : cases) {
        // Prints only the control's number, not the panel it belongs to.
        SCOPED_TRACE(c.id);
        const QFont font = platform::ControlWidget(*c.panel, c.id)->font();
        EXPECT_EQ(font.family().toStdString(), "Comic Sans MS");
    }
}

}  // namespace
}  // namespace marvenna::testing
