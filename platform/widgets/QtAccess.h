#pragma once
// The Qt widgets behind a screen, for the application, accessibility checks and tests
// (press by id, read pixels). Screens do not use this header.

#include <QImage>
#include <QWidget>

#include "platform/widgets/Dialog.h"

class QAction;
class QAbstractButton;

namespace marvenna::platform {

QWidget* ScreenWidget(const Dialog& screen);            // null once destroyed
QWidget* ControlWidget(const Dialog& screen, int id);   // null for an unknown id
// The screen's command bar items: a menu item or a tool bar button of `command`, the
// menu button at `index`; null when there is none.
QAction* MenuItemOf(const Dialog& screen, int command);
QAbstractButton* ToolButtonOf(const Dialog& screen, int command);
QAbstractButton* MenuButtonOf(const Dialog& screen, int index);
QWidget* CommandBarOf(const Dialog& screen);

// The pixels of a control or of the whole screen as they are painted now (each paint asks
// the colour request again).
QImage GrabControl(const Dialog& screen, int id);
QImage GrabScreen(const Dialog& screen);

}  // namespace marvenna::platform
