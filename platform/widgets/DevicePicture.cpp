/*
 * Shows an image with text lines below it until the user dismisses it. There is no result to
 * return: the button and the keys call close(), which sets the flag that RunPrompt() watches, and
 * run() then makes the previous picture current again.
 */
#include "platform/widgets/DevicePicture.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/DevicePrompt.h"

namespace marvenna::platform {

namespace {

QPointer<DevicePicture> g_current;

constexpr int Margin = 4;         // [px]
constexpr int ButtonHeight = 22;  // [px]

}  // namespace

DevicePicture::DevicePicture(const QString& caption, const QImage& picture,
                             const QStringList& lines)
    : caption_(caption) {
    const auto [frame, inner] = AddPromptFrame(*this, caption, Margin, 12);
    auto* image = new QLabel(frame);
    // The label shows the image at its own size; nothing here scales it to the display.
    image->setPixmap(QPixmap::fromImage(picture));
    image->setAlignment(Qt::AlignHCenter);
    image->setAccessibleName(caption);
    inner->addWidget(image);
    auto* text = new QLabel(lines.join('\n'), frame);
    text->setFont(PromptFont(false, 11));
    text->setTextFormat(Qt::PlainText);
    // One spoken line: the texts "A" and "B" are named "A, B".
    text->setAccessibleName(lines.join(", "));
    inner->addWidget(text);
    inner->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = AddPromptButton(frame, buttons, "OK", 12, ButtonHeight);
    // This is the class's own close(), which hides QWidget::close() and only sets answered_; the
    // widget leaves the display through RunPrompt().
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { close(); });
    buttons->addStretch(1);
    inner->addLayout(buttons);
}

DevicePicture* DevicePicture::current() {
    return g_current.data();
}

void DevicePicture::run() {
    const QPointer<DevicePicture> before = g_current;
    g_current = this;
    // Lets the same object be run again after it was closed.
    answered_ = false;
    RunPrompt(*this, caption_, ok_, answered_);
    g_current = before;
}

void DevicePicture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            close();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void DevicePicture::paintEvent(QPaintEvent*) {
    PaintPromptBackground(*this);
}

}  // namespace marvenna::platform
