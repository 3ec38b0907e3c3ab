#pragma once
// The map area's view: which rectangle of colatitude and west longitude the 240 x 240 area
// shows, and the linear projection between it and the area's pixels (no cosine or other
// correction: equal steps of degrees give equal steps of pixels). Also the view changes of
// the screen: the view that shows a set of points, the re-centring on the fix, dragging and
// the two zooms. No Qt; plain functions of plain records. See map/README.md for the
// coordinate spaces.

#include <cstdint>
#include <span>

namespace marvenna::map {

// Side of the square map area [px], its centre, and the window row of its top row.
inline constexpr int AreaSize = 240;
inline constexpr int AreaCentre = 120;
inline constexpr int AreaTop = 54;

// Six doubles in this order; the same layout serves the track's view and a route's box.
struct MapView {
    double viewBottom = 0.0;     // C at the bottom edge of the area [deg]
    double viewTop = 0.0;        // C at the top edge
    double viewLeft = 0.0;       // W at the left edge
    double viewRight = 0.0;      // W at the right edge
    double degPerScreenX = 0.0;  // [deg W / px] (viewLeft - viewRight) / 240
    double degPerScreenY = 0.0;  // [deg C / px] (viewBottom - viewTop) / 240
    friend bool operator==(const MapView&, const MapView&) = default;
};

// A pixel of the area (x to the right, y down from the area's top-left) or of the window.
struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A position in the internal forms: colatitude and west longitude [deg].
struct GeoPoint {
    double colat = 0.0;
    double west = 0.0;
    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// A real number of pixels to a whole one, truncated toward zero. What no pixel can be (not
// a number, or beyond +-PixelLimit, as a view of zero scale gives) is held at 0 or at the
// limit, so that the integer arithmetic after it never overflows.
inline constexpr int PixelLimit = 1 << 28;
int TruncPixel(double value);

// The projection: x = trunc((viewLeft - W) / degPerScreenX), y = trunc((C - viewTop) /
// degPerScreenY), and back W = viewLeft - x * degPerScreenX, C = viewTop + y * degPerScreenY.
PixelPoint GeoToArea(const MapView& view, double colat, double west);
GeoPoint AreaToGeo(const MapView& view, int x, int y);
// A window point is the area point 54 rows lower.
GeoPoint WindowToGeo(const MapView& view, PixelPoint window);

// The square-pixel view that shows all `points` (none: a zero view): the larger extent fills
// the 240 pixels, the smaller one is centred. Points that all coincide get a view centred
// on them spanning CoincidentSpan degrees each way.
inline constexpr double CoincidentSpan = 0.01;  // [deg] about 1.1 km of latitude
MapView FitView(std::span<const GeoPoint> points);
// The same over pairs of (C, W) held in another record type.
template <class Point>
MapView FitViewOf(std::span<const Point> points);

// The update hook's rule: the fix may wander 80 px across and 100 px up and down from the
// centre before the view jumps to put it back.
bool NeedsRecentring(PixelPoint area);
// Moves the view (scale kept) so that the area point `area` comes to the centre.
void Recentre(MapView& view, PixelPoint area);

// Dragging by (dx, dy) pixels: the map follows the pen, the scale stays.
void DragView(MapView& view, int dx, int dy);

// Zoom out around the view's centre by `grow` pixels at each end vertically, keeping
// degPerScreenX / degPerScreenY = scaleX / scaleY.
void ZoomOut(MapView& view, int grow, double scaleX, double scaleY);
// Zoom in to the rectangle of size w x h hanging from the window point `press` (its top-left
// corner), keeping the same proportion: the width decides when w > h, else the height.
void ZoomIn(MapView& view, PixelPoint press, int w, int h, double scaleX, double scaleY);

template <class Point>
MapView FitViewOf(std::span<const Point> points) {
    MapView v;
    if (points.empty())
        return v;
    double minC = points[0].colat, maxC = minC, minW = points[0].west, maxW = minW;
    for (const Point& p : points) {
        if (p.colat < minC)
            minC = p.colat;
        if (p.colat > maxC)
            maxC = p.colat;
        if (p.west < minW)
            minW = p.west;
        if (p.west > maxW)
            maxW = p.west;
    }
    const GeoPoint corners[2] = {{minC, minW}, {maxC, maxW}};
    return FitView(corners);
}

}  // namespace marvenna::map
