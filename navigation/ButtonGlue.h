#pragma once
// Qt glue for what the platform's message map does not report: the press and the release of
// a push button itself, and a host's control kept above the panels it hosts. The screens
// use these through plain callbacks and ids; only ButtonGlue.cpp knows the widgets.

#include <functional>
#include <memory>

#include "platform/widgets/Dialog.h"

namespace marvenna {

namespace detail {
class ButtonWatch;
}

// A push button that reports its own press (left button down) and release (left button up)
// to its panel, then lets the platform's normal button handling go on (pressed look, the
// click command, which no one needs to take). A release is reported after a press only.
// A press without the mouse (the space key on the focused button, a screen reader's Press,
// which holds the button as long as a tap) is reported the same way.
// The panel's control must exist when this is built; the callbacks run on the
// user-interface thread. Destroying the panel's window first is safe.
class AutoRepeatButton {
public:
    AutoRepeatButton(platform::Dialog& panel, int controlId, std::function<void()> pressed,
                     std::function<void()> released);
    ~AutoRepeatButton();
    AutoRepeatButton(const AutoRepeatButton&) = delete;
    AutoRepeatButton& operator=(const AutoRepeatButton&) = delete;

private:
    std::unique_ptr<detail::ButtonWatch> watch_;
};

// A push button that reports its press (left button down, the space key, a screen reader's
// Press) to its panel, then lets the normal button handling go on.
class StepButton {
public:
    StepButton(platform::Dialog& panel, int controlId, std::function<void()> pressed);
    ~StepButton();
    StepButton(const StepButton&) = delete;
    StepButton& operator=(const StepButton&) = delete;

private:
    std::unique_ptr<detail::ButtonWatch> watch_;
};

}  // namespace marvenna
