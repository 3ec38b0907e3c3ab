#pragma once
// What screen readers and UI tools (AT-SPI) see of the program's widgets, beyond names and
// descriptions: every action does exactly what the tap or key it stands for does, through
// the same path (a button's Press is a pressed, held and released button; a check box's
// Toggle is a click, so its screen's command runs); lists and drop-down lists offer their
// items with their selection, each item's Press choosing it as a tap does; a screen offers
// the named tap actions it registered (Dialog::addTapAction); positions and sizes are
// where the widget is drawn on the screen, in the screen's own pixels at any zoom; hidden
// things do not report themselves as showing, and covered ones (a screen under another
// screen or a box) are not showing and do not act; message boxes are alerts, the chooser a
// dialog.
//
// For the application and tests (Qt). Screens use Dialog::addTapAction.

#include <QRect>

class QWidget;

namespace marvenna::platform {

// Puts our interfaces in front of Qt's own; once per process, after the QApplication
// exists (the device window's constructor calls it).
void InstallAccessibility();

// Where `local` (a rectangle of `widget` [logical px]) lies on its screen, in the screen's
// device pixels: the zoom applied, as AT-SPI reports positions.
QRect DrawnRect(const QWidget* widget, const QRect& local);

}  // namespace marvenna::platform
