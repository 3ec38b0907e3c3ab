#pragma once
// What a track file tells, read from the file: the figures of gpx/TrackStats.h and the
// elevation profile (height over the distance along the track), for a GPX file (its tracks,
// or its routes when it has no track), a trace (its GGA fixes) or a track file (positions
// only: no times, no heights). For marvenna-convert info and the map's Trk > Profile. No Qt.

#include <optional>
#include <string>
#include <vector>

#include "gpx/TrackStats.h"

namespace marvenna::gpx {

struct ProfileSample {
    double distance = 0.0;   // [m] along the track from its first point (2D)
    double elevation = 0.0;  // [m]
};

// At most this many samples are kept (every k-th point of a longer track, the last always).
inline constexpr size_t ProfileSampleLimit = 2000;

struct FileFigures {
    TrackFigures figures;
    std::vector<ProfileSample> profile;  // empty when no point has an elevation
};

// Nothing, with `message` ("PATH: reason"), for a file that cannot be read or is of another
// kind (by its extension: .gpx, .trc, .trk).
std::optional<FileFigures> ReadFileFigures(const std::string& path, std::string& message);

}  // namespace marvenna::gpx
