/*
 * Shows a form of labelled text fields and reports whether it was taken. The constructor makes one
 * label and edit for each name; run() leaves the event loop to RunPrompt(), which watches
 * answered_ while the buttons and keys set it through answer(). The edits themselves hold the
 * values, so the caller reads them with values() after run() returns true.
 */
#include "platform/widgets/DeviceForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/DevicePrompt.h"

namespace marvenna::platform {

namespace {

QPointer<DeviceForm> g_current;

constexpr int Margin = 4;         // [px]
constexpr int ButtonHeight = 22;  // [px]
constexpr int FieldHeight = 20;   // [px]

}  // namespace

// The names decide the number of rows: with three names and one value the last two fields start
// empty, and values beyond the names are ignored.
DeviceForm::DeviceForm(const QString& caption, const QStringList& names, const QStringList& values)
    : caption_(caption) {
    const auto [frame, inner] = AddPromptFrame(*this, caption, Margin, 12);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Margin);
    grid->setVerticalSpacing(2);
    for (int row = 0; row < names.size(); ++row) {
        auto* name = new QLabel(names[row], frame);
        name->setFont(PromptFont(false, 11));
        auto* edit = new QLineEdit(row < values.size() ? values[row] : QString(), frame);
        edit->setFont(PromptFont(false, 11));
        edit->setFixedHeight(FieldHeight);
        edit->setAccessibleName(names[row]);
        // A value longer than its field then shows its beginning.
        edit->setCursorPosition(0);
        name->setBuddy(edit);
        grid->addWidget(name, row, 0);
        grid->addWidget(edit, row, 1);
        fields_.push_back(edit);
    }
    grid->setColumnStretch(1, 1);
    inner->addLayout(grid);
    inner->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto add = [&, frame = frame](const QString& label) {
        return AddPromptButton(frame, buttons, label, 12, ButtonHeight);
    };
    ok_ = add("OK");
    cancel_ = add("Cancel");
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { answer(true); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { answer(false); });
    buttons->addStretch(1);
    inner->addLayout(buttons);
}

DeviceForm* DeviceForm::current() {
    return g_current.data();
}

// Reads the edits as they stand, in row order, so after a cancelled run it still returns what was
// typed.
QStringList DeviceForm::values() const {
    QStringList out;
    for (const QLineEdit* edit : fields_) out.push_back(edit->text());
    return out;
}

void DeviceForm::answer(bool taken) {
    taken_ = taken;
    answered_ = true;
}

bool DeviceForm::run() {
    const QPointer<DeviceForm> before = g_current;
    g_current = this;
    // Must come before RunPrompt(), whose loop would not start with the flag still set from an
    // earlier run.
    answered_ = false;
    RunPrompt(*this, caption_, fields_.empty() ? nullptr : fields_.front(), answered_);
    g_current = before;
    // Both flags count: when the form is closed without an answer, taken_ may still be true from
    // an earlier run.
    return answered_ && taken_;
}

void DeviceForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return in a field or on OK takes the form.
            answer(focusWidget() != cancel_);
            return;
        case Qt::Key_Escape:
            answer(false);
            return;
        case Qt::Key_Down:
            focusNextChild();
            return;
        case Qt::Key_Up:
            focusPreviousChild();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void DeviceForm::paintEvent(QPaintEvent*) {
    PaintPromptBackground(*this);
}

}  // namespace marvenna::platform
