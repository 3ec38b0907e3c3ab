// The main of every test program that links marvenna_test_support: offscreen Qt, our
// fonts, one device window, zoom 1 (or MARVENNA_TEST_ZOOM, for tests of the zoomed display).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/Shell.h"

int main(int argc, char** argv) {
    // MARVENNA_TEST_PLATFORM: another of Qt's platforms, for the tests that need a display
    // server's (and its accessibility bridge).
    const char* platform = std::getenv("MARVENNA_TEST_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen", 1);
    unsetenv("QT_SCALE_FACTOR");
    if (const char* zoom = std::getenv("MARVENNA_TEST_ZOOM"))
        marvenna::platform::ApplyZoom(std::atoi(zoom));
    if (!marvenna::platform::LoadProgramFonts()) {
        std::fprintf(stderr, "test main: the font alias file could not be loaded\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    marvenna::platform::DeviceWindow display;
    display.show();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
