#pragma once
// Mouse events as the display server sends them: at screen pixels of the window, through Qt's
// window system path, at the zoom the test runs at (MARVENNA_TEST_ZOOM, 1 by default).

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "platform/widgets/QtAccess.h"

namespace marvenna::testing {

inline int Zoom() {
    const char* zoom = std::getenv("MARVENNA_TEST_ZOOM");
    return zoom != nullptr ? std::atoi(zoom) : 1;
}

// Mouse events at screen pixels of the window, with time stamps far enough apart that no two
// taps make a double click unless asked.
class ScreenPixelMouse {
  public:
    explicit ScreenPixelMouse(QWidget* anyWidgetOfTheWindow)
        : window_(anyWidgetOfTheWindow->window()->windowHandle()) {}

    // (sx, sy): a screen pixel of the window [screen px].
    void press(int sx, int sy) { send(QEvent::MouseButtonPress, sx, sy, Qt::LeftButton); }
    void move(int sx, int sy) { send(QEvent::MouseMove, sx, sy, Qt::LeftButton); }
    void release(int sx, int sy) { send(QEvent::MouseButtonRelease, sx, sy, Qt::NoButton); }
    void tap(int sx, int sy) {
        press(sx, sy);
        release(sx, sy);
    }
    void nextTapIsADoubleClick() { quick_ = true; }

  private:
    void send(QEvent::Type type, int sx, int sy, Qt::MouseButtons held) {
        const QPointF local = QPointF(sx, sy) / Zoom();  // Qt's place: device px, fractional
        const QPointF global = local + QPointF(window_->position());
        if (type == QEvent::MouseButtonPress) {
            timestamp_ += quick_ ? 10 : 5000;
            quick_ = false;
        } else {
            timestamp_ += 1;
        }
        // A press that opens a command bar menu would wait in the menu's own loop.
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        qt_handleMouseEvent(window_, local, global, held, Qt::LeftButton, type, {}, timestamp_);
        QCoreApplication::processEvents();
    }

    QWindow* window_;
    int timestamp_ = 100000;
    bool quick_ = false;
};

}  // namespace marvenna::testing
