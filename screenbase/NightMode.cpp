/*
 * Shows the chosen scheme through the platform first, then hands the same value to the store set
 * last, if there is one.
 */
#include "screenbase/NightMode.h"

#include <utility>

#include "platform/widgets/Shell.h"

namespace marvenna {

namespace {
std::function<void(bool)>& Store() {
    static std::function<void(bool)> store;
    return store;
}
}  // namespace

void SwitchNightMode(bool night) {
    platform::ShowNight(night);
    if (Store())
        Store()(night);
}

void SetNightModeStore(std::function<void(bool night)> store) {
    Store() = std::move(store);
}

}  // namespace marvenna
