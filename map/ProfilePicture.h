#pragma once
// The elevation profile of a track as a picture: height over the distance along the track,
// a blue line on white in a grey frame, the lowest and highest heights at the left edge and
// the whole distance at the bottom right, in the display units. A function of (Surface&,
// inputs), as the map's layers. Needs a QGuiApplication (the texts).

#include <span>

#include "gpx/FileFigures.h"
#include "platform/drawing/Surface.h"

namespace marvenna::map {

struct ProfileUnits {
    bool nauticalMiles = false;  // distance in NM, else km
    bool feet = false;           // heights in ft, else m
};

// The plot's box inside a picture of `width` x `height`: room for the texts kept free.
platform::Rect ProfilePlotBox(int width, int height);

// Draws the whole picture. Fewer than two samples: the frame and "no heights".
void DrawElevationProfile(platform::Surface& picture, std::span<const gpx::ProfileSample> samples,
                          const ProfileUnits& units);

}  // namespace marvenna::map
