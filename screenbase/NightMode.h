#pragma once
// The night mode: one state for every screen, switched on the display setup panel ("Night")
// and by the HSI's scheme tap, kept in the settings value "NightMode" (1: night; missing or
// 0: day). Showing it is the platform's (platform::ShowNight); keeping it is the display
// setup's, which start-up hands in as the store. User-interface thread only.

#include <functional>

namespace marvenna {

inline constexpr const char16_t* NightModeValue = u"NightMode";

// Shows the night (or day) scheme on every screen at once and hands it to the store, which
// keeps it. Without a store (a screen on its own, in a test) it is only shown.
void SwitchNightMode(bool night);

// The store SwitchNightMode hands each switch to; empty: none.
void SetNightModeStore(std::function<void(bool night)> store);

}  // namespace marvenna
