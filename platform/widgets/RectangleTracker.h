#pragma once
// The rubber band: a rectangle dragged from a press point while the pointer is down, drawn
// on the screen's window as an inverted outline (drawn again, the outline disappears, so the
// pixels under it come back), and handed back normalised when the pointer is lifted.
// Inverted rectangles (dragged up or to the left) are allowed. No Qt type appears here.
// User-interface thread only.

#include <memory>

#include "platform/drawing/Surface.h"

namespace marvenna::platform {

class Dialog;

class RectangleTracker {
  public:
    RectangleTracker();
    ~RectangleTracker() = default;
    RectangleTracker(const RectangleTracker&) = delete;
    RectangleTracker& operator=(const RectangleTracker&) = delete;

    // Starts a band at the client point `from` of `screen` (nothing drawn yet).
    void begin(Dialog& screen, Point from);
    bool active() const;
    // The pointer moved to `to`: the band is drawn from the press point to it.
    void move(Point to);
    // The pointer was lifted: the band is taken off the window and returned normalised
    // (left <= right, top <= bottom, right and bottom the larger corner's coordinates).
    Rect end();

  private:
    void invertOutline();
    Dialog* screen_ = nullptr;
    Point from_;
    Point to_;
    bool drawn_ = false;
};

}  // namespace marvenna::platform
