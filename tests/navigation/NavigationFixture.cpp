/*
 * Builds, links and dismantles the set of screens that the navigation tests run against, and turns
 * control ids into tap positions and colours. Set-up runs in stages: settings and palette,
 * construction, links between the objects, registration, window creation, and last showing the
 * Navigate screen. The panels share one `modes` and are built with a reference to the Navigate
 * screen, so teardown drops the registrations first and that screen last. The press, release and
 * tap helpers use one centre calculation and so hit the same point.
 */
#include "tests/navigation/NavigationFixture.h"

#include <QPoint>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "platform/io/Registry.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"

namespace marvenna::testing {

void NavigationTest::SetUp() {
    ScreenTest::SetUp();
    InitDegToRad();
    // Comes before any screen exists, so settings are looked up in the test's temporary folder
    // from the start.
    platform::RegistryKey::setSettingsFile(settingsFile());
    palette.create();
    nav = std::make_unique<NavigateScreen>(modes);
    goTo = std::make_unique<GoToPanel>(*nav, modes, *nav);
    obs = std::make_unique<ObsPanel>(*nav, modes);
    glideSlope = std::make_unique<GlideSlopePanel>(*nav, modes);
    track = std::make_unique<TrackPanel>(*nav, modes, *nav);
    route = std::make_unique<RoutePanel>(*nav, modes);
    hsi = std::make_unique<HsiScreen>();
    map = std::make_unique<MapScreen>();
    // These links cannot be constructor arguments, because the go-to panel is built before the
    // OBS, glide slope and HSI objects it points to. They are plain pointers; the fixture keeps
    // ownership.
    goTo->setPeers(obs.get(), glideSlope.get(), hsi.get());
    obs->setHsi(hsi.get());
    glideSlope->setHsi(hsi.get());
    track->setHsi(hsi.get());
    route->setGoTo(goTo.get());
    track->setTrackOwner(&map->trackOwner());
    route->setWaypointDisplay(&map->waypointDisplay());
    // The map and the route panel point at each other, so one of the two links has to wait until
    // both exist.
    map->setWaypointFollower(route.get());
    RegisterScreen(ScreenId::Navigate, screens.navigate, nav.get());
    RegisterScreen(ScreenId::GoTo, screens.goTo, goTo.get());
    RegisterScreen(ScreenId::Obs, screens.obs, obs.get());
    RegisterScreen(ScreenId::GlideSlope, screens.glideSlope, glideSlope.get());
    RegisterScreen(ScreenId::Track, screens.track, track.get());
    RegisterScreen(ScreenId::Route, screens.route, route.get());
    RegisterScreen(ScreenId::Hsi, screens.hsi, hsi.get());
    RegisterScreen(ScreenId::Map, screens.map, map.get());
    // The casts give the initialiser list a single element type. Windows are created only after
    // linking and registration are complete.
    for (platform::Dialog* s : {static_cast<platform::Dialog*>(nav.get()),
                                static_cast<platform::Dialog*>(goTo.get()),
                                static_cast<platform::Dialog*>(obs.get()),
                                static_cast<platform::Dialog*>(glideSlope.get()),
                                static_cast<platform::Dialog*>(track.get()),
                                static_cast<platform::Dialog*>(route.get()),
                                static_cast<platform::Dialog*>(hsi.get()),
                                static_cast<platform::Dialog*>(map.get())})
        s->create();
    nav->show();
}

void NavigationTest::TearDown() {
    // Done while the objects are still alive, so `screens` is not left pointing at destroyed ones.
    ClearScreens();
    // The following panels before the map whose track and display they hold.
    route.reset();
    track.reset();
    map.reset();
    hsi.reset();
    glideSlope.reset();
    obs.reset();
    goTo.reset();
    // Last of the screens, because each panel was constructed with a reference to it.
    nav.reset();
    ScreenTest::TearDown();
}

std::string NavigationTest::writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir.file(name);
    test::WriteWholeFile(path, bytes);
    return path;
}

namespace {
// Integer division rounds down: a control at x 10 with width 25 gives 10 + 12 = 22.
QPoint CentreOf(const platform::Dialog& screen, int id) {
    const platform::PixelRect r = screen.controlRect(id);
    return {r.x + r.width / 2, r.y + r.height / 2};
}
}  // namespace

// Press and release are separate so that a test can advance the clock between them and hold a
// button for an exact time.
void NavigationTest::pressControl(platform::Dialog& screen, int id) {
    const QPoint at = CentreOf(screen, id);
    PressAt(screen, at.x(), at.y());
}

void NavigationTest::releaseControl(platform::Dialog& screen, int id) {
    const QPoint at = CentreOf(screen, id);
    ReleaseAt(screen, at.x(), at.y());
}

void NavigationTest::tapControl(platform::Dialog& screen, int id) {
    const QPoint at = CentreOf(screen, id);
    Tap(screen, at.x(), at.y());
}

// One pixel stands for the whole face, so a border or legend reaching offset 3, 3 would upset the
// colour checks.
QColor FaceOf(const platform::Dialog& screen, int id) { return PixelOf(screen, id, 3, 3); }

// The three-value constructor sets alpha to 255 and QColor comparison includes alpha, so a sampled
// pixel must be opaque to match.
QColor ToColour(const platform::Brush& brush) {
    return QColor(platform::RedOf(brush.colour), platform::GreenOf(brush.colour),
                  platform::BlueOf(brush.colour));
}

}  // namespace marvenna::testing
