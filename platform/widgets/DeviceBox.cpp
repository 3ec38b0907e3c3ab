/*
 * Builds a message box as one widget and runs it in its own event loop until an answer arrives.
 * The constructor lays out icon, text and buttons and records each button with its answer. run()
 * hands the box to the device window; clicks and keys both end in answer(), which sets the flag
 * the loop watches. A file-wide pointer names the running box, and a nested run puts the one
 * before it back.
 */
#include "platform/widgets/DeviceBox.h"

#include <QAccessible>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/widgets/DevicePrompt.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogWidget.h"

namespace marvenna::platform {

namespace {

// The box on the display, and its colours by day (drawn in the shown scheme).
QPointer<DeviceBox> g_current;

constexpr int Margin = 6;         // [px]
constexpr int ButtonHeight = 24;  // [px]
constexpr int IconSize = 24;      // [px]

// Font size of the caption, the text and the buttons alike.
constexpr int BoxPixels = 12;  // [px]

}  // namespace

DeviceBox::DeviceBox(const QString& caption, const QString& text, BoxStyle style)
    : caption_(caption), text_(text), style_(style) {
    setAccessibleDescription(text);
    // paintEvent() fills the whole box itself.
    setAutoFillBackground(false);
    const auto [frame, inner] =
        AddPromptFrame(*this, caption, Margin, BoxPixels, PromptPlace::Centred);

    auto* row = new QHBoxLayout;
    row->setSpacing(Margin);
    // SP_CustomBase marks a style without an icon, for which no picture is added.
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
    body->setFont(PromptFont(false, BoxPixels));
    body->setWordWrap(true);
    // Markup in the text is shown as typed, not interpreted.
    body->setTextFormat(Qt::PlainText);
    body->setAccessibleName(text);
    row->addWidget(body, 1);
    inner->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The frame gets a capture of its own, since C++17 does not let a lambda capture a structured
    // binding directly.
    auto add = [&, frame = frame](BoxAnswer answer, const QString& label) {
        QPushButton* b = AddPromptButton(frame, buttons, label, BoxPixels, ButtonHeight);
        QObject::connect(b, &QPushButton::clicked, this, [this, answer] { this->answer(answer); });
        buttons_.emplace_back(answer, b);
    };
    // The order matters: the first button becomes the default and Escape gives the last one's
    // answer, so No in this style.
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

// Null when the style has no such button, for example Yes in an OK box.
QPushButton* DeviceBox::button(BoxAnswer answer) const {
    for (const auto& [a, b] : buttons_) {
        if (a == answer)
            return b;
    }
    return nullptr;
}

// Only records the answer; run() returns once its loop looks at the flag again.
void DeviceBox::answer(BoxAnswer answer) {
    answer_ = answer;
    answered_ = true;
}

BoxAnswer DeviceBox::run() {
    DeviceWindow& display = DeviceWindow::instance();
    // A QPointer, so that a box destroyed during this run comes back as null and not as a dangling
    // pointer.
    const QPointer<DeviceBox> before = g_current;
    g_current = this;
    display.beginPrompt(this, caption_);
    if (!buttons_.empty())
        buttons_.front().second->setFocus(Qt::OtherFocusReason);
    // Told as an alert, so that a screen reader reads it out as it reads a desktop's boxes.
    QAccessibleEvent shown(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    // Drops the answer of an earlier run, which would end the loop at once.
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
                // With the focus on No, Return answers No although Yes is the default.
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
