#pragma once
// Reading GPX (1.1, and 1.0) as a stream: the points are handed to a handler one at a time,
// as the file goes by, and no tree of the file is built, so a file of any size costs a few
// parser buffers and one point. Expat underneath. No Qt; one reader per thread.
//
// Read: `wpt`, `rte` with `rtept`, `trk` with `trkseg` and `trkpt`; of each point lat, lon,
// ele, time, geoidheight, name, desc, sym and our own `mv:pos`; of routes and tracks name and
// desc (and our `mv:route`). Everything else (metadata, links, other programs' extensions,
// elements of other namespaces) is skipped whole. A byte order mark, any line ends, the
// encodings expat knows (UTF-8, UTF-16, ISO-8859-1, US-ASCII) and Windows-1252 are read.
//
// Refused (a message, and the handler told of nothing more): a file that is no well-formed
// XML, whose root element is no `gpx`, or with a point whose lat or lon is missing, no
// decimal or out of range (lat -90..90, lon -180..180).

#include <string>
#include <string_view>

#include "gpx/GpxModel.h"

namespace marvenna::platform {
class File;
}

namespace marvenna::gpx {

// Told of what the file holds, in file order. A route's or track's info is complete when
// begin is called (its name and desc come before its points in GPX). The points handed in
// are valid only during the call.
class GpxHandler {
  public:
    virtual ~GpxHandler() = default;
    virtual void waypoint(const Point&) {}
    virtual void beginRoute(const RouteInfo&) {}
    virtual void routePoint(const Point&) {}
    virtual void endRoute() {}
    virtual void beginTrack(const TrackInfo&) {}
    virtual void beginSegment() {}
    virtual void trackPoint(const Point&) {}
    virtual void endTrack() {}
};

struct ReadResult {
    bool ok = false;
    std::string message;  // why not, with the line: "not well-formed (invalid token) at line 3"
};

// Reads the whole of `bytes`.
ReadResult ReadGpx(std::string_view bytes, GpxHandler& handler);
// Reads the open file from its position to its end, in pieces.
ReadResult ReadGpx(platform::File& file, GpxHandler& handler);
// Opens `path` (a regular file only, shared) and reads it; a file that cannot be opened is
// refused with the system's reason.
ReadResult ReadGpxFile(const std::string& path, GpxHandler& handler);

}  // namespace marvenna::gpx
