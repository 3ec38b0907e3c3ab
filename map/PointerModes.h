#pragma once
// The map's three pointer modes as a state machine without widgets: presses, moves and
// releases (window points) go in; what the screen must do comes out (a changed view to
// place and draw, a zoom band to track, a distance mark to draw). Zoom and drag keep the
// image proportion scaleX : scaleY. No Qt.

#include <cstdint>
#include <string>

#include "map/MapView.h"

namespace marvenna::map {

enum class PointerMode : uint8_t { Drag, Zoom, Dist };

// A zoom band narrower or lower than this [px] is ignored.
inline constexpr int MinimumBand = 10;

// The rectangle the rubber band gave, normalised (left <= right, top <= bottom) [window px].
struct Band {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
Band NormalisedBand(PixelPoint from, PixelPoint to);

// "1.000 Km": the whole kilometres, ".", the metres modulo 1000 in three digits, " Km".
std::string DistanceText(int32_t metres);

struct PointerState {
    PointerMode mode = PointerMode::Drag;
    bool dragging = false;
    PixelPoint pressPoint;  // last press in Drag or Zoom mode, moved along while dragging
    PixelPoint endPoint;    // Zoom: top-left of the band; Dist: the second point
    int distClicks = 0;     // points taken of the current distance measurement, 0 or 1

    // Choosing a mode starts a distance measurement anew.
    void choose(PointerMode m) {
        mode = m;
        distClicks = 0;
    }
    // The mode button: Drag and Zoom swap; Dist stays.
    void toggleDragZoom() {
        if (mode == PointerMode::Drag)
            choose(PointerMode::Zoom);
        else if (mode == PointerMode::Zoom)
            choose(PointerMode::Drag);
    }
};

// What a press asks of the screen.
enum class PressAction : uint8_t {
    None,
    DistFirst,   // draw a cross at the press; first point taken
    DistSecond,  // draw a cross there and the line from pressPoint; measure pressPoint to it
    DragStart,
    ZoomBand,  // track a rubber band from the press
};

// A press at the window point `p`. `distAllowed`: a track is loaded or the area has a
// geographic frame (without either a Dist press does nothing).
PressAction Press(PointerState& state, PixelPoint p, bool distAllowed);

// A move while pressed: in Drag mode during a drag, for 54 < y < 294 only, the view follows
// the pen and pressPoint moves along. True when the view changed.
bool Move(PointerState& state, MapView& view, PixelPoint p);

// The end of a zoom band: endPoint becomes its top-left corner; a band narrower or lower than
// 10 px does nothing; one drawn leftwards of the press zooms out by max(w, h) at each end,
// else in to the w x h rectangle hanging from the press point. True when the view changed.
bool FinishZoom(PointerState& state, MapView& view, const Band& band, double scaleX, double scaleY);

// A release: the drag ends. True when the screen places and draws anew (every mode but
// Dist).
bool Release(PointerState& state);

}  // namespace marvenna::map
