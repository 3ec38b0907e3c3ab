#pragma once
// The program's screens, reached by every part of the program under these names. Start-up
// creates them all (hidden) and fills this record; it stays filled for the whole run and is
// cleared when tear-down has destroyed the screens.

namespace marvenna {

class MainMenuScreen;
class NavigateScreen;
class GoToPanel;
class ObsPanel;
class GlideSlopePanel;
class TrackPanel;
class RoutePanel;
class MapScreen;
class HsiScreen;
class TraceScreen;
class SetupScreen;
class SimulatePanel;
class TraceSetupPanel;
class PortSetupPanel;
class DisplaySetupPanel;
class RouteEditorScreen;

struct ScreenSet {
    MainMenuScreen* mainMenu = nullptr;
    NavigateScreen* navigate = nullptr;
    GoToPanel* goTo = nullptr;
    ObsPanel* obs = nullptr;
    GlideSlopePanel* glideSlope = nullptr;
    TrackPanel* track = nullptr;
    RoutePanel* route = nullptr;
    MapScreen* map = nullptr;
    HsiScreen* hsi = nullptr;
    TraceScreen* trace = nullptr;
    SetupScreen* setup = nullptr;
    SimulatePanel* simulate = nullptr;
    TraceSetupPanel* traceSetup = nullptr;
    PortSetupPanel* portSetup = nullptr;
    DisplaySetupPanel* displaySetup = nullptr;
    RouteEditorScreen* routeEditor = nullptr;
};

extern ScreenSet screens;

}  // namespace marvenna
