// A viewer of the platform widgets: the probe layout on the device window, with a command
// bar, coloured buttons and a blue background. `platform_demo [--zoom N]`.

#include <QApplication>
#include <cstring>

#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/widgets/QtTimers.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "tests/platform/ProbeScreen.h"

namespace {

// Answers from fixed values by control id, so the colour fields and the request count that
// ProbeScreen keeps play no part here. The message map and its handlers are inherited unchanged.
class DemoScreen : public marvenna::testing::ProbeScreen {
protected:
    marvenna::platform::ControlColours colours(int id) override {
        using namespace marvenna::platform;
        if (id == BackgroundId) return {Brush{MakeColour(0, 0, 255)}, {}, {}};
        if (id == marvenna::testing::GoButton) return {Brush{MakeColour(0, 255, 0)}, {}, {}};
        if (id == marvenna::testing::ValueText)
            return {Brush{MakeColour(255, 255, 0)}, MakeColour(0, 0, 0), MakeColour(255, 255, 0)};
        return {Brush{MakeColour(0, 0, 255)}, MakeColour(255, 255, 255), {}};
    }
};

}  // namespace

int main(int argc, char** argv) {
    int zoom = 0;
    // Stopping one short of argc keeps argv[i + 1] a real argument, so a trailing --zoom without a
    // value is ignored. With --zoom 2, argc is 3 and i = 1 reads the 2; text that is no number
    // gives 0.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--zoom") == 0) zoom = std::atoi(argv[i + 1]);
    marvenna::platform::ApplyZoom(zoom);
    marvenna::platform::LoadProgramFonts();
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    marvenna::platform::QtTimers timers;
    marvenna::platform::QtPrompts prompts;
    marvenna::platform::Services::install(timers, prompts);
    marvenna::platform::DeviceWindow display;
    display.move(0, 0);
    display.show();
    DemoScreen screen;
    screen.createCommandBar(&marvenna::testing::ProbeMenu, &marvenna::testing::ProbeTools);
    // NamesList has the Sorted style in the probe layout, and these two names go in out of
    // alphabetical order.
    screen.listAdd(marvenna::testing::NamesList, u"Home");
    screen.listAdd(marvenna::testing::NamesList, u"Airfield");
    screen.comboAdd(marvenna::testing::KindsDrop, u"NMEA");
    screen.comboSelect(marvenna::testing::KindsDrop, 0);
    screen.setText(marvenna::testing::NameEdit, u"Track 1");
    screen.setCheck(marvenna::testing::AutoCheck, true);
    const int result = screen.runModal();
    // The result is kept in a local so that the services are uninstalled while timers and prompts
    // still exist; the return then destroys screen and display before those two.
    marvenna::platform::Services::uninstall();
    return result;
}
