#pragma once
// Route files <-> GPX routes. A route point is its waypoint's positions file (the same
// conversion as a positions file <-> a GPX waypoint, gpx/GpxConvert.h) with the waypoint's
// title as its name; the route file's header (to-next, radius text, loop) goes to our
// `mv:route` extension, so that route -> GPX -> route gives the same bytes.
//
// Import writes the positions files of the waypoints into a folder beside the route file,
// named after it ("alps.wpt" -> "alps/"), one "TITLE.pos" per route point, and then the route
// file naming them by their full paths. Titles come from the points' names, made fit for a
// route file and a file name (",", "*", "/", control characters and characters outside
// Windows-1252 become "_", at most RouteTitleRoom characters, "WPT<n>" for none, a number
// added where two are the same). A route without `mv:route` gets to-next on, radius "200",
// no loop, as the editor starts.
//
// Refused, with nothing written: a file that is no GPX, no such route, a route of no points,
// a radius that is no whole number, a folder path the route file could not carry. A file that
// cannot be written stops the import with its message (the positions files written before it stay;
// the route file is written last and only when all of them were). User-interface thread only: the
// route file and the positions files go through the sentence parser.

#include <cstddef>
#include <functional>
#include <string>

#include "gpx/GpxConvert.h"
#include "route/RouteFile.h"
#include "route/RouteModel.h"

namespace marvenna {

inline constexpr size_t RouteTitleRoom = 64;  // [characters]

// Called for a waypoint that is left out of an export (its positions file cannot be opened,
// or holds no position), with its path (UTF-8) and why.
using SkippedWaypoint = std::function<void(const std::string& path, const std::string& why)>;

gpx::ConvertResult RouteToGpx(const std::string& routePath, const std::string& gpxPath,
                              const SkippedWaypoint& onSkipped = {});
// The same for a route in memory (the route editor's, with its controls' header): each
// waypoint's positions file is read again, as the route file's reader would. `name` is the
// GPX route's name.
gpx::ConvertResult RouteToGpx(const RouteHeader& header, const Route& route,
                              const std::string& name, const std::string& gpxPath,
                              const SkippedWaypoint& onSkipped = {});
// The `index`th route (0 first) of the GPX file into the route file `routePath`.
gpx::ConvertResult GpxToRoute(const std::string& gpxPath, const std::string& routePath,
                              size_t index = 0);

// The folder an import of `routePath` writes its positions files into.
std::string WaypointFolderOf(const std::string& routePath);

}  // namespace marvenna
