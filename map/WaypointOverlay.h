#pragma once
// The waypoints of the followed route on the map, as the two sides see each other: the map
// reads route following's route (never owning it) and steps it from its Wpt menu; route
// following shows and hides the waypoints on the map. Start-up wires the two through these
// interfaces, so that neither includes the other's screen header. Also the view box of a
// route. No Qt. User-interface thread only.

#include "map/MapView.h"
#include "route/RouteModel.h"

namespace marvenna::map {

// Route following as the map sees it.
class WaypointFollower {
  public:
    // The followed route and its current waypoint. The map reads it only while it shows the
    // waypoints, afresh at every drawing, and writes only the waypoints' mapX and mapY.
    virtual FollowedRoute& followedRoute() = 0;
    // Wpt > next WPT (forward) and prev WPT: the follower's own step.
    virtual void stepWaypoint(bool forward) = 0;

  protected:
    ~WaypointFollower() = default;
};

// The map as route following sees it.
class WaypointDisplay {
  public:
    // Route following switched on: the waypoints are drawn and give the map a geographic
    // frame (the route's view box when it had none).
    virtual void showWaypoints() = 0;
    // Switched off: no longer drawn; the frame goes when nothing else gives one.
    virtual void hideWaypoints() = 0;

  protected:
    ~WaypointDisplay() = default;
};

// The route model's view box and the map's view: the same six doubles.
MapView ToMapView(const RouteView& box);
RouteView ToRouteView(const MapView& view);

// The view box that shows every waypoint of `route` with square degrees (FitView of their
// positions; one waypoint, or all at one place, gives the view centred on it that FitView
// gives coinciding points). A zero box for a route without waypoints.
RouteView FitRouteView(const Route& route);

}  // namespace marvenna::map
