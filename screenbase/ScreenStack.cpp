#include "screenbase/ScreenStack.h"

#include "platform/widgets/Dialog.h"
#include "screenbase/Screens.h"

namespace marvenna {

ScreenStack screenStack;
ScreenSet screens;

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

void OpenScreen(platform::Dialog& holder, platform::Dialog& target) {
    screenStack.push(&holder);
    target.show();
    // Shown, the screen is the active one: typed keys and the OK key go to it.
    target.setFocus();
}

void GoBack(platform::Dialog& holder) {
    platform::Dialog* previous = screenStack.pop();
    if (previous != nullptr) previous->setFocus();
    holder.hide();
}

}  // namespace marvenna
