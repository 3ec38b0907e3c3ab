#pragma once
// What the in-window prompts (the list, the form) share: a white framed panel with its
// caption over the grey prompt area below the task bar, their buttons, and the run that
// serves events until the prompt is answered.

#include <QFont>
#include <QString>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace marvenna::platform {

// The prompts' face: Tahoma at `pixels`, bold or not.
QFont PromptFont(bool bold, int pixels);

struct PromptFrame {
    QFrame* frame;
    QVBoxLayout* inner;  // the caption first; the prompt adds its rows
};
// Where the panel stands in the prompt area.
enum class PromptPlace {
    Top,     // the lists, forms and pictures: from the top, as tall as their rows
    Centred  // the message boxes: in the middle
};
// Lays `prompt` out as a white framed panel headed by `caption` (also its accessible name).
PromptFrame AddPromptFrame(QWidget& prompt, const QString& caption, int margin, int captionPixels,
                           PromptPlace place = PromptPlace::Top);
// A button of the prompt's button row (no default button of Qt's own: the prompt's keys decide).
QPushButton* AddPromptButton(QFrame* frame, QHBoxLayout* row, const QString& label, int pixels,
                             int height);
// Shows `prompt` over the device window with `caption` in the task bar, gives `focus` the
// keyboard, and serves events until `answered` or the prompt is hidden (the window closed).
void RunPrompt(QWidget& prompt, const QString& caption, QWidget* focus, const bool& answered);
// The grey behind the panel.
void PaintPromptBackground(QWidget& prompt);

}  // namespace marvenna::platform
