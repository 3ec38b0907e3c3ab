#pragma once
// The back stack: the screens to return to, most recent last. A button that opens another
// screen pushes its own screen and shows the target; the target's back action pops.

namespace marvenna {

namespace platform {
class Dialog;
}

class ScreenStack {
public:
    static constexpr int Capacity = 10;

    ScreenStack();
    ~ScreenStack();
    ScreenStack(const ScreenStack&) = delete;
    ScreenStack& operator=(const ScreenStack&) = delete;

    // False, storing nothing, when the stack is full (callers show the target all the same).
    bool push(platform::Dialog* screen);
    // The most recent screen, or nullptr when the stack is empty.
    platform::Dialog* pop();
    int count() const { return count_; }

private:
    platform::Dialog** entries_;
    int count_ = 0;
};

// The process-wide back stack.
extern ScreenStack screenStack;

}  // namespace marvenna
