/*
 * Stores the back stack in a fixed array of Capacity pointers; the array belongs to the stack, the
 * screens it points to do not.
 */
#include "shell/ScreenStack.h"

namespace marvenna {

ScreenStack screenStack;

ScreenStack::ScreenStack() : entries_(new platform::Dialog*[Capacity]()) {}

ScreenStack::~ScreenStack() { delete[] entries_; }

bool ScreenStack::push(platform::Dialog* screen) {
    if (count_ >= Capacity) return false;
    entries_[count_++] = screen;
    return true;
}

platform::Dialog* ScreenStack::pop() {
    if (count_ < 1) return nullptr;
    return entries_[--count_];
}

}  // namespace marvenna
