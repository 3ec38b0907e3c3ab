/*
 * Lets the user pick one row of a list and returns its index. Activating an item, the buttons and
 * the keys all go through answer(), which stores the index and sets the flag that RunPrompt()
 * watches. The index -1 stands for no choice throughout, whether by cancelling, by closing or
 * because no row is current.
 */
#include "platform/widgets/DeviceList.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/DevicePrompt.h"

namespace marvenna::platform {

namespace {

QPointer<DeviceList> g_current;

constexpr int Margin = 6;         // [px]
constexpr int ButtonHeight = 24;  // [px]

}  // namespace

DeviceList::DeviceList(const QString& caption, const QStringList& items) : caption_(caption) {
    const auto [frame, inner] = AddPromptFrame(*this, caption, Margin, 12);
    list_ = new QListWidget(frame);
    list_->setFont(PromptFont(false, 12));
    list_->setAccessibleName(caption);
    list_->addItems(items);
    // Keeps both the start and the end of a long item readable.
    list_->setTextElideMode(Qt::ElideMiddle);
    // The first row is preselected, so OK at once gives 0; an empty list has no current row, and
    // OK then gives -1 like Cancel.
    list_->setCurrentRow(items.isEmpty() ? -1 : 0);
    QObject::connect(list_, &QListWidget::itemActivated, this,
                     [this](QListWidgetItem* item) { answer(list_->row(item)); });
    inner->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto add = [&, frame = frame](const QString& label) {
        return AddPromptButton(frame, buttons, label, 12, ButtonHeight);
    };
    ok_ = add("OK");
    cancel_ = add("Cancel");
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { answer(list_->currentRow()); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { answer(-1); });
    buttons->addStretch(1);
    inner->addLayout(buttons);
}

DeviceList* DeviceList::current() {
    return g_current.data();
}

// A second answer before the loop looks again replaces the first.
void DeviceList::answer(int index) {
    answer_ = index;
    answered_ = true;
}

int DeviceList::run() {
    const QPointer<DeviceList> before = g_current;
    g_current = this;
    answered_ = false;
    RunPrompt(*this, caption_, list_, answered_);
    g_current = before;
    // Without an answer, answer_ may hold the index of an earlier run, so it is not used.
    return answered_ ? answer_ : -1;
}

void DeviceList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            answer(focusWidget() == cancel_ ? -1 : list_->currentRow());
            return;
        case Qt::Key_Escape:
            answer(-1);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void DeviceList::paintEvent(QPaintEvent*) { PaintPromptBackground(*this); }

}  // namespace marvenna::platform
