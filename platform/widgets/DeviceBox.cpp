#include "platform/widgets/DeviceBox.h"

#include <QAccessible>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogWidget.h"

namespace marvenna::platform {

namespace {

// The box on the display, and its colours by day (drawn in the shown scheme).
QPointer<DeviceBox> g_current;

constexpr int Margin = 6;         // [px]
constexpr int ButtonHeight = 24;  // [px]
constexpr int IconSize = 24;      // [px]

QFont BoxFont(bool bold) {
    QFont font("Tahoma");
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

}  // namespace

DeviceBox::DeviceBox(const QString& caption, const QString& text, BoxStyle style)
    : caption_(caption), text_(text), style_(style) {
    setAccessibleName(caption);
    setAccessibleDescription(text);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Margin, Margin, Margin, Margin);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, FillColour(White));
    white.setColor(QPalette::WindowText, InkColour(Black));
    frame->setPalette(white);
    outer->addStretch(1);
    outer->addWidget(frame);
    outer->addStretch(1);

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(Margin, Margin, Margin, Margin);
    inner->setSpacing(Margin);
    auto* title = new QLabel(caption, frame);
    title->setFont(BoxFont(true));
    title->setWordWrap(true);
    title->setAccessibleName(caption);
    inner->addWidget(title);

    auto* row = new QHBoxLayout;
    row->setSpacing(Margin);
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    if (style == BoxStyle::OkInformation)
        icon = QStyle::SP_MessageBoxInformation;
    if (style == BoxStyle::YesNoStop)
        icon = QStyle::SP_MessageBoxCritical;
    if (icon != QStyle::SP_CustomBase) {
        auto* picture = new QLabel(frame);
        picture->setPixmap(this->style()->standardIcon(icon).pixmap(IconSize, IconSize));
        picture->setAlignment(Qt::AlignTop);
        picture->setAccessibleName(style == BoxStyle::YesNoStop ? "stop" : "information");
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    auto* body = new QLabel(text, frame);
    body->setFont(BoxFont(false));
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    body->setAccessibleName(text);
    row->addWidget(body, 1);
    inner->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto add = [&](BoxAnswer answer, const QString& label) {
        auto* b = new QPushButton(label, frame);
        b->setFont(BoxFont(false));
        b->setAccessibleName(label);
        b->setMinimumSize(60, ButtonHeight);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, this, [this, answer] { this->answer(answer); });
        buttons->addWidget(b);
        buttons_.emplace_back(answer, b);
    };
    if (style == BoxStyle::YesNoStop) {
        add(BoxAnswer::Yes, "Yes");
        add(BoxAnswer::No, "No");
    } else {
        add(BoxAnswer::Ok, "OK");
    }
    buttons->addStretch(1);
    inner->addLayout(buttons);
    // The first button is the default one: the OK key presses it, and it has the focus.
    buttons_.front().second->setDefault(true);
}

DeviceBox* DeviceBox::current() {
    return g_current.data();
}

QPushButton* DeviceBox::button(BoxAnswer answer) const {
    for (const auto& [a, b] : buttons_) {
        if (a == answer)
            return b;
    }
    return nullptr;
}

void DeviceBox::answer(BoxAnswer answer) {
    answer_ = answer;
    answered_ = true;
}

BoxAnswer DeviceBox::run() {
    DeviceWindow& display = DeviceWindow::instance();
    const QPointer<DeviceBox> before = g_current;
    g_current = this;
    display.beginPrompt(this, caption_);
    if (!buttons_.empty())
        buttons_.front().second->setFocus(Qt::OtherFocusReason);
    // Told as an alert, so that a screen reader reads it out as it reads a desktop's boxes.
    QAccessibleEvent shown(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    answered_ = false;
    QEventLoop loop;
    while (!answered_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    display.endPrompt(this);
    g_current = before;
    if (!answered_) {
        // Closed with the window: the safe answer.
        return style_ == BoxStyle::YesNoStop ? BoxAnswer::No : BoxAnswer::Ok;
    }
    return answer_;
}

void DeviceBox::keyPressEvent(QKeyEvent* event) {
    if (buttons_.empty())
        return;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // The button with the focus, else the first one.
            for (const auto& [a, b] : buttons_) {
                if (b == focusWidget()) {
                    answer(a);
                    return;
                }
            }
            answer(buttons_.front().first);
            return;
        }
        case Qt::Key_Escape:
            answer(buttons_.back().first);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void DeviceBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FillColour(ShadeGrey));
}

}  // namespace marvenna::platform
