/*
 * Holds what the prompts in the device window share: fonts, the framed layout with its title,
 * buttons, the waiting loop and the background. A prompt calls AddPromptFrame() once while it is
 * built, adds its content to the returned layout, and later passes itself to RunPrompt() with a
 * reference to its own answered flag.
 */
#include "platform/widgets/DevicePrompt.h"

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogWidget.h"

namespace marvenna::platform {

namespace {

// The prompt's colours by day (drawn in the shown scheme).

}  // namespace

QFont PromptFont(bool bold, int pixels) {
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

PromptFrame AddPromptFrame(QWidget& prompt, const QString& caption, int margin, int captionPixels,
                           PromptPlace place) {
    prompt.setAccessibleName(caption);
    // Lets the prompt itself take the focus and so receive keys when no child has it.
    prompt.setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(&prompt);
    outer->setContentsMargins(margin, margin, margin, margin);
    auto* frame = new QFrame(&prompt);
    frame->setFrameShape(QFrame::Box);
    // Needed for the palette's Window colour below to be painted behind the content.
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, FillColour(White));
    white.setColor(QPalette::WindowText, InkColour(Black));
    frame->setPalette(white);
    // Equal stretches above and below centre the frame; otherwise it may take the full height.
    if (place == PromptPlace::Centred)
        outer->addStretch(1);
    outer->addWidget(frame);
    if (place == PromptPlace::Centred)
        outer->addStretch(1);

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(margin, margin, margin, margin);
    inner->setSpacing(margin);
    auto* title = new QLabel(caption, frame);
    title->setFont(PromptFont(true, captionPixels));
    title->setWordWrap(true);
    title->setAccessibleName(caption);
    inner->addWidget(title);
    return {frame, inner};
}

QPushButton* AddPromptButton(QFrame* frame, QHBoxLayout* row, const QString& label, int pixels,
                             int height) {
    auto* b = new QPushButton(label, frame);
    b->setFont(PromptFont(false, pixels));
    b->setAccessibleName(label);
    b->setMinimumSize(60, height);
    // Return is then not claimed by a button merely for having the focus, and can reach the
    // prompt's own key handler.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The flag is taken by reference because the prompt's handlers change it while the loop runs; a
// copy would never turn true.
void RunPrompt(QWidget& prompt, const QString& caption, QWidget* focus, const bool& answered) {
    DeviceWindow& display = DeviceWindow::instance();
    display.beginPrompt(&prompt, caption);
    if (focus != nullptr)
        focus->setFocus(Qt::OtherFocusReason);
    // Each pass sleeps until events arrive, handles them and checks again, so a prompt that gets
    // hidden also ends the wait, with the flag still false.
    QEventLoop loop;
    while (!answered && prompt.isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    display.endPrompt(&prompt);
}

// To be called from the prompt's paintEvent(), since Qt allows painting on a widget only there.
void PaintPromptBackground(QWidget& prompt) {
    QPainter painter(&prompt);
    painter.fillRect(prompt.rect(), FillColour(ShadeGrey));
}

}  // namespace marvenna::platform
