#pragma once
// Drawing on a screen. A screen's window keeps its pixels; a full repaint erases them
// with the background and calls the screen's onPaint(), and drawImage() copies pixels in
// at any time (inside onPaint() or on demand, as after a sentence update). The image comes
// from the drawing code (a Surface) by reference, so a screen never names a Qt type: QImage
// is only declared here.

class QImage;

namespace marvenna::platform {

class Dialog;

// Copies `image` to client position (x, y) [px] of `screen`, 1:1 (the display's zoom
// scales it by whole pixels). Does nothing on a destroyed screen.
void DrawImage(Dialog& screen, const QImage& image, int x, int y);
// Copies the part (sourceX, sourceY, width, height) of `image` to (x, y).
void DrawImagePart(Dialog& screen, const QImage& image, int sourceX, int sourceY, int width,
                   int height, int x, int y);
// The screen's retained pixels, for drawing straight onto the window (the map's
// distance marks); call WindowPixelsChanged() after drawing. Null on a destroyed screen.
QImage* WindowPixels(Dialog& screen);
void WindowPixelsChanged(Dialog& screen);

}  // namespace marvenna::platform
