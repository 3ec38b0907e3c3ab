/*
 * Puts the program's process-wide objects back to a known state between tests. ProcessStateGuard
 * calls it before a fixture has created anything as well as afterwards, so its steps have to cope
 * with finding nothing to clear.
 */
#include "tests/support/ProcessState.h"

#include "core/Gnss.h"
#include "core/NavState.h"
#include "gps/GpsInput.h"
#include "gps/PortChoices.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/Shell.h"
#include "platform/io/Registry.h"
#include "platform/io/SerialPort.h"
#include "screenbase/Lifecycle.h"
#include "screenbase/NightMode.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"

namespace marvenna::testing {

void ResetProcessState() {
    lifecycleObserver = nullptr;  // first: the steps below report nothing
    ClearScreens();
    // pop returns null once the stack is empty, which ends the loop.
    while (screenStack.pop() != nullptr) {
    }
    gps::DestroyGpsInput();
    gps::updateFanOut = gps::UpdateFanOut{};
    palette.release();
    navState = NavState{};
    acceptedTalkers = TalkerSet{};
    gnssSky = GnssSky{};
    platform::RegistryKey::setSettingsFile("");
    SetNightModeStore(nullptr);
    platform::ShowNight(false);
    for (const char* name : gps::PortNames) platform::ClearPortOverride(name);
    // A test may run without a display window; then there is nothing here to put back.
    if (platform::DeviceWindow* window = platform::DeviceWindow::current()) {
        window->clearNotice();
        window->showTaskBar(true);
        window->showStartIcon(true);
        window->showInputPanelButton(true);
    }
}

}  // namespace marvenna::testing
