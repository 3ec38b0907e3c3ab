#pragma once
// The whole program started as start-up does (every screen created hidden, the settings
// loaded from a settings file of the test's own), torn down after the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "gps/PortSetupPanel.h"
#include "gps/SimulatePanel.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "navigation/GoToPanel.h"
#include "navigation/NavigateScreen.h"
#include "recording/TraceScreen.h"
#include "recording/TraceSetupPanel.h"
#include "resources/DisplaySetupPanelLayout.h"
#include "resources/MainMenuLayout.h"
#include "resources/SetupLayout.h"
#include "route/RouteEditorScreen.h"
#include "shell/DisplaySetupPanel.h"
#include "shell/SetupScreen.h"
#include "platform/io/Registry.h"
#include "screenbase/Lifecycle.h"
#include "shell/MainMenuScreen.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/Screens.h"
#include "shell/Startup.h"
#include "platform/io/SerialPort.h"
#include "tests/gps/support/Pty.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {

class StepRecorder final : public LifecycleObserver {
public:
    void onStep(std::string_view step) override { steps.emplace_back(step); }
    std::vector<std::string> steps;
};

class ShellTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        platform::RegistryKey::setSettingsFile(folder.file("settings.ini"));
        // The configured port (COM1: on a first start) is a pseudo-terminal of the test's.
        platform::SetPortOverride("COM1:", receiver.path());
    }
    void TearDown() override {
        if (started) Stop();
        ScreenTest::TearDown();
    }
    void Start() {
        StartUp();
        started = true;
        screens.mainMenu->create();
        screens.mainMenu->show();
    }
    void Stop() {
        while (screenStack.pop() != nullptr) {
        }
        marvenna::TearDown();
        started = false;
    }

    test::TempDir folder;
    Pty receiver;
    bool started = false;
};

}  // namespace marvenna::testing
