// Taps land on the device pixel under the pointer at every zoom (this program runs at zoom 1,
// 2 and 3, MARVENNA_TEST_ZOOM): each of the zoom x zoom screen pixels of a device pixel
// reaches it, on a screen, at a control's edge, and on the last row above the command bar.
// The events go in as the display server's do, in screen pixels through Qt's window system
// path.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/widgets/QtAccess.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/platform/ScreenPixelMouse.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

class PointerTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen.create();
        screen.createCommandBar(&ProbeMenu, &ProbeTools);
        screen.show();
        QWidget* widget = platform::ScreenWidget(screen);
        origin = widget->mapTo(widget->window(), QPoint(0, 0));
        screen.log.clear();
    }
    // The screen pixels of device pixel (x, y) of the screen, each in turn.
    template <typename Each>
    void forEachScreenPixel(int x, int y, Each each) {
        const int z = Zoom();
        for (int j = 0; j < z; ++j)
            for (int i = 0; i < z; ++i) each((origin.x() + x) * z + i, (origin.y() + y) * z + j);
    }

    ProbeScreen screen;
    QPoint origin;  // the screen's top-left corner in the window [device px]
};

TEST_F(PointerTest, RunsAtItsZoom) {
    EXPECT_EQ(platform::ScreenWidget(screen)->window()->windowHandle()->devicePixelRatio(), Zoom());
}

TEST_F(PointerTest, EveryScreenPixelOfADevicePixelTapsIt) {
    const QSize size = platform::ScreenWidget(screen)->size();
    struct Pixel {
        const char* legend;
        int x, y;
    };
    const Pixel pixels[] = {
        {"the top-left corner", 0, 0},
        {"the middle of the right column", size.width() - 1, size.height() / 2},
        {"the right column", size.width() - 1, 40},
        {"the last row, above the command bar", 30, size.height() - 1},
        {"the bottom-right corner", size.width() - 1, size.height() - 1},
    };
    ScreenPixelMouse mouse(platform::ScreenWidget(screen));
    for (const Pixel& p : pixels) {
        forEachScreenPixel(p.x, p.y, [&](int sx, int sy) {
            screen.log.clear();
            mouse.tap(sx, sy);
            const std::string at = std::to_string(p.x) + "," + std::to_string(p.y);
            EXPECT_EQ(screen.log, (std::vector<std::string>{"tap " + at, "release " + at}))
                << p.legend << ", screen pixel " << sx << "," << sy;
        });
    }
}

TEST_F(PointerTest, MovesAndReleasesReportThePixelUnderThePointer) {
    ScreenPixelMouse mouse(platform::ScreenWidget(screen));
    const int z = Zoom();
    mouse.press((origin.x() + 150) * z, (origin.y() + 200) * z);
    forEachScreenPixel(151, 201, [&](int sx, int sy) { mouse.move(sx, sy); });
    mouse.move((origin.x() + 152) * z + z - 1, (origin.y() + 202) * z + z - 1);
    mouse.release((origin.x() + 152) * z + z - 1, (origin.y() + 202) * z + z - 1);
    std::vector<std::string> expected{"tap 150,200"};
    for (int k = 0; k < z * z; ++k) expected.push_back("move 151,201");
    expected.push_back("move 152,202");
    expected.push_back("release 152,202");
    EXPECT_EQ(screen.log, expected);
}

TEST_F(PointerTest, AControlOwnsEveryScreenPixelOfItsEdgePixels) {
    QWidget* go = platform::ControlWidget(screen, GoButton);
    const QRect inScreen(go->mapTo(platform::ScreenWidget(screen), QPoint(0, 0)), go->size());
    ScreenPixelMouse mouse(go);
    // Its last row and column are the button's; the pixels just past them are the screen's.
    forEachScreenPixel(inScreen.right(), inScreen.bottom(), [&](int sx, int sy) {
        screen.log.clear();
        mouse.tap(sx, sy);
        EXPECT_EQ(screen.log, std::vector<std::string>{"go"}) << sx << "," << sy;
    });
    forEachScreenPixel(inScreen.right() + 1, inScreen.bottom(), [&](int sx, int sy) {
        screen.log.clear();
        mouse.tap(sx, sy);
        ASSERT_EQ(screen.log.size(), 2u) << sx << "," << sy;
        EXPECT_EQ(screen.log[0], "tap " + std::to_string(inScreen.right() + 1) + "," +
                                     std::to_string(inScreen.bottom()));
    });
    forEachScreenPixel(inScreen.left(), inScreen.bottom() + 1, [&](int sx, int sy) {
        screen.log.clear();
        mouse.tap(sx, sy);
        ASSERT_EQ(screen.log.size(), 2u) << sx << "," << sy;
        EXPECT_EQ(screen.log[0], "tap " + std::to_string(inScreen.left()) + "," +
                                     std::to_string(inScreen.bottom() + 1));
    });
}

TEST_F(PointerTest, TheRowBelowTheScreenIsTheCommandBars) {
    const int below = platform::ScreenWidget(screen)->height();
    ScreenPixelMouse mouse(platform::ScreenWidget(screen));
    forEachScreenPixel(100, below, [&](int sx, int sy) {
        screen.log.clear();
        mouse.tap(sx, sy);
        EXPECT_TRUE(screen.log.empty()) << sx << "," << sy;
    });
}

TEST_F(PointerTest, ADoubleClickIsTwoTapsAtItsPixel) {
    ScreenPixelMouse mouse(platform::ScreenWidget(screen));
    const int z = Zoom();
    const int sx = (origin.x() + 120) * z + z - 1;
    const int sy = (origin.y() + 220) * z + z - 1;
    mouse.tap(sx, sy);
    mouse.nextTapIsADoubleClick();
    mouse.tap(sx, sy);
    EXPECT_EQ(screen.log, (std::vector<std::string>{"tap 120,220", "release 120,220", "tap 120,220",
                                                    "release 120,220"}));
}

}  // namespace
}  // namespace marvenna::testing
