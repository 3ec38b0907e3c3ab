#include "navigation/RoutePanel.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Services.h"
#include "route/RouteFile.h"
#include "route/RouteFileGlue.h"
#include "screenbase/Palette.h"
#include "screenbase/Screens.h"
#include "screenbase/ShownPositions.h"

namespace marvenna {

namespace ids = resources::routepanel;

namespace {

// Digits and the minus sign are ASCII, so widening char by char gives valid UTF-16.
std::u16string Decimal(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

RoutePanel::RoutePanel(platform::Dialog& host, NavModes& modes)
    : Dialog(resources::RoutePanelLayout, &host), modes_(modes) {
    followed_.route.toNextRadius = DefaultToNextRadius;
    hook_ = gps::ScopedHook(gps::updateFanOut, gps::UpdateHookSlot::RoutePanel,
                            [this](SentenceCode code, const char*) { update(code); });
}

RoutePanel::~RoutePanel() = default;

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
        return {modes_.routeStateBrush, {}, {}};
    return {};
}

void RoutePanel::onLoad() {
    // Read into a route of its own: the file's message boxes run modal while sentences keep
    // coming, and the hook and the map must meanwhile find the former route whole.
    Route read;
    // Cancelled, or a file that cannot be opened: nothing changes, following goes on.
    if (!ReadRouteFile(read, platform::Services::prompts()))
        return;
    // A waypoint without a position can be neither steered to nor drawn: left out (the
    // reader has named it to the user).
    read.removeUnreadable();
    // A file that gives no waypoint (no route file, none readable) leaves the former route
    // whole: its name, its current waypoint and following as they were.
    if (read.isEmpty())
        return;
    switchRoute(false);
    // No waypoint of the former route is current once it is released.
    followed_.current = nullptr;
    reported_.clear();
    Route& route = followed_.route;
    route = std::move(read);
    route.routeView = map::FitRouteView(route);
    setText(ids::RouteNameLabel, route.name);
    followed_.current = route.first();
    showCurrent();
}

void RoutePanel::onSwitch() {
    if (followed_.route.count() >= 1)
        switchRoute(!modes_.routeOn);
}

void RoutePanel::switchRoute(bool on) {
    std::vector<const Waypoint*> unreadable;
    if (on) {
        reported_.clear();
        Waypoint* first = followed_.route.first();
        Waypoint* target = first != nullptr ? steerTo(*first, true, nullptr, unreadable) : nullptr;
        if (target == nullptr) {
            // No waypoint gives a position: following stays off, the target as it was.
            followed_.current = first;
            showCurrent();
            reportUnreadable(unreadable, false);
            return;
        }
        followed_.current = target;
        showCurrent();
        modes_.goToButtonBrush = palette.GreenBrush.brush;
        if (goTo_ != nullptr)
            goTo_->switchGoTo(true);
        modes_.routeStateBrush = palette.GreenBrush.brush;
        setText(ids::SwitchButton, u"switch OFF");
        if (display_ != nullptr)
            display_->showWaypoints();
    } else {
        modes_.routeStateBrush = palette.RedBrush.brush;
        setText(ids::SwitchButton, u"switch ON");
        if (display_ != nullptr)
            display_->hideWaypoints();
        modes_.goToButtonBrush = palette.RedBrush.brush;
        if (goTo_ != nullptr)
            goTo_->switchGoTo(false);
    }
    modes_.routeOn = on;
    repaintControl(ids::SwitchButton);
    reportUnreadable(unreadable, false);
}

void RoutePanel::stepWaypoint(bool forward) {
    step(forward, false);
}

void RoutePanel::step(bool forward, bool automatic) {
    if (followed_.current == nullptr || boxUp_)
        return;
    Waypoint* next = followed_.route.step(followed_.current, forward);
    if (next == nullptr)
        next = followed_.current;
    if (!modes_.routeOn) {
        followed_.current = next;
        showCurrent();
        return;
    }
    // The current waypoint is the target: where no later one gives a position it stays both.
    std::vector<const Waypoint*> unreadable;
    if (Waypoint* target = steerTo(*next, forward, followed_.current, unreadable))
        followed_.current = target;
    showCurrent();
    modes_.goToButtonBrush = palette.GreenBrush.brush;
    if (goTo_ != nullptr)
        goTo_->switchGoTo(true);
    reportUnreadable(unreadable, automatic);
}

Waypoint* RoutePanel::steerTo(Waypoint& from, bool forward, const Waypoint* stop,
                              std::vector<const Waypoint*>& unreadable) {
    Route& route = followed_.route;
    Waypoint* w = &from;
    for (int32_t tries = 0; tries < route.count(); ++tries) {
        if (loadAsTarget(*w))
            return w;
        unreadable.push_back(w);
        Waypoint* after = route.step(w, forward);
        if (after == nullptr || after == w || after == stop)
            break;
        w = after;
    }
    return nullptr;
}

bool RoutePanel::loadAsTarget(Waypoint& w) {
    if (goTo_ == nullptr)
        return false;
    // The waypoint's file is read again, and what it holds now is what the panel shows: a
    // file that is gone, or no positions file any more, is never half taken as the target.
    std::optional<Waypoint> now = MakeWaypoint(w.path, w.title);
    if (!now || !goTo_->loadTarget(w.path, w.title))
        return false;
    w.latitude = now->latitude;
    w.longitude = now->longitude;
    w.altitude = now->altitude;
    w.approachCourse = now->approachCourse;
    w.hasApproachCourse = now->hasApproachCourse;
    return true;
}

void RoutePanel::reportUnreadable(const std::vector<const Waypoint*>& unreadable, bool automatic) {
    // The automatic advance tries again at every GGA within the radius: it names a waypoint
    // once while following is on; a press names it every time.
    std::vector<std::u16string> titles;
    bool news = !automatic;
    for (const Waypoint* w : unreadable) {
        titles.push_back(w->title);
        if (std::find(reported_.begin(), reported_.end(), w) == reported_.end()) {
            reported_.push_back(w);
            news = true;
        }
    }
    if (titles.empty() || !news)
        return;
    const std::u16string caption =
        unreadable.size() == 1 ? unreadable[0]->path : followed_.route.name;
    // The box serves events: sentences that arrive meanwhile take no step (the state is
    // already whole, so the route stays as the box shows it).
    boxUp_ = true;
    platform::Services::prompts().messageBox(UnreadableWaypointsText(titles), caption,
                                             platform::BoxStyle::OkForeground);
    boxUp_ = false;
}

void RoutePanel::update(SentenceCode code) {
    const Route& route = followed_.route;
    if (code == SentenceCode::Gga && modes_.routeOn && route.toNext &&
        navState.targetDistance < route.toNextRadius)
        step(true, true);
}

void RoutePanel::showCurrent() {
    const Waypoint* w = followed_.current;
    if (w == nullptr)
        return;
    setText(ids::WaypointTitleLabel, w->title);
    setText(ids::AltitudeLabel, Decimal(w->altitude) + u" m");
    const ShownPosition position = ShowPosition(w->latitude, w->longitude);
    setText(ids::LatitudeLabel, position.northSouth);
    setText(ids::LongitudeLabel, position.eastWest);
    setText(ids::ApproachCourseLabel,
            w->hasApproachCourse ? Decimal(w->approachCourse) + u" \u00B0" : u"--- \u00B0");
}

}  // namespace marvenna
