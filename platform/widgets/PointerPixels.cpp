#include "platform/widgets/PointerPixels.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>

namespace marvenna::platform {

namespace {

QPointF Floored(const QPointF& at) {
    return QPointF(DevicePixelAt(at));
}

// A mouse event with whole device pixels, and otherwise the original's: its button state,
// device, source, time stamp and whether it is the press of a double click (Qt passes the
// double click on instead of that press).
class WholePixelMouseEvent final : public QMouseEvent {
  public:
    explicit WholePixelMouseEvent(const QMouseEvent& e)
        : QMouseEvent(e.type(), Floored(e.position()), Floored(e.scenePosition()),
                      Floored(e.globalPosition()), e.button(), e.buttons(), e.modifiers(),
                      e.source(), e.pointingDevice()) {
        setTimestamp(e.timestamp());
        m_doubleClick = Original(e).isDoubleClick();
    }

  private:
    // A copy of the original, to read the flag it keeps for its subclasses.
    class Original final : public QMouseEvent {
      public:
        explicit Original(const QMouseEvent& e) : QMouseEvent(e) {}
        bool isDoubleClick() const { return m_doubleClick; }
    };
};

bool IsWhole(const QPointF& at) {
    return at == Floored(at);
}

class WholePixelPointer final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                break;
            default:
                return false;
        }
        // Windows only: Qt finds the widget under the pointer from the window's event.
        if (!receiver->isWindowType())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (IsWhole(mouse->position()) && IsWhole(mouse->scenePosition()) &&
            IsWhole(mouse->globalPosition()))
            return false;
        WholePixelMouseEvent whole(*mouse);
        QCoreApplication::sendEvent(receiver, &whole);
        event->setAccepted(whole.isAccepted());
        return true;
    }
};

}  // namespace

QPoint DevicePixelAt(const QPointF& at) {
    return QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
}

void InstallWholePixelPointer() {
    static QPointer<WholePixelPointer> installed;
    if (installed || QCoreApplication::instance() == nullptr)
        return;
    installed = new WholePixelPointer(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

}  // namespace marvenna::platform
