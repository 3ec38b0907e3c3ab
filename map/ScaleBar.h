#pragma once
// The map's scale bar: a round distance (1, 2 or 5 times a power of ten of the display unit)
// and the number of pixels it takes along one row of the area. The view is linear in its
// C/W, which are degrees (or, for a chart of another projection, the chart's view space), so
// a pixel's worth of metres changes across the area: the bar is true for the row it is drawn
// on, measured on the sphere (the radius of the great-circle distance) between the earth's
// positions of its left end and its right end. No Qt.

#include <functional>
#include <optional>
#include <string>

#include "map/MapView.h"

namespace marvenna::map {

// The display units of distance (the settings "DistNM" and "AltFeet"): kilometres or
// nautical miles for a bar of one such unit or more, metres or feet below it.
struct ScaleUnits {
    bool nauticalMiles = false;
    bool feet = false;
    friend bool operator==(const ScaleUnits&, const ScaleUnits&) = default;
};

struct ScaleBar {
    int lengthPx = 0;      // [px] from the left end to the right end
    double metres = 0.0;   // [m] the distance the label names
    std::u16string label;  // "500 m", "2 km", "5000 ft", "1 NM"
    friend bool operator==(const ScaleBar&, const ScaleBar&) = default;
};

// The longest bar; the steps of 1, 2 and 5 keep it longer than ScaleBarMinPx (but for a view
// so large that its bar would span more than half the globe, which gets none).
inline constexpr int ScaleBarMinPx = 40;   // [px]
inline constexpr int ScaleBarMaxPx = 100;  // [px]

// Where a point of the view's C/W lies on the earth; false where it has no position. Empty:
// the view's C/W are the earth's (a map calibrated in degrees).
using ViewToEarth = std::function<bool(const GeoPoint& viewPoint, GeoPoint& position)>;

// The bar for area row `row` with its left end at column `left`: the longest round distance
// whose length is at most ScaleBarMaxPx (as first measured; the length is then made true on
// the sphere). None for a view without a scale (zero, negative, not a number), where the
// row spans nothing (a pole), where not even the shortest distance (1 m or 1 ft) is short
// enough, where ScaleBarMinPx pixels would span more than 180 degrees of longitude, or where
// `toEarth` gives an end no position.
std::optional<ScaleBar> ChooseScaleBar(const MapView& view, int row, int left, ScaleUnits units,
                                       const ViewToEarth& toEarth = {});

// The distance [m] on the sphere between two points (C, W) [deg], for the bar: the same
// radius as the great-circle distance of navigation, in doubles throughout.
double SphereDistance(GeoPoint a, GeoPoint b);

}  // namespace marvenna::map
