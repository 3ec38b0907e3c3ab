/*
 * Converts between positions and pixels of the map area, and computes the views that fit, pan and
 * zoom it. Colatitude grows downward and west longitude grows to the left, so viewBottom exceeds
 * viewTop and viewLeft exceeds viewRight; the signs throughout follow from this. The functions
 * share no state beyond the MapView they are given. Panning shifts all four edges and keeps the
 * scales, while zooming sets new edges and derives the scales from them, so edges and scales have
 * to change together.
 */
#include "map/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace marvenna::map {

namespace {

// The inverse of AreaSize: an extent in degrees times this gives degrees per pixel.
constexpr double OneOverArea = 1.0 / 240.0;

// The re-centring bounds [px] from the centre.
constexpr int RecentreAcross = 80;
constexpr int RecentreUpDown = 100;

}  // namespace

// The NaN test comes first because NaN fails both comparisons and would reach the cast, which is
// undefined for it. A zero scale leads here with NaN (0/0) or an infinity.
int TruncPixel(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= PixelLimit)
        return PixelLimit;
    if (value <= -PixelLimit)
        return -PixelLimit;
    return static_cast<int>(value);
}

// With viewLeft 10 and 0.25 degrees per pixel, west 7.5 falls on x = 10. Truncation toward zero
// also puts a point up to one pixel outside the left or top edge on pixel 0.
PixelPoint GeoToArea(const MapView& view, double colat, double west) {
    return {TruncPixel((view.viewLeft - west) / view.degPerScreenX),
            TruncPixel((colat - view.viewTop) / view.degPerScreenY)};
}

GeoPoint AreaToGeo(const MapView& view, int x, int y) {
    return {view.viewTop + y * view.degPerScreenY, view.viewLeft - x * view.degPerScreenX};
}

// Nothing is clipped: a window row above AreaTop gives a negative area row and a position beyond
// the top edge.
GeoPoint WindowToGeo(const MapView& view, PixelPoint window) {
    return AreaToGeo(view, window.x, window.y - AreaTop);
}

MapView FitView(std::span<const GeoPoint> points) {
    MapView v;
    if (points.empty())
        return v;
    v.viewBottom = v.viewTop = points[0].colat;
    v.viewLeft = v.viewRight = points[0].west;
    for (const GeoPoint& p : points) {
        v.viewBottom = std::max(v.viewBottom, p.colat);
        v.viewTop = std::min(v.viewTop, p.colat);
        v.viewLeft = std::max(v.viewLeft, p.west);
        v.viewRight = std::min(v.viewRight, p.west);
    }
    const double vertical = v.viewBottom - v.viewTop;
    const double horizontal = v.viewLeft - v.viewRight;
    // Without this case the scale would be 0, and GeoToArea would divide by it.
    if (vertical == 0.0 && horizontal == 0.0) {
        // One place only: no extent to fit, so a fixed span around it.
        const double half = CoincidentSpan / 2;
        v.viewTop -= half;
        v.viewBottom += half;
        v.viewLeft += half;
        v.viewRight -= half;
        v.degPerScreenX = v.degPerScreenY = CoincidentSpan * OneOverArea;
        return v;
    }
    double scale;
    // The larger extent sets the scale. For 60 degrees down and 30 across it is 0.25, the width
    // takes 120 px, and a margin of 60 px or 15 degrees on each side makes it 60 degrees too.
    if (vertical > horizontal) {
        scale = vertical * OneOverArea;
        // NOLINTNEXTLINE(bugprone-integer-division): whole pixels of margin, as drawn.
        const double margin = ((AreaSize - TruncPixel(horizontal / scale)) / 2) * scale;
        v.viewLeft += margin;
        v.viewRight -= margin;
    } else {
        scale = horizontal * OneOverArea;
        // NOLINTNEXTLINE(bugprone-integer-division): whole pixels of margin, as drawn.
        const double margin = ((AreaSize - TruncPixel(vertical / scale)) / 2) * scale;
        v.viewBottom += margin;
        v.viewTop -= margin;
    }
    // Whole-pixel margins can leave the smaller side's edges up to a pixel off 240, so the scale
    // is taken from the larger side alone.
    v.degPerScreenX = v.degPerScreenY = scale;
    return v;
}

// The bounds themselves still pass: x from 40 to 200 and y from 20 to 220 need no move.
bool NeedsRecentring(PixelPoint area) {
    return std::abs(area.x - AreaCentre) > RecentreAcross ||
           std::abs(area.y - AreaCentre) > RecentreUpDown;
}

// A fix at x = 210 gives dx = -90; viewLeft falls by 90 pixels' worth of degrees and the fix then
// projects to 120.
void Recentre(MapView& view, PixelPoint area) {
    const int dx = AreaCentre - area.x;
    const int dy = AreaCentre - area.y;
    view.viewLeft += dx * view.degPerScreenX;
    view.viewRight += dx * view.degPerScreenX;
    view.viewTop -= dy * view.degPerScreenY;
    view.viewBottom -= dy * view.degPerScreenY;
}

void DragView(MapView& view, int dx, int dy) {
    view.viewTop -= dy * view.degPerScreenY;
    view.viewBottom -= dy * view.degPerScreenY;
    view.viewLeft += dx * view.degPerScreenX;
    view.viewRight += dx * view.degPerScreenX;
}

void ZoomOut(MapView& view, int grow, double scaleX, double scaleY) {
    const double centreW = view.viewLeft - (view.viewLeft - view.viewRight) * 0.5;
    view.viewTop -= grow * view.degPerScreenY;
    view.viewBottom += grow * view.degPerScreenY;
    // Both edges above need the old scale, and the width below needs this new one. With grow 60 at
    // 0.25 a span of 60 degrees becomes 90 and the scale 0.375.
    view.degPerScreenY = (view.viewBottom - view.viewTop) * OneOverArea;
    const double half = view.degPerScreenY / scaleY * scaleX * AreaCentre;
    view.viewRight = centreW - half;
    view.viewLeft = centreW + half;
    view.degPerScreenX = (view.viewLeft - view.viewRight) * OneOverArea;
}

// The larger side of the band becomes the new extent, so it has to be positive. Equal sides take
// the height branch.
void ZoomIn(MapView& view, PixelPoint press, int w, int h, double scaleX, double scaleY) {
    const int areaY = press.y - AreaTop;
    if (w > h) {
        const double left = view.viewLeft - press.x * view.degPerScreenX;
        const double right = left - w * view.degPerScreenX;
        view.degPerScreenX = (left - right) * OneOverArea;
        // NOLINTNEXTLINE(bugprone-integer-division): the band's centre pixel, whole.
        const double centreC = (areaY + h / 2) * view.degPerScreenY + view.viewTop;
        const double half = (1 / scaleX) * scaleY * view.degPerScreenX * AreaCentre;
        view.viewTop = centreC - half;
        view.viewBottom = centreC + half;
        view.viewLeft = left;
        view.viewRight = right;
        view.degPerScreenY = (view.viewBottom - view.viewTop) * OneOverArea;
    } else {
        const double top = areaY * view.degPerScreenY + view.viewTop;
        const double bottom = h * view.degPerScreenY + top;
        // The band's top and bottom are already in degrees here, so the old vertical scale is no
        // longer needed; the horizontal one still is, for the centre.
        view.degPerScreenY = (bottom - top) * OneOverArea;
        // NOLINTNEXTLINE(bugprone-integer-division): the band's centre pixel, whole.
        const double centreW = view.viewLeft - (press.x + w / 2) * view.degPerScreenX;
        const double half = view.degPerScreenY / scaleY * scaleX * AreaCentre;
        view.viewRight = centreW - half;
        view.viewLeft = centreW + half;
        view.viewTop = top;
        view.viewBottom = bottom;
        view.degPerScreenX = (view.viewLeft - view.viewRight) * OneOverArea;
    }
}

}  // namespace marvenna::map
