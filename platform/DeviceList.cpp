/*
 * Lets the user pick one row from a list laid over the device window and returns its index, or -1
 * for none. run() shows the list and holds the caller in a local event loop. Activating a row, the
 * buttons and the keys all go through answer(), which stores the index and raises the flag that
 * ends the loop.
 */
#include "platform/DeviceList.h"

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/DeviceWindow.h"

namespace marvenna::platform {

namespace {

// Becomes null by itself if the list on display is destroyed.
QPointer<DeviceList> g_current;

constexpr int Margin = 6;         // [px]
constexpr int ButtonHeight = 24;  // [px]

QFont ListFont(bool bold) {
    QFont font("Tahoma");
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

}  // namespace

DeviceList::DeviceList(const QString& caption, const QStringList& items) : caption_(caption) {
    setAccessibleName(caption);
    setFocusPolicy(Qt::StrongFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Margin, Margin, Margin, Margin);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(white);
    outer->addWidget(frame);

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(Margin, Margin, Margin, Margin);
    inner->setSpacing(Margin);
    auto* title = new QLabel(caption, frame);
    title->setFont(ListFont(true));
    title->setWordWrap(true);
    title->setAccessibleName(caption);
    inner->addWidget(title);

    list_ = new QListWidget(frame);
    list_->setFont(ListFont(false));
    list_->setAccessibleName(caption);
    list_->addItems(items);
    // Long entries lose their middle, so beginning and end, such as a file's extension, stay
    // readable.
    list_->setTextElideMode(Qt::ElideMiddle);
    // The first row is preselected, so Enter straight away picks it. An empty list has no current
    // row.
    list_->setCurrentRow(items.isEmpty() ? -1 : 0);
    QObject::connect(list_, &QListWidget::itemActivated, this,
                     [this](QListWidgetItem* item) { answer(list_->row(item)); });
    inner->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto add = [&](const QString& label) {
        auto* b = new QPushButton(label, frame);
        b->setFont(ListFont(false));
        b->setAccessibleName(label);
        b->setMinimumSize(60, ButtonHeight);
        // Enter is left to keyPressEvent(), where the focused button decides its meaning.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    ok_ = add("OK");
    cancel_ = add("Cancel");
    // With no current row this passes -1, so OK on an empty list gives the same result as Cancel.
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { answer(list_->currentRow()); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { answer(-1); });
    buttons->addStretch(1);
    inner->addLayout(buttons);
}

DeviceList* DeviceList::current() {
    return g_current.data();
}

void DeviceList::answer(int index) {
    answer_ = index;
    answered_ = true;
}

int DeviceList::run() {
    DeviceWindow& display = DeviceWindow::instance();
    // Kept so that a list opened during this one can hand the place back when it closes.
    const QPointer<DeviceList> before = g_current;
    g_current = this;
    display.beginPrompt(this, caption_);
    // After beginPrompt(), which focuses the whole prompt; the arrow keys need the focus on the
    // list itself.
    list_->setFocus(Qt::OtherFocusReason);
    // Cleared on each run, so an earlier answer cannot end the loop at once.
    answered_ = false;
    QEventLoop loop;
    while (!answered_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    display.endPrompt(this);
    g_current = before;
    // With the second of three rows chosen this is 1. A list hidden without an answer gives -1,
    // whatever answer_ still holds.
    return answered_ ? answer_ : -1;
}

void DeviceList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on a row may also arrive as itemActivated; both routes pass the same row, so a
            // second answer does no harm.
            answer(focusWidget() == cancel_ ? -1 : list_->currentRow());
            return;
        case Qt::Key_Escape:
            answer(-1);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void DeviceList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
}

}  // namespace marvenna::platform
