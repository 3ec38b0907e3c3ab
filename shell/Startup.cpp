#include "shell/Startup.h"

#include <memory>

#include "core/GreatCircle.h"
#include "gps/GpsInput.h"
#include "gps/PortSetupPanel.h"
#include "gps/SimulatePanel.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "navigation/GlideSlopePanel.h"
#include "navigation/GoToPanel.h"
#include "navigation/NavigateScreen.h"
#include "navigation/ObsPanel.h"
#include "navigation/RoutePanel.h"
#include "navigation/TrackPanel.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "recording/TraceScreen.h"
#include "recording/TraceSetupPanel.h"
#include "route/RouteEditorScreen.h"
#include "shell/DisplaySetupPanel.h"
#include "shell/Lifecycle.h"
#include "shell/MainMenuScreen.h"
#include "shell/Palette.h"
#include "shell/Screens.h"
#include "shell/SetupScreen.h"

namespace marvenna {
namespace {

// The screen objects of the run; `screens` points into them.
struct ScreenObjects {
    std::unique_ptr<NavigateScreen> navigate;
    std::unique_ptr<GoToPanel> goTo;
    std::unique_ptr<ObsPanel> obs;
    std::unique_ptr<GlideSlopePanel> glideSlope;
    std::unique_ptr<TrackPanel> track;
    std::unique_ptr<RoutePanel> route;
    std::unique_ptr<MapScreen> map;
    std::unique_ptr<HsiScreen> hsi;
    std::unique_ptr<TraceScreen> trace;
    std::unique_ptr<SetupScreen> setup;
    std::unique_ptr<SimulatePanel> simulate;
    std::unique_ptr<TraceSetupPanel> traceSetup;
    std::unique_ptr<PortSetupPanel> portSetup;
    std::unique_ptr<DisplaySetupPanel> displaySetup;
    std::unique_ptr<RouteEditorScreen> routeEditor;
    std::unique_ptr<MainMenuScreen> mainMenu;
};

ScreenObjects objects;

// Creates one screen hidden and runs its own initialisation.
template <class Screen, class... Host>
Screen* Create(std::unique_ptr<Screen>& slot, const char* name, Host&... host) {
    slot = std::make_unique<Screen>(host...);
    slot->create();
    ReportStep(std::string("create ") + name);
    return slot.get();
}

template <class Screen>
void Destroy(std::unique_ptr<Screen>& slot, const char* name) {
    if (slot) slot->destroy();  // a panel whose host went first is already gone: no-op
    ReportStep(std::string("destroy ") + name);
}

}  // namespace

void StartUp() {
    InitDegToRad();
    ReportStep("InitDegToRad");
    platform::SetBusyCursor(true);
    palette.create();
    // The serial link and the sentence assembler, before the port panel that drives them.
    gps::CreateGpsInput(platform::Services::prompts());

    ScreenObjects& o = objects;
    screens.navigate = Create(o.navigate, "Navigate");
    screens.goTo = Create(o.goTo, "GoTo", *o.navigate);
    screens.obs = Create(o.obs, "Obs", *o.navigate);
    screens.glideSlope = Create(o.glideSlope, "GlideSlope", *o.navigate);
    screens.track = Create(o.track, "Track", *o.navigate);
    screens.route = Create(o.route, "Route", *o.navigate);
    screens.map = Create(o.map, "Map");
    screens.hsi = Create(o.hsi, "Hsi");
    screens.trace = Create(o.trace, "Trace");
    screens.setup = Create(o.setup, "Setup");
    screens.simulate = Create(o.simulate, "Simulate", *o.setup);
    screens.traceSetup = Create(o.traceSetup, "TraceSetup", *o.setup);
    screens.portSetup = Create(o.portSetup, "PortSetup", *o.setup);
    screens.displaySetup = Create(o.displaySetup, "DisplaySetup", *o.setup);
    screens.routeEditor = Create(o.routeEditor, "RouteEditor");

    o.displaySetup->loadUnits();
    ReportStep("loadUnits");
    o.portSetup->LoadPortSettings();
    ReportStep("LoadPortSettings");
    o.goTo->restoreNavSettings();
    ReportStep("restoreNavSettings");
    o.trace->loadDocSettings();
    ReportStep("loadDocSettings");

    // The main menu is the program's main window.
    o.mainMenu = std::make_unique<MainMenuScreen>();
    screens.mainMenu = o.mainMenu.get();
}

void TearDown() {
    palette.release();
    ScreenObjects& o = objects;
    Destroy(o.navigate, "Navigate");
    Destroy(o.goTo, "GoTo");
    Destroy(o.obs, "Obs");
    Destroy(o.glideSlope, "GlideSlope");
    Destroy(o.map, "Map");
    Destroy(o.track, "Track");
    Destroy(o.setup, "Setup");
    Destroy(o.simulate, "Simulate");
    Destroy(o.portSetup, "PortSetup");
    if (gps::serialLink != nullptr) gps::serialLink->StopLink();
    Destroy(o.hsi, "Hsi");
    Destroy(o.trace, "Trace");
    Destroy(o.traceSetup, "TraceSetup");
    Destroy(o.displaySetup, "DisplaySetup");
    Destroy(o.route, "Route");
    Destroy(o.routeEditor, "RouteEditor");
    if (o.mainMenu) o.mainMenu->destroy();
    screens = ScreenSet{};
    objects = ScreenObjects{};
    gps::DestroyGpsInput();
}

bool RunProgram() {
    StartUp();
    screens.mainMenu->runModal();
    TearDown();
    return false;
}

}  // namespace marvenna
