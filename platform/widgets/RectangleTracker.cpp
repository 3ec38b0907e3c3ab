/*
 * Draws a rubber band by inverting pixels of the screen's own canvas, so nothing under it has to
 * be saved. begin() fixes the press point, move() takes the old outline off and puts the new one
 * on, and end() removes the last one. drawn_ records whether an outline is on the canvas now.
 */
#include "platform/widgets/RectangleTracker.h"

#include <algorithm>

#include <QImage>

#include "platform/widgets/DialogImage.h"

namespace marvenna::platform {

RectangleTracker::RectangleTracker() = default;

void RectangleTracker::begin(Dialog& screen, Point from) {
    screen_ = &screen;
    from_ = to_ = from;
    drawn_ = false;
}

bool RectangleTracker::active() const {
    return screen_ != nullptr;
}

void RectangleTracker::move(Point to) {
    if (screen_ == nullptr)
        return;
    // The old outline has to go while to_ still holds its corner; after the assignment other
    // pixels would be inverted.
    if (drawn_)
        invertOutline();  // off
    to_ = to;
    invertOutline();  // on at the new corner
    drawn_ = true;
}

Rect RectangleTracker::end() {
    // Pressed at (50, 40) and lifted at (20, 70), the band is 20, 40, 50, 70.
    const Rect band{std::min(from_.x, to_.x), std::min(from_.y, to_.y), std::max(from_.x, to_.x),
                    std::max(from_.y, to_.y)};
    if (screen_ != nullptr && drawn_)
        invertOutline();
    screen_ = nullptr;
    drawn_ = false;
    return band;
}

void RectangleTracker::invertOutline() {
    QImage* pixels = WindowPixels(*screen_);
    if (pixels == nullptr)
        return;
    const int left = std::min(from_.x, to_.x), right = std::max(from_.x, to_.x);
    const int top = std::min(from_.y, to_.y), bottom = std::max(from_.y, to_.y);
    auto invert = [pixels](int x, int y) {
        if (x < 0 || y < 0 || x >= pixels->width() || y >= pixels->height())
            return;
        QRgb* row = reinterpret_cast<QRgb*>(pixels->scanLine(y));
        // Flips the three colour bytes and leaves the top one: 0xFF102030 becomes 0xFFEFDFCF, and
        // the next pass turns it back.
        row[x] ^= 0x00FFFFFFu;
    };
    // Each pixel of the outline once, so that a second pass restores it exactly.
    for (int x = left; x <= right; ++x) {
        invert(x, top);
        if (bottom != top)
            invert(x, bottom);
    }
    // The corner rows are done already, so the sides run strictly between them.
    for (int y = top + 1; y < bottom; ++y) {
        invert(left, y);
        if (right != left)
            invert(right, y);
    }
    WindowPixelsChanged(*screen_);
}

}  // namespace marvenna::platform
