#pragma once
// Route following (dialog 158), a child of the Navigate screen: steers waypoint by waypoint
// along a route file of the route editor. The current waypoint's positions file is loaded as
// the go-to target through the Go-To panel and go-to navigation is switched on, so the HSI,
// the OBS display and the glide slope work as for any target. "+" and "-" (and the map's Wpt
// menu) step through the waypoints; with the route's to-next, the panel steps on by itself
// once the fix is within the route's radius of the current waypoint. While following is on,
// the map draws the route (read from this panel, never owned there).
//
// Whether following is on lives in the modes' `routeOn`, which locks the Navigate screen's
// "Track" button while it is set. User-interface thread only.

#include <vector>

#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "map/WaypointOverlay.h"
#include "navigation/NavModes.h"
#include "navigation/NavPeers.h"
#include "platform/widgets/Dialog.h"
#include "resources/RoutePanelLayout.h"
#include "route/RouteModel.h"

namespace marvenna {

class RoutePanel : public platform::Dialog, public map::WaypointFollower {
  public:
    // Plugs the update hook into the fan-out's route slot; the destructor unplugs it.
    // A child of `host` (the Navigate screen), switching the route mode of `modes`; both
    // outlive the panel.
    RoutePanel(platform::Dialog& host, NavModes& modes);
    // Go-to navigation, which following switches and steers to each waypoint, at start-up;
    // nullptr: none (following then takes no waypoint as the target).
    void setGoTo(GoToSwitch* goTo) { goTo_ = goTo; }
    ~RoutePanel() override;

    // The map that shows the waypoints while following is on (start-up wires it; null: none).
    // The map reads this panel's route until it is destroyed or given another follower.
    void setWaypointDisplay(map::WaypointDisplay* display) { display_ = display; }

    // Following on: the first waypoint becomes current and the go-to target, go-to
    // navigation on, "Nav  To" green, the waypoints shown on the map. Off: go-to navigation
    // off (with the OBS and glide slope displays), "Nav  To" red, the waypoints hidden.
    // Either way the state colour and caption, then the modes' routeOn. A waypoint whose
    // positions file cannot be read is passed over (see stepWaypoint); when none can be,
    // following stays off, the first waypoint shown, the target as it was.
    void switchRoute(bool on);
    // The next (forward) or previous waypoint becomes current; past an end the other end when
    // the route loops, otherwise the current one stays. While following is on it is loaded as
    // the target again (also when it did not change). Nothing without a current waypoint.
    // While following, a waypoint whose positions file cannot be read now (gone, or no
    // positions file any more) is never current: the box names it ("1 waypoint could not be
    // read: B"), the following ones in the same direction are tried, and where none gives a
    // position the current waypoint stays, so that this panel, the Go-To panel and the HSI
    // always show the one target. The automatic advance names each such waypoint once while
    // following is on.
    void stepWaypoint(bool forward) override;
    FollowedRoute& followedRoute() override { return followed_; }

    // The update hook: on a GGA while following with the route's to-next, one step forward
    // when the distance to the target (as the Navigate screen computed it for this sentence)
    // is below the route's radius.
    void update(SentenceCode code);

    const Route& route() const { return followed_.route; }
    const Waypoint* currentWaypoint() const { return followed_.current; }
    // Shows the current waypoint again in the chosen coordinate format
    // (screenbase/ShownPositions.h), after the display setup changed it.
    void showCoordinateFormat() { showCurrent(); }

    // The radius a route without a file has [m].
    static constexpr int32_t DefaultToNextRadius = 200;

  protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

  private:
    void onLoad();
    void onSwitch();
    void onNext() { stepWaypoint(true); }
    void onPrevious() { stepWaypoint(false); }
    void onOk() {}
    // Texts 1164, 1167 to 1170 from the current waypoint.
    void showCurrent();
    // stepWaypoint; `automatic` for the advance within the radius.
    void step(bool forward, bool automatic);
    // Makes the first waypoint from `from` on (stepping in the direction `forward`, ending
    // before `stop` or at a route end) whose positions file gives a position the go-to
    // target; the ones passed over go to `unreadable`. That waypoint, or nullptr (the target
    // as it was) when none gives one.
    Waypoint* steerTo(Waypoint& from, bool forward, const Waypoint* stop,
                      std::vector<const Waypoint*>& unreadable);
    // `w`'s positions file as the go-to target through the Go-To panel, its shown values
    // from the file as it is now; false (nothing changed) when it gives no position.
    bool loadAsTarget(Waypoint& w);
    // One box naming `unreadable` (none when empty, and none for the automatic advance when
    // each was named since following went on).
    void reportUnreadable(const std::vector<const Waypoint*>& unreadable, bool automatic);

    NavModes& modes_;
    GoToSwitch* goTo_ = nullptr;
    FollowedRoute followed_;
    map::WaypointDisplay* display_ = nullptr;
    // Waypoints named as unreadable since following went on (the automatic advance names
    // each once).
    std::vector<const Waypoint*> reported_;
    bool boxUp_ = false;  // a box of a step is up: no other step meanwhile
    gps::ScopedHook hook_;  // the RoutePanel slot, while the panel lives
};

}  // namespace marvenna
