/*
 * Turns Qt's paint, pointer and key events into calls and messages for the owning Dialog, and
 * keeps the screen's pixels in canvas_. A full repaint erases the canvas and lets the owner draw
 * into it; other paints just copy it to the widget. Drawing that was put off waits in a list
 * shared by the screens until drawAllPending() or the screen's own paintEvent() runs it. After
 * detach() the owner is null, so each path tests it before use.
 */
#include "platform/widgets/DialogWidget.h"

#include "platform/drawing/NightPalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/widgets/PointerPixels.h"

namespace marvenna::platform {

namespace {

// Guarded pointers, because a screen can be destroyed while it waits and is not taken off the
// list.
std::vector<QPointer<DialogWidget>> g_drawPending;  // the screens with drawing put off

}  // namespace

DialogWidget::DialogWidget(Dialog& owner, QWidget* parent) : QWidget(parent), owner_(&owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ControlColours DialogWidget::coloursOf(int controlId) const {
    return owner_ != nullptr ? owner_->colours(controlId) : ControlColours{};
}

bool DialogWidget::deliver(const Message& message) {
    return owner_ != nullptr && owner_->deliver(message);
}

ColourRef DialogWidget::backgroundColour() const {
    const ControlColours colours = coloursOf(BackgroundId);
    if (colours.ownScheme && colours.brush)
        return colours.brush->colour;
    return ShownFill(colours.brush ? colours.brush->colour : DefaultBackground);
}

void DialogWidget::requestFullRepaint() {
    fullRepaint_ = true;
    update();
}

void DialogWidget::canvasChanged(const QRect& area) {
    update(area);
}

void DialogWidget::drawBeforePaint(const QRect& area) {
    // The flag keeps a waiting screen from being listed twice; the area is still added to the
    // update each time.
    if (!drawPending_) {
        drawPending_ = true;
        g_drawPending.emplace_back(this);
    }
    update(area);
}

void DialogWidget::drawPending() {
    if (!drawPending_)
        return;
    // Cleared before the call, so the owner can put off drawing again from inside onDrawPending().
    drawPending_ = false;
    if (owner_ != nullptr)
        owner_->onDrawPending();
}

void DialogWidget::drawAllPending() {
    // A screen's drawing may put off more (its own or another's): those wait for the next.
    std::vector<QPointer<DialogWidget>> pending;
    pending.swap(g_drawPending);
    for (const QPointer<DialogWidget>& screen : pending) {
        // An entry can be out of date: the screen is gone, or paintEvent() has already drawn it
        // and drawPending() returns at once.
        if (screen)
            screen->drawPending();
    }
}

void DialogWidget::paintEvent(QPaintEvent*) {
    // Not through the display's frame (a grab, an expose): what was put off is drawn now.
    drawPending();
    if (canvas_.size() != size()) {
        canvas_ = QImage(size(), QImage::Format_RGB32);
        // A new QImage starts with undefined pixels, so it must be erased and redrawn in full.
        fullRepaint_ = true;
    }
    if (fullRepaint_ && owner_ != nullptr) {
        // Cleared before onPaint(), so a repaint requested while drawing is kept for the next
        // paint.
        fullRepaint_ = false;
        canvas_.fill(ToQColor(backgroundColour()));
        owner_->onPaint();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, canvas_);
}

void DialogWidget::resizeEvent(QResizeEvent*) {
    fullRepaint_ = true;
}

void DialogWidget::showEvent(QShowEvent*) {
    fullRepaint_ = true;
    if (owner_ != nullptr)
        owner_->onShown();
}

void DialogWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = DevicePixelAt(event->position());
    deliver({MessageKind::Tap, AnyId, at.x(), at.y()});
    pressed_ = true;  // moves and the release belong to this screen until the release
    event->accept();
}

void DialogWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPoint at = DevicePixelAt(event->position());
    deliver({MessageKind::PointerMove, AnyId, at.x(), at.y()});
}

void DialogWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    const QPoint at = DevicePixelAt(event->position());
    deliver({MessageKind::PointerRelease, AnyId, at.x(), at.y()});
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The OK key belongs to the top-level screen around a panel.
        Dialog* target = owner_;
        while (target != nullptr && target->host() != nullptr) target = target->host();
        if (target != nullptr) {
            target->deliver({MessageKind::Command, OkCommand});
            event->accept();
            return;
        }
    }
    const QString text = event->text();
    bool taken = !text.isEmpty();
    for (QChar ch : text) {
        if (!ch.isPrint()) {
            taken = false;
            break;
        }
        // deliver() stands before the &&, so a refused character does not stop the later ones from
        // being sent.
        taken = deliver({MessageKind::Char, AnyId, 0, 0, ch.unicode()}) && taken;
    }
    if (!taken)
        event->ignore();
}

}  // namespace marvenna::platform
