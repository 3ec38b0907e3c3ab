#include "navigation/ButtonGlue.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/widgets/QtAccess.h"

namespace marvenna {
namespace detail {

// Watches one control widget's mouse events and passes them on untouched.
class ButtonWatch final : public QObject {
public:
    ButtonWatch(platform::Dialog& panel, int controlId, std::function<void()> pressed,
                std::function<void()> released)
        : button_(platform::ControlWidget(panel, controlId)),
          pressed_(std::move(pressed)),
          released_(std::move(released)) {
        if (button_) button_->installEventFilter(this);
        // Presses that are no mouse press: the space key on the focused button, and the
        // Press action of screen readers and UI tools (pressed, held, released).
        if (auto* button = qobject_cast<QAbstractButton*>(button_.data())) {
            QObject::connect(button, &QAbstractButton::pressed, this, [this] {
                if (mouseDown_ || held_)
                    return;
                held_ = true;
                if (pressed_)
                    pressed_();
            });
            QObject::connect(button, &QAbstractButton::released, this, [this] {
                if (mouseDown_ || !held_)
                    return;
                held_ = false;
                if (released_)
                    released_();
            });
        }
    }
    ~ButtonWatch() override {
        if (button_) button_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_.data()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:  // a quick second tap is a press as well
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                button_->isEnabled()) {
                mouseDown_ = true;
                held_ = true;
                if (pressed_) pressed_();
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                mouseDown_ = false;
                if (held_) {
                    held_ = false;
                    if (released_)
                        released_();
                }
            }
            break;
        default:
            break;
        }
        return false;  // the button's own handling goes on
    }

private:
    QPointer<QWidget> button_;
    std::function<void()> pressed_;
    std::function<void()> released_;
    bool held_ = false;
    bool mouseDown_ = false;  // a mouse press is reported by its events, not the signals
};

}  // namespace detail

AutoRepeatButton::AutoRepeatButton(platform::Dialog& panel, int controlId,
                                   std::function<void()> pressed,
                                   std::function<void()> released)
    : watch_(std::make_unique<detail::ButtonWatch>(panel, controlId, std::move(pressed),
                                                   std::move(released))) {}

AutoRepeatButton::~AutoRepeatButton() = default;

StepButton::StepButton(platform::Dialog& panel, int controlId, std::function<void()> pressed)
    : watch_(std::make_unique<detail::ButtonWatch>(panel, controlId, std::move(pressed),
                                                   nullptr)) {}

StepButton::~StepButton() = default;

}  // namespace marvenna
