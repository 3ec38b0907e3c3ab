/*
 * Asks for several named text values in a form laid over the device window and holds the caller
 * until the user answers. The constructor builds the fields and buttons, and run() shows them and
 * spins a local event loop. Buttons and keys end in answer(), which only sets flags that the loop
 * tests. The caller then reads values(), which stay available as long as the form lives.
 */
#include "platform/DeviceForm.h"

#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/DeviceWindow.h"

namespace marvenna::platform {

namespace {

// A guarded pointer: it turns null when the form is destroyed, so current() cannot return a
// dangling one.
QPointer<DeviceForm> g_current;

constexpr int Margin = 4;         // [px]
constexpr int ButtonHeight = 22;  // [px]
constexpr int FieldHeight = 20;   // [px]

QFont FormFont(bool bold, int pixels = 11) {
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

// values may be shorter than names: with three names and one value, the second and third fields
// start empty. Surplus values are ignored.
DeviceForm::DeviceForm(const QString& caption, const QStringList& names, const QStringList& values)
    : caption_(caption) {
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
    title->setFont(FormFont(true, 12));
    title->setAccessibleName(caption);
    inner->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Margin);
    grid->setVerticalSpacing(2);
    for (int row = 0; row < names.size(); ++row) {
        auto* name = new QLabel(names[row], frame);
        name->setFont(FormFont(false));
        auto* edit = new QLineEdit(row < values.size() ? values[row] : QString(), frame);
        edit->setFont(FormFont(false));
        edit->setFixedHeight(FieldHeight);
        edit->setAccessibleName(names[row]);
        // Shows the start of a text too long for the field instead of its end.
        edit->setCursorPosition(0);
        name->setBuddy(edit);
        grid->addWidget(name, row, 0);
        grid->addWidget(edit, row, 1);
        // Same order as names, so entry i of values() belongs to names[i].
        fields_.push_back(edit);
    }
    grid->setColumnStretch(1, 1);
    inner->addLayout(grid);
    inner->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto add = [&](const QString& label) {
        auto* b = new QPushButton(label, frame);
        b->setFont(FormFont(false, 12));
        b->setAccessibleName(label);
        b->setMinimumSize(60, ButtonHeight);
        // Keeps the button from taking Enter itself, so the key travels up to keyPressEvent(),
        // which decides by the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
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

QStringList DeviceForm::values() const {
    QStringList out;
    for (const QLineEdit* edit : fields_) out.push_back(edit->text());
    return out;
}

// Does not hide the form. run() notices the flag once the current event has been handled.
void DeviceForm::answer(bool taken) {
    taken_ = taken;
    answered_ = true;
}

bool DeviceForm::run() {
    DeviceWindow& display = DeviceWindow::instance();
    // Forms can nest: one opened from inside this loop becomes current and puts this one back when
    // it ends.
    const QPointer<DeviceForm> before = g_current;
    g_current = this;
    display.beginPrompt(this, caption_);
    // Comes after beginPrompt(), which gives the focus to the form as a whole and would take it
    // from the field again.
    if (!fields_.empty())
        fields_.front()->setFocus(Qt::OtherFocusReason);
    answered_ = false;
    // The loop sleeps between events. It also ends when the form is hidden without an answer,
    // which then counts as Cancel.
    QEventLoop loop;
    while (!answered_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    display.endPrompt(this);
    g_current = before;
    return answered_ && taken_;
}

void DeviceForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter accepts from a field or from OK, but with the focus on Cancel it cancels.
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
    QPainter painter(this);
    // Only a 4 px grey rim stays visible, since the white frame covers the rest.
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
}

}  // namespace marvenna::platform
