#pragma once
// Our files <-> GPX: a track file (".trk") <-> a GPX track, a positions file (".pos") <-> a
// GPX waypoint, a trace (".trc") -> a GPX track of its fixes. (Route files: route/RouteGpx.h.)
// What is imported is written in the program's own formats, so that everything that reads
// them works on it unchanged. Written files replace the former ones atomically: a failure
// leaves them as they were. No Qt.
//
// Choices:
// - A track file has no segments, no times and no elevations: it exports as one track of one
//   segment of bare points, and every segment of a GPX track imports into the one sequence of
//   points, joined (the gap between two segments becomes one more step of the line).
// - Points GPX cannot hold (a position that is not finite, a latitude beyond the poles, a
//   longitude beyond +-180) are left out and counted; a west longitude of -180 exports as
//   180 W (-180), the same meridian.
// - Positions files: the altitude and the geoidal separation go to ele and geoidheight as
//   their texts; the form, the OBS flag and course and the decimals of the minutes to our
//   `mv:pos` extension. A waypoint without it imports as the typed form (minutes to four
//   decimals, rounded; altitude in whole metres, rounded, separation applied; no OBS course).
// - Traces: the GGA fixes (quality not 0) with the time of day, the altitude and the
//   separation; the date comes from the RMC of the same report (the next one, or the one
//   before, across midnight). A trace without GGA gives its valid RMC fixes. A sentence whose
//   checksum does not match is left out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TrackFile.h"
#include "gpx/GpxModel.h"
#include "gpx/GpxWriter.h"

namespace marvenna::gpx {

struct ConvertResult {
    bool ok = false;
    std::string message;   // why not, for a message box or the terminal
    uint64_t points = 0;   // points written
    uint64_t skipped = 0;  // points GPX or our file could not hold
};

// Every file a conversion writes goes through here: replaced atomically
// (platform/io/ReplaceFile.h), and refused with EBUSY while a recording of ours holds it (a track
// or log being recorded is locked exclusively): a replacement would cut the recording off its file.
// 0 or the errno.
int ReplaceConvertedFile(
    const std::string& path,
    const std::function<int(const std::function<int(std::string_view)>&)>& produce);
int ReplaceConvertedFile(const std::string& path, std::string_view bytes);

// A track point of ours as GPX texts, and back; nullopt where GPX (or we) cannot hold it.
std::optional<Point> GpxPointOf(const TrackPoint& point);
std::optional<TrackPoint> TrackPointOf(const Point& point);

// A positions file's first line ("$GPHOM,...*12\r\n") as a waypoint; nullopt for a line that
// is no "$GPHOM" sentence. `name` becomes its name.
std::optional<Point> WaypointOfPositionsLine(std::string_view line, std::string_view name);
// A waypoint as a positions file's line, in the form its `mv:pos` says (typed without one).
std::string PositionsLineOf(const Point& point);

// The file's title: its name without folder and extension ("/a/Start.pos" -> "Start").
std::string FileTitle(std::string_view path);

ConvertResult TrackToGpx(const std::string& trackPath, const std::string& gpxPath);
ConvertResult TraceToGpx(const std::string& tracePath, const std::string& gpxPath);
ConvertResult PositionsToGpx(const std::string& positionsPath, const std::string& gpxPath);
// The `index`th track (0 first) of the GPX file into a track file, its segments joined.
// Refused: no such track, or one of fewer than TrackMinimumPoints points.
ConvertResult GpxToTrack(const std::string& gpxPath, const std::string& trackPath,
                         size_t index = 0);
// The `index`th waypoint into a positions file.
ConvertResult GpxToPositions(const std::string& gpxPath, const std::string& positionsPath,
                             size_t index = 0);

// What a GPX file holds, for choosing: the names and point counts of its waypoints, routes
// and tracks (names only, so that it costs little for any file).
struct GpxPart {
    std::string name;
    uint64_t points = 0;
};
struct GpxContents {
    std::vector<GpxPart> waypoints, routes, tracks;
};
bool ListGpx(const std::string& gpxPath, GpxContents& out, std::string& message);
// How a part is offered in a list: "NAME (N points)", or "KIND N (...)" without a name
// (`number` counts from 1).
std::string PartLabel(const GpxPart& part, const char* kind, size_t number);

}  // namespace marvenna::gpx
