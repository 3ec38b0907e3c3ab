/*
 * Maps each screen id to a dialog through one array, and opens or swaps screens by that id. The
 * pointers are borrowed: clearing forgets them and destroys nothing.
 */
#include "screenbase/ScreenSwitch.h"

#include <array>

#include "platform/widgets/Dialog.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/Screens.h"

namespace marvenna {

namespace {

std::array<platform::Dialog*, ScreenCount> registered{};

constexpr size_t Index(ScreenId id) {
    return static_cast<size_t>(id);
}

}  // namespace

platform::Dialog* ScreenOf(ScreenId id) {
    // The index is unsigned, so this one comparison covers every id outside the array.
    return Index(id) < ScreenCount ? registered[Index(id)] : nullptr;
}

void RegisterScreen(ScreenId id, platform::Dialog* screen) {
    if (Index(id) < ScreenCount)
        registered[Index(id)] = screen;
}

void ClearScreens() {
    registered.fill(nullptr);
    screens = ScreenSet{};
}

bool OpenScreen(platform::Dialog& holder, ScreenId target) {
    platform::Dialog* screen = ScreenOf(target);
    if (screen == nullptr)
        return false;
    OpenScreen(holder, *screen);
    return true;
}

bool SwapScreen(platform::Dialog& holder, ScreenId target) {
    platform::Dialog* screen = ScreenOf(target);
    if (screen == nullptr)
        return false;
    // The lookup comes before the hide, so an unregistered target leaves the holder on screen.
    holder.hide();
    screen->show();
    screen->setFocus();
    return true;
}

}  // namespace marvenna
