#pragma once
// A message box inside the device window: caption, text wrapped to the display's width and
// its buttons (OK, or Yes and No), over everything below the task bar. The OK key (Return)
// presses the button with the focus, at first the first one (the default button), Escape the
// last one. Accessibility knows it as an alert named by its caption, described by its text.

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/widgets/Prompts.h"

class QLabel;
class QPushButton;

namespace marvenna::platform {

class DeviceBox final : public QWidget {
public:
    DeviceBox(const QString& caption, const QString& text, BoxStyle style);

    // Shows the box over the device window and serves events until a button is pressed.
    BoxAnswer run();
    // The box now up in the device window, or null (for tests and accessibility checks).
    static DeviceBox* current();

    QPushButton* button(BoxAnswer answer) const;
    const QString& text() const { return text_; }
    const QString& caption() const { return caption_; }
    // Ends the run with `answer` (as its button does).
    void answer(BoxAnswer answer);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QString text_;
    BoxStyle style_;
    std::vector<std::pair<BoxAnswer, QPushButton*>> buttons_;
    BoxAnswer answer_ = BoxAnswer::Ok;
    bool answered_ = false;
};

}  // namespace marvenna::platform
