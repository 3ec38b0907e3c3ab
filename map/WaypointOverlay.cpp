/*
 * Converts between the route's view box and the map's view, and fits a box round a route's
 * waypoints with FitView.
 */
#include "map/WaypointOverlay.h"

#include <vector>

namespace marvenna::map {

MapView ToMapView(const RouteView& b) {
    return {b.viewBottom, b.viewTop, b.viewLeft, b.viewRight, b.degPerScreenX, b.degPerScreenY};
}

RouteView ToRouteView(const MapView& v) {
    return {v.viewBottom, v.viewTop, v.viewLeft, v.viewRight, v.degPerScreenX, v.degPerScreenY};
}

RouteView FitRouteView(const Route& route) {
    std::vector<GeoPoint> points;
    points.reserve(static_cast<size_t>(route.count()));
    for (int32_t i = 0; i < route.count(); ++i) {
        const Waypoint* w = route.at(i);
        // Copied without conversion: these fields must already hold colatitude and west longitude.
        points.push_back({w->latitude, w->longitude});
    }
    return ToRouteView(FitView(points));
}

}  // namespace marvenna::map
