#pragma once
// The pointer's place in device pixels. At zoom N one device pixel is N x N screen pixels,
// and Qt gives the pointer's place in device pixels with the screen pixel's fraction in it
// (screen pixel 2X+1 at zoom 2 arrives as X + 0.5). The device pixel under the pointer is
// the whole part of that place: rounding would give the lower and right half of every
// device pixel to the next one, across a control's edge to its neighbour and below the
// last row of a screen to the command bar.
//
// For the application and tests (Qt).

#include <QPoint>
#include <QPointF>

namespace marvenna::platform {

// The device pixel that holds `at` [device px, with fraction]: both coordinates floored.
QPoint DevicePixelAt(const QPointF& at);

// Makes every mouse event that reaches a window of the process carry whole device pixels
// (its local, scene and global places floored) before Qt picks the widget under it, so that
// widgets, menus and prompts all see the pixel the pointer is on. Once per process, after
// the QApplication exists (the device window's constructor calls it).
void InstallWholePixelPointer();

}  // namespace marvenna::platform
