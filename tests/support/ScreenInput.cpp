/*
 * Turns calls of the tests into Qt input for a screen's widgets, and reads back the task bar and
 * single pixels. Controls, menu items and tool buttons are looked up by number, while PressAt,
 * MoveTo and ReleaseAt take screen coordinates and belong together through g_pressed. A target
 * that is not there makes a call do nothing or return false, an empty text or an invalid colour,
 * so callers have to check where it matters.
 */
#include "tests/support/ScreenInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogWidget.h"
#include "platform/widgets/QtAccess.h"
#include "platform/drawing/QtText.h"

namespace marvenna::testing {

using platform::Dialog;

namespace {

// Walks from the window's focus widget up through its parents to learn whether the focus lies in
// this screen. If it lies elsewhere, or nowhere, the keys go to the screen itself.
QWidget* KeyTarget(Dialog& screen) {
    QWidget* root = platform::ScreenWidget(screen);
    QWidget* focus = root != nullptr ? root->window()->focusWidget() : nullptr;
    for (QWidget* w = focus; w != nullptr; w = w->parentWidget())
        if (w == root) return focus;
    return root;
}

}  // namespace

// QTest would deliver a click to a hidden control too, hence the check. True means that the click
// was sent, not that the control acted on it.
bool Press(Dialog& screen, int id) {
    QWidget* control = platform::ControlWidget(screen, id);
    if (control == nullptr || !control->isVisible()) return false;
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    return true;
}

void Tap(Dialog& screen, int x, int y) {
    PressAt(screen, x, y);
    ReleaseAt(screen, x, y);
}

namespace {
QWidget* g_pressed = nullptr;  // the widget that took the last press, as the grab of Qt

// The deepest widget of the screen at (x, y); events it ignores go on to its parents.
QWidget* WidgetAt(QWidget* screen, QPoint& at) {
    QWidget* target = screen->childAt(at);
    if (target == nullptr) return screen;
    // For a child at (10, 20) the point (15, 27) becomes (5, 7), as mouse events carry positions
    // relative to their receiver.
    at = target->mapFrom(screen, at);
    return target;
}
}  // namespace

void PressAt(Dialog& screen, int x, int y) {
    QWidget* w = platform::ScreenWidget(screen);
    if (w == nullptr) return;
    QPoint at(x, y);
    // WidgetAt rewrites `at`, so it has to run before the press uses the position.
    g_pressed = WidgetAt(w, at);
    QTest::mousePress(g_pressed, Qt::LeftButton, {}, at);
}

void MoveTo(Dialog& screen, int x, int y) {
    QWidget* w = platform::ScreenWidget(screen);
    if (w == nullptr) return;
    // Moves after a press go to the screen that took the press, with the button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &move);
}

void ReleaseAt(Dialog& screen, int x, int y) {
    QWidget* w = platform::ScreenWidget(screen);
    if (w == nullptr) return;
    // The pressed widget gets the release if it lies inside this screen. Without a press, or after
    // one on another screen, the release goes to the screen itself.
    QWidget* target = g_pressed != nullptr && w->isAncestorOf(g_pressed) ? g_pressed : w;
    g_pressed = nullptr;
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(w, QPoint(x, y)));
}

void Type(Dialog& screen, const std::u16string& text) {
    QWidget* target = KeyTarget(screen);
    if (target == nullptr) return;
    QTest::keyClicks(target, platform::ToQString(text));
}

void PressOk(Dialog& screen) {
    if (QWidget* target = KeyTarget(screen)) QTest::keyClick(target, Qt::Key_Return);
}

bool ChooseMenuItem(Dialog& screen, int command) {
    QAction* item = platform::MenuItemOf(screen, command);
    // trigger() does nothing on a disabled action; returning false lets the test tell that from a
    // choice made.
    if (item == nullptr || !item->isEnabled()) return false;
    item->trigger();
    return true;
}

bool PressToolButton(Dialog& screen, int command) {
    QAbstractButton* button = platform::ToolButtonOf(screen, command);
    if (button == nullptr || !button->isVisible()) return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

std::u16string TaskBarText() {
    platform::DeviceWindow* window = platform::DeviceWindow::current();
    if (window == nullptr)
        return {};
    return platform::ToU16(window->taskBarText());
}

bool TaskBarVisible() {
    platform::DeviceWindow* window = platform::DeviceWindow::current();
    return window != nullptr && window->taskBar()->isVisible();
}

QColor PixelOf(const Dialog& screen, int id, int x, int y) {
    // x and y count from the corner of the grabbed picture: the screen's for BackgroundId,
    // otherwise the control's.
    const QImage image = id == platform::BackgroundId ? platform::GrabScreen(screen)
                                                      : platform::GrabControl(screen, id);
    if (image.isNull() || !image.rect().contains(x, y)) return {};
    return image.pixelColor(x, y);
}

}  // namespace marvenna::testing
