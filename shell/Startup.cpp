#include "shell/Startup.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/GpsInput.h"
#include "gps/NmeaOutputLink.h"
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
#include "platform/io/Registry.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "recording/TraceScreen.h"
#include "recording/TraceSetupPanel.h"
#include "route/RouteEditorScreen.h"
#include "screenbase/Lifecycle.h"
#include "screenbase/NightMode.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"
#include "shell/DisplaySetupPanel.h"
#include "shell/MainMenuScreen.h"
#include "shell/SetupScreen.h"
#include "team/TeamGlue.h"

namespace marvenna {
namespace {

struct ScreenObjects;

// What the map shows of the team, and the choice of a member as the go-to target.
class TeamMapView final : public map::TeamView {
  public:
    explicit TeamMapView(ScreenObjects& o) : o_(o) {}
    std::vector<map::TeamPosition> teamPositions() const override;
    void chooseTeamTarget() override;

  private:
    ScreenObjects& o_;
};

// The screen objects of the run; `screens` points into them.
struct ScreenObjects {
    // The navigation modes, shown by the Navigate screen and switched by its panels.
    NavModes navModes;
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
    std::unique_ptr<gps::NmeaOutputLink> nmeaOutput;
    std::unique_ptr<team::TeamGlue> team;
    std::unique_ptr<TeamMapView> teamView;
    // Where the followed team member last put the go-to target (colatitude, west longitude):
    // a target set since by anyone else (a positions file, a capture, Dist) ends the
    // following. Empty until the member first moved it.
    std::optional<std::pair<double, double>> teamTarget;
};

// Emptied by TearDown, so that after a normal run no screen is left to be destroyed with the
// static objects at process exit.
ScreenObjects objects;

// The map's measured target shown on the Go-To panel, as position capture shows its own.
class GoToTargetGlue final : public map::TargetDisplay {
  public:
    void showTarget(const std::u16string& title) override {
        if (screens.goTo != nullptr)
            screens.goTo->showTarget(title);
    }
};

GoToTargetGlue goToTargetGlue;

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The followed team member moved: the go-to target goes with it, shown on the Go-To panel
// under the member's name, while nobody else has set another target meanwhile.
std::vector<map::TeamPosition> TeamMapView::teamPositions() const {
    std::vector<map::TeamPosition> out;
    if (!o_.team)
        return out;
    const int64_t now = SteadyMs();
    for (const team::TeamMember& m : o_.team->roster().members()) {
        out.push_back({90.0 - m.report.lat, -m.report.lon,
                       WideFileName(m.report.name + "  " + team::AgeText(now - m.heardMs)),
                       o_.team->roster().stale(m, now), m.report.name == o_.team->followed()});
    }
    return out;
}

void TeamMapView::chooseTeamTarget() {
    platform::Prompts& prompts = platform::Services::prompts();
    if (!o_.team || !o_.team->running()) {
        prompts.messageBox(u"Team sharing is off: name a broker (TeamBroker) in the settings.",
                           u"Team", platform::BoxStyle::OkInformation);
        return;
    }
    o_.team->takeReports();
    const std::vector<team::TeamMember>& members = o_.team->roster().members();
    if (members.empty()) {
        prompts.messageBox(u"No team member heard yet.", u"Team",
                           platform::BoxStyle::OkInformation);
        return;
    }
    const int64_t now = SteadyMs();
    std::vector<std::u16string> items;
    items.reserve(members.size());
    for (const team::TeamMember& m : members)
        items.push_back(WideFileName(m.report.name + "  " + team::AgeText(now - m.heardMs)));
    const int chosen = prompts.chooseItem(u"Go to a team member", items);
    if (chosen < 0 || chosen >= static_cast<int>(members.size()))
        return;  // cancelled
    const std::string name = members[static_cast<size_t>(chosen)].report.name;
    o_.teamTarget.reset();
    if (!o_.team->follow(name))
        return;
    if (o_.goTo && o_.navigate && !o_.navModes.navOn)
        o_.goTo->switchGoTo(true);
}

void MoveTargetToTeamMember(ScreenObjects& o, const team::TeamMember& member) {
    if (o.teamTarget && (navState.targetColat != o.teamTarget->first ||
                         navState.targetWest != o.teamTarget->second)) {
        o.team->unfollow();
        o.teamTarget.reset();
        return;
    }
    navState.targetColat = 90.0 - member.report.lat;
    navState.targetWest = -member.report.lon;
    navState.targetAltitude = member.report.altitude;
    navState.targetHasObs = false;
    o.teamTarget = std::make_pair(navState.targetColat, navState.targetWest);
    if (o.goTo)
        o.goTo->showTarget(WideFileName(member.report.name));
}

// What the NMEA output steers by: the target and the numbers the Navigate hook computed for
// the HSI, while go-to, OBS, track or route navigation is on.
std::optional<gps::SteeringSnapshot> SteeringNow(const ScreenObjects& o) {
    if (!o.navigate || !o.goTo)
        return std::nullopt;
    const NavModes& nav = o.navModes;
    if (!(nav.navOn || nav.obsOn || nav.trackOn || nav.routeOn))
        return std::nullopt;
    gps::SteeringSnapshot s;
    s.targetColat = navState.targetColat;
    s.targetWest = navState.targetWest;
    s.targetDistance = navState.targetDistance;
    s.targetCourse = navState.targetCourse;
    s.courseOverGround = navState.courseOverGround;
    s.speedKmh = navState.speedKmh;
    s.obsActive = nav.obsOn;
    s.obsCourse = navState.selectedObsCourse;
    s.arrivalRadius = nav.routeOn ? navState.routeRadius : -1;
    s.destinationName = ToWindows1252(o.goTo->shownTitle());
    // Following a route: it comes from the waypoint before the target (the last one before the
    // first when the route loops).
    if (nav.routeOn && o.route) {
        const FollowedRoute& f = o.route->followedRoute();
        if (f.current != nullptr) {
            int32_t before = f.current->index - 1;
            if (before < 0 && f.route.loop)
                before = f.route.count() - 1;
            if (const Waypoint* origin = before >= 0 ? f.route.at(before) : nullptr;
                origin != nullptr && origin != f.current)
                s.originName = ToWindows1252(origin->title);
        }
    }
    return s;
}

// Creates one screen hidden, runs its own initialisation and registers it under `id`.
template <class Screen, class... Host>
void Create(ScreenId id, Screen*& record, std::unique_ptr<Screen>& slot, const char* name,
            Host&... host) {
    slot = std::make_unique<Screen>(host...);
    slot->create();
    ReportStep(std::string("create ") + name);
    // Comes last, so code that runs inside create() does not yet find this screen through screens.
    RegisterScreen(id, record, slot.get());
}

template <class Screen>
void Destroy(std::unique_ptr<Screen>& slot, const char* name) {
    if (slot)
        slot->destroy();  // a panel whose host went first is already gone: no-op
    ReportStep(std::string("destroy ") + name);
}

}  // namespace

void StartUp() {
    InitDegToRad();
    ReportStep("InitDegToRad");
    platform::SetBusyCursor(true);
    palette.create();
    // What a save cut off in an earlier run left beside the settings file.
    platform::RemoveStaleSettingsTemporaries();
    // The serial link and the sentence assembler, before the port panel that drives them.
    gps::CreateGpsInput(platform::Services::prompts());

    ScreenObjects& o = objects;
    // The Navigate screen hosts the five panels and drives their mode buttons; all six share
    // the modes.
    Create(ScreenId::Navigate, screens.navigate, o.navigate, "Navigate", o.navModes);
    NavigateScreen& host = *o.navigate;
    Create(ScreenId::GoTo, screens.goTo, o.goTo, "GoTo", host, o.navModes, host);
    Create(ScreenId::Obs, screens.obs, o.obs, "Obs", host, o.navModes);
    Create(ScreenId::GlideSlope, screens.glideSlope, o.glideSlope, "GlideSlope", host, o.navModes);
    Create(ScreenId::Track, screens.track, o.track, "Track", host, o.navModes, host);
    Create(ScreenId::Route, screens.route, o.route, "Route", host, o.navModes);
    // Following a route steers through go-to navigation, which switches the OBS and glide
    // slope displays with it.
    o.route->setGoTo(o.goTo.get());
    o.goTo->setPeers(o.obs.get(), o.glideSlope.get(), nullptr);
    Create(ScreenId::Map, screens.map, o.map, "Map");
    // Following meets the map through the map model's interfaces: the track panel loads and
    // follows the map's track, the map draws and steps the route panel's route.
    o.track->setTrackOwner(&o.map->trackOwner());
    o.route->setWaypointDisplay(&o.map->waypointDisplay());
    o.map->setWaypointFollower(o.route.get());
    // A Dist measurement makes its second point the target: the Go-To panel names it.
    o.map->setTargetDisplay(&goToTargetGlue);
    Create(ScreenId::Hsi, screens.hsi, o.hsi, "Hsi");
    // The navigation panels switch the HSI's displays.
    o.goTo->setPeers(o.obs.get(), o.glideSlope.get(), o.hsi.get());
    o.obs->setHsi(o.hsi.get());
    o.glideSlope->setHsi(o.hsi.get());
    o.track->setHsi(o.hsi.get());
    Create(ScreenId::Trace, screens.trace, o.trace, "Trace");
    Create(ScreenId::Setup, screens.setup, o.setup, "Setup");
    Create(ScreenId::Simulate, screens.simulate, o.simulate, "Simulate", *o.setup);
    Create(ScreenId::TraceSetup, screens.traceSetup, o.traceSetup, "TraceSetup", *o.setup);
    Create(ScreenId::PortSetup, screens.portSetup, o.portSetup, "PortSetup", *o.setup);
    Create(ScreenId::DisplaySetup, screens.displaySetup, o.displaySetup, "DisplaySetup", *o.setup);
    Create(ScreenId::RouteEditor, screens.routeEditor, o.routeEditor, "RouteEditor");
    // Position capture names the target on the Go-To panel; a trace keeps what the trace
    // setup's filter lets through.
    o.trace->setPeers(o.goTo.get(), o.traceSetup.get());

    // Setup opens the port panel with the applied settings; the display setup relabels the
    // HSI and the map.
    o.setup->setPortSetup(o.portSetup.get());
    o.displaySetup->setUnitDisplays(o.hsi.get(), o.map.get());
    o.displaySetup->setCoordinateFormatChanged([&o] {
        o.map->showCoordinateFormat();
        o.goTo->showCoordinateFormat();
        o.route->showCoordinateFormat();
        o.trace->showCoordinateFormat();
        o.routeEditor->showCoordinateFormat();
    });
    o.displaySetup->loadUnits();
    ReportStep("loadUnits");
    o.portSetup->LoadPortSettings();
    ReportStep("LoadPortSettings");
    o.goTo->restoreNavSettings();
    ReportStep("restoreNavSettings");
    o.map->loadMapSettings();
    ReportStep("loadMapSettings");
    o.trace->loadDocSettings();
    ReportStep("loadDocSettings");
    // Off unless the settings name a target (settings value "NmeaOut").
    o.nmeaOutput =
        std::make_unique<gps::NmeaOutputLink>(gps::updateFanOut, [&o] { return SteeringNow(o); });
    o.nmeaOutput->start(gps::LoadNmeaOutputSettings(), platform::Services::prompts());
    ReportStep("startNmeaOutput");
    // Off unless the settings name a broker (settings value "TeamBroker").
    o.team = std::make_unique<team::TeamGlue>(gps::updateFanOut, &SteadyMs);
    o.team->setTargetSink([&o](const team::TeamMember& m) { MoveTargetToTeamMember(o, m); });
    o.team->start(team::LoadTeamSettings(), platform::Services::prompts());
    o.teamView = std::make_unique<TeamMapView>(o);
    o.map->setTeamView(o.teamView.get());
    o.team->setRosterChanged([&o] { o.map->showTeamChange(); });
    // Setup > HSI > "Share...": both start again with the values stored.
    SetNightModeStore([&o](bool night) { o.displaySetup->storeNightMode(night); });
    o.displaySetup->setSharingChanged([&o] {
        o.nmeaOutput->start(gps::LoadNmeaOutputSettings(), platform::Services::prompts());
        o.team->start(team::LoadTeamSettings(), platform::Services::prompts());
        o.map->showTeamChange();
    });
    ReportStep("startTeam");

    // The display paints at most 25 frames a second: faster changes (a replay at "max", a
    // drag) are merged into the next frame.
    platform::PaceFrames(true);

    // The main menu is the program's main window.
    o.mainMenu = std::make_unique<MainMenuScreen>();
    o.mainMenu->setDisplaySetup(o.displaySetup.get());
    RegisterScreen(ScreenId::MainMenu, screens.mainMenu, o.mainMenu.get());
}

void TearDown() {
    platform::PaceFrames(false);
    palette.release();
    ScreenObjects& o = objects;
    SetNightModeStore(nullptr);
    if (o.displaySetup) {
        o.displaySetup->setSharingChanged(nullptr);
        o.displaySetup->setCoordinateFormatChanged(nullptr);
    }
    o.nmeaOutput.reset();  // read the screens: end before them
    if (o.map)
        o.map->setTeamView(nullptr);
    o.team.reset();
    o.teamView.reset();
    Destroy(o.navigate, "Navigate");
    Destroy(o.goTo, "GoTo");
    Destroy(o.obs, "Obs");
    Destroy(o.glideSlope, "GlideSlope");
    Destroy(o.map, "Map");
    Destroy(o.track, "Track");
    Destroy(o.setup, "Setup");
    Destroy(o.simulate, "Simulate");
    Destroy(o.portSetup, "PortSetup");
    if (gps::serialLink != nullptr)
        gps::serialLink->StopLink();
    Destroy(o.hsi, "Hsi");
    Destroy(o.trace, "Trace");
    Destroy(o.traceSetup, "TraceSetup");
    Destroy(o.displaySetup, "DisplaySetup");
    Destroy(o.route, "Route");
    Destroy(o.routeEditor, "RouteEditor");
    if (o.mainMenu)
        o.mainMenu->destroy();
    ClearScreens();
    objects = ScreenObjects{};
    gps::DestroyGpsInput();
}

void SetRunDefaultMap(const std::u16string& imagePath) {
    MapScreen::setRunDefaultMap(imagePath);
}

bool RunProgram() {
    StartUp();
    // Blocks until the quit button calls endModal; the other screens are used during this call.
    screens.mainMenu->runModal();
    TearDown();
    return false;
}

}  // namespace marvenna
