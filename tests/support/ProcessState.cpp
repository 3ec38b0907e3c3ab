#include "tests/support/ProcessState.h"

#include "core/Gnss.h"
#include "core/NavState.h"
#include "gps/GpsInput.h"
#include "gps/PortChoices.h"
#include "gps/UpdateFanOut.h"
#include "platform/DeviceWindow.h"
#include "platform/Shell.h"
#include "platform/io/Registry.h"
#include "platform/io/SerialPort.h"
#include "shell/base/Lifecycle.h"
#include "shell/base/NightMode.h"
#include "shell/base/Palette.h"
#include "shell/base/ScreenStack.h"
#include "shell/base/ScreenSwitch.h"

namespace marvenna::testing {

void ResetProcessState() {
    lifecycleObserver = nullptr;  // first: the steps below report nothing
    ClearScreens();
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
    if (platform::DeviceWindow* window = platform::DeviceWindow::current()) {
        window->clearNotice();
        window->showTaskBar(true);
        window->showStartIcon(true);
        window->showInputPanelButton(true);
    }
}

}  // namespace marvenna::testing
