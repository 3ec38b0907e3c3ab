// The main of every test program that links marvenna_test_support: offscreen Qt, our
// fonts, one device window, zoom 1 (or MARVENNA_TEST_ZOOM, for tests of the zoomed display).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/DeviceWindow.h"
#include "platform/Shell.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
