#include "navigation/ButtonGlue.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/QtAccess.h"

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
                held_ = true;
                if (pressed_) pressed_();
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && held_) {
                held_ = false;
                if (released_) released_();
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
