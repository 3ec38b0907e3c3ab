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

// Opening another screen from a button: push the screen that holds the button (a lost push
// on a full stack changes nothing else), then show the target. The holder stays shown.
void OpenScreen(platform::Dialog& holder, platform::Dialog& target);

// The back action ("Main", the map's "return", a tap on an HSI readout): pop; give the
// screen that comes back the focus; hide the holder. With an empty stack only the hide.
void GoBack(platform::Dialog& holder);

}  // namespace marvenna
