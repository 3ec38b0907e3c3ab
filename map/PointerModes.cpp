/*
 * Turns presses, moves and releases into changes of one PointerState and, for drags and zooms, of
 * the caller's view. Press records the point that Move and FinishZoom later work from, so it has
 * to come first. Nothing is drawn here; the return values tell the caller what to do.
 */
#include "map/PointerModes.h"

#include <algorithm>
#include <cstdio>

namespace marvenna::map {

namespace {

// Rows of the window a drag follows (exclusive): the map area's.
constexpr int DragTop = AreaTop;
constexpr int DragBottom = AreaTop + AreaSize;

}  // namespace

Band NormalisedBand(PixelPoint from, PixelPoint to) {
    return {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
            std::max(from.y, to.y)};
}

std::string DistanceText(int32_t metres) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%.3d Km", metres / 1000, metres % 1000);
    return text;
}

PressAction Press(PointerState& s, PixelPoint p, bool distAllowed) {
    if (s.mode == PointerMode::Dist) {
        if (!distAllowed)
            return PressAction::None;
        if (s.distClicks == 0) {
            s.pressPoint = p;
            s.distClicks = 1;
            return PressAction::DistFirst;
        }
        // pressPoint keeps the first point, so the caller has both ends to measure between.
        s.endPoint = p;
        s.distClicks = 0;
        return PressAction::DistSecond;
    }
    if (s.mode == PointerMode::Drag) {
        s.dragging = true;
        s.pressPoint = p;
        return PressAction::DragStart;
    }
    s.pressPoint = p;
    return PressAction::ZoomBand;
}

bool Move(PointerState& s, MapView& view, PixelPoint p) {
    if (!s.dragging || s.mode != PointerMode::Drag)
        return false;
    // pressPoint stays put outside these rows, so the next accepted move shifts the view by the
    // whole distance since the last one.
    if (p.y <= DragTop || p.y >= DragBottom)
        return false;
    DragView(view, p.x - s.pressPoint.x, p.y - s.pressPoint.y);
    s.pressPoint = p;
    return true;
}

bool FinishZoom(PointerState& s, MapView& view, const Band& band, double scaleX, double scaleY) {
    s.endPoint = {band.left, band.top};
    const int w = band.right - band.left;
    const int h = band.bottom - band.top;
    if (w < MinimumBand || h < MinimumBand)
        return false;
    // A press at x = 100 dragged to 60 gives left = 60 and zooms out; dragged to 140, left stays
    // 100 and it zooms in.
    if (band.left < s.pressPoint.x)
        ZoomOut(view, std::max(w, h), scaleX, scaleY);
    else
        ZoomIn(view, s.pressPoint, w, h, scaleX, scaleY);
    return true;
}

bool Release(PointerState& s) {
    s.dragging = false;
    return s.mode != PointerMode::Dist;
}

}  // namespace marvenna::map
