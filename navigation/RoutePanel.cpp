/*
 * Follows a route by making one waypoint at a time the go-to target. Loading a file fills
 * followed_ and leaves following off with the first waypoint current; the switch, the step buttons
 * and the GGA hook then move followed_.current, and loadCurrentAsTarget() passes that waypoint's
 * file to the go-to panel. followed_.current points into followed_.route, so it is reset whenever
 * that route is replaced or cleared. The hook relies on navState.targetDistance being already
 * computed for the same sentence by the Navigate screen's hook.
 */
#include "navigation/RoutePanel.h"

#include <string>

#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "navigation/GoToPanel.h"
#include "platform/MessageMap.h"
#include "platform/Services.h"
#include "route/RouteFileGlue.h"
#include "shell/base/Palette.h"
#include "shell/base/Screens.h"

namespace marvenna {

namespace ids = resources::routepanel;

namespace {

// Digits and the minus sign are ASCII, so widening char by char gives valid UTF-16.
std::u16string Decimal(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

RoutePanel::RoutePanel(NavigateScreen& host)
    : Dialog(resources::RoutePanelLayout, &host), host_(host) {
    followed_.route.toNextRadius = DefaultToNextRadius;
    gps::updateFanOut.plug(gps::UpdateHookSlot::RoutePanel,
                           [this](SentenceCode code, const char*) { update(code); });
}

RoutePanel::~RoutePanel() {
    gps::updateFanOut.unplug(gps::UpdateHookSlot::RoutePanel);
}

const platform::MessageMapBase* RoutePanel::messageMap() const {
    using namespace platform;
    static const MessageMap<RoutePanel> map{
        OnCommand(ids::LoadButton, &RoutePanel::onLoad),
        OnCommand(ids::SwitchButton, &RoutePanel::onSwitch),
        OnCommand(ids::NextButton, &RoutePanel::onNext),
        OnCommand(ids::PreviousButton, &RoutePanel::onPrevious),
        OnCommand(OkCommand, &RoutePanel::onOk),
    };
    return &map;
}

void RoutePanel::onInit() {
    followed_.current = nullptr;
    followed_.route.clear();
    followed_.route.toNextRadius = DefaultToNextRadius;
    followed_.route.toNext = false;
    followed_.route.loop = false;
}

platform::ControlColours RoutePanel::colours(int controlId) {
    if (controlId == platform::BackgroundId)
        return {palette.BlueBrush.brush, {}, {}};
    if (controlId == ids::SwitchButton)
        return {host_.routeStateBrush, {}, {}};
    return {};
}

void RoutePanel::onLoad() {
    Route& route = followed_.route;
    // Read into a route of its own: the file's message boxes run modal while sentences keep
    // coming, and the hook and the map must meanwhile find the former route whole.
    Route read;
    if (ReadRouteFile(read, platform::Services::prompts())) {
        // No waypoint of the former route is current once it is released.
        followed_.current = nullptr;
        route = std::move(read);
    }
    // A failed read leaves the former route in place; if that has waypoints, it passes this test
    // and is set up again from its first waypoint, with following off.
    if (route.isEmpty()) {
        // Following cannot go on with no waypoint to steer to.
        if (host_.routeOn)
            switchRoute(false);
        route.clear();
        followed_.current = nullptr;
        return;
    }
    // Runs even when following was off already, so a go-to navigation started from the go-to panel
    // ends here too.
    switchRoute(false);
    route.routeView = map::FitRouteView(route);
    setText(ids::RouteNameLabel, route.name);
    followed_.current = route.first();
    showCurrent();
}

void RoutePanel::onSwitch() {
    if (followed_.route.count() >= 1)
        switchRoute(!host_.routeOn);
}

void RoutePanel::switchRoute(bool on) {
    if (on) {
        // Following starts at the first waypoint even when the step buttons had chosen another one
        // while it was off.
        followed_.current = followed_.route.first();
        showCurrent();
        loadCurrentAsTarget();
        host_.routeStateBrush = palette.GreenBrush.brush;
        setText(ids::SwitchButton, u"switch OFF");
        if (display_ != nullptr)
            display_->showWaypoints();
    } else {
        host_.routeStateBrush = palette.RedBrush.brush;
        setText(ids::SwitchButton, u"switch ON");
        if (display_ != nullptr)
            display_->hideWaypoints();
        // Set before switchGoTo(), which ends by repainting the host's mode buttons with their
        // brushes.
        host_.goToButtonBrush = palette.RedBrush.brush;
        if (screens.goTo != nullptr)
            screens.goTo->switchGoTo(false);
    }
    host_.routeOn = on;
    repaintControl(ids::SwitchButton);
}

void RoutePanel::stepWaypoint(bool forward) {
    if (followed_.current == nullptr)
        return;
    // A null result keeps the current waypoint; its texts, and its target while following, are
    // still set again below.
    if (Waypoint* next = followed_.route.step(followed_.current, forward))
        followed_.current = next;
    showCurrent();
    if (host_.routeOn)
        loadCurrentAsTarget();
}

void RoutePanel::update(SentenceCode code) {
    const Route& route = followed_.route;
    // With a radius of 200, a distance of 199 steps on and 200 does not. At the last waypoint of a
    // route that does not loop, each GGA within the radius loads the same target again.
    if (code == SentenceCode::Gga && host_.routeOn && route.toNext &&
        navState.targetDistance < route.toNextRadius)
        stepWaypoint(true);
}

void RoutePanel::showCurrent() {
    const Waypoint* w = followed_.current;
    if (w == nullptr)
        return;
    setText(ids::WaypointTitleLabel, w->title);
    setText(ids::AltitudeLabel, Decimal(w->altitude) + u" m");
    char dms[DmsTextRoom];
    // Both coordinates share the buffer, so the latitude is converted and shown before the
    // longitude overwrites it.
    setText(ids::LatitudeLabel, FromWindows1252(FormatDmsLat(w->latitude, dms, sizeof dms)));
    setText(ids::LongitudeLabel, FromWindows1252(FormatDmsLon(w->longitude, dms, sizeof dms)));
    setText(ids::ApproachCourseLabel,
            w->hasApproachCourse ? Decimal(w->approachCourse) + u" \u00B0" : u"--- \u00B0");
}

void RoutePanel::loadCurrentAsTarget() {
    const Waypoint* w = followed_.current;
    if (w == nullptr || screens.goTo == nullptr)
        return;
    // The waypoint's file is read again: what the waypoint holds is only shown.
    screens.goTo->loadTarget(w->path, w->title);
    host_.goToButtonBrush = palette.GreenBrush.brush;
    screens.goTo->switchGoTo(true);
}

}  // namespace marvenna
