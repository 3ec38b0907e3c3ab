// The colour request: asked on each paint, so the screen's state at that moment decides.

#include <QImage>

#include "platform/drawing/Colour.h"
#include "platform/widgets/DialogImage.h"
#include "platform/widgets/QtAccess.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

using platform::Brush;
using platform::MakeColour;

constexpr platform::ColourRef Red = MakeColour(255, 0, 0);
constexpr platform::ColourRef Green = MakeColour(0, 255, 0);
constexpr platform::ColourRef Blue = MakeColour(0, 0, 255);
constexpr platform::ColourRef Yellow = MakeColour(255, 255, 0);

QColor Q(platform::ColourRef c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

class ColourTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen.create();
        screen.show();
    }
    ProbeScreen screen;
};

TEST_F(ColourTest, AButtonFaceTakesTheBrushOfTheMomentItPaints) {
    screen.goColours.brush = Brush{Red};
    EXPECT_EQ(PixelOf(screen, GoButton, 3, 3), Q(Red));
    screen.goColours.brush = Brush{Green};  // the screen's state changes
    screen.repaintControl(GoButton);
    EXPECT_EQ(PixelOf(screen, GoButton, 3, 3), Q(Green));
}

TEST_F(ColourTest, AButtonWithoutBrushKeepsThePlatformFace) {
    const QColor face = PixelOf(screen, UnboundButton, 3, 3);
    screen.goColours = {};
    EXPECT_EQ(PixelOf(screen, GoButton, 3, 3), face);
    EXPECT_NE(face, Q(Red));
}

TEST_F(ColourTest, EveryPaintAsksAgain) {
    const int before = screen.colourRequests;
    PixelOf(screen, GoButton, 1, 1);
    PixelOf(screen, GoButton, 1, 1);
    EXPECT_GE(screen.colourRequests - before, 2);
}

TEST_F(ColourTest, TheBackgroundTakesTheBrushAskedWithBackgroundId) {
    screen.backColours.brush = Brush{Blue};
    screen.repaint();
    EXPECT_EQ(PixelOf(screen, platform::BackgroundId, 230, 260), Q(Blue));
    screen.backColours.brush = Brush{Yellow};
    screen.repaint();
    EXPECT_EQ(PixelOf(screen, platform::BackgroundId, 230, 260), Q(Yellow));
}

TEST_F(ColourTest, ALabelTakesBrushTextAndTextBackground) {
    screen.valueColours = {Brush{Red}, Green, Blue};
    screen.setText(ValueText, u"\u2588");  // a full block: text colour in the middle
    const QImage image = platform::GrabControl(screen, ValueText);
    ASSERT_FALSE(image.isNull());
    // The right edge is beyond the centred text: brush.
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), Q(Red));
    // Around the glyph, inside its line box: text background; inside the glyph: text.
    int text = 0, textBack = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, image.height() / 2);
        text += c == Q(Green);
        textBack += c == Q(Blue);
    }
    EXPECT_GT(text, 0);
    EXPECT_GT(textBack, 0);
}

}  // namespace
}  // namespace marvenna::testing

namespace marvenna::testing {
namespace {

// A screen that draws a red square in its paint hook.
class PaintingScreen : public ProbeScreen {
public:
    int paints = 0;

protected:
    void onPaint() override {
        ++paints;
        QImage square(10, 10, QImage::Format_RGB32);
        square.fill(Qt::red);
        platform::DrawImage(*this, square, 200, 250);
    }
};

TEST_F(ColourTest, TheScreensPaintHookDrawsOnEveryFullRepaintAndImagesStay) {
    PaintingScreen painting;
    painting.show();
    EXPECT_EQ(PixelOf(painting, platform::BackgroundId, 205, 255), QColor(Qt::red));
    const int paints = painting.paints;
    QImage green(5, 5, QImage::Format_RGB32);
    green.fill(Qt::green);
    platform::DrawImage(painting, green, 10, 240);  // on demand, between repaints
    EXPECT_EQ(PixelOf(painting, platform::BackgroundId, 12, 242), QColor(Qt::green));
    EXPECT_EQ(painting.paints, paints);
    painting.repaint();  // erases and paints anew
    EXPECT_NE(PixelOf(painting, platform::BackgroundId, 12, 242), QColor(Qt::green));
    EXPECT_GT(painting.paints, paints);
}

}  // namespace
}  // namespace marvenna::testing
