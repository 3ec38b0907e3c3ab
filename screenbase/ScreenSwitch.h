#pragma once
// The screen switch: every screen of the program under its id, and the three ways one screen
// brings up another. A subsystem opens a screen by its id and never includes the screen's
// own header (or the composition root) for that.
//
// Start-up registers every screen it creates (RegisterScreen) and tear-down clears the
// switch (ClearScreens). An id whose screen is not registered has no dialog; opening or
// swapping to it does nothing. User-interface thread only.

#include <cstddef>

namespace marvenna {

namespace platform {
class Dialog;
}

enum class ScreenId : size_t {
    MainMenu,
    Navigate,
    GoTo,
    Obs,
    GlideSlope,
    Track,
    Route,
    Map,
    Hsi,
    Trace,
    Setup,
    Simulate,
    TraceSetup,
    PortSetup,
    DisplaySetup,
    RouteEditor,
};
inline constexpr size_t ScreenCount = 16;

// The dialog registered for `id`, or nullptr.
platform::Dialog* ScreenOf(ScreenId id);

// Makes `screen` the dialog of `id` (nullptr unregisters it).
void RegisterScreen(ScreenId id, platform::Dialog* screen);

// Registers `screen` under `id` and stores it in its typed slot of `screens`
// (screenbase/Screens.h), for the few callers that reach a screen's own operations.
template <class Screen>
Screen* RegisterScreen(ScreenId id, Screen*& slot, Screen* screen) {
    slot = screen;
    RegisterScreen(id, static_cast<platform::Dialog*>(screen));
    return screen;
}

// Unregisters every screen and empties the typed record `screens`.
void ClearScreens();

// Opening with the back stack (a button that opens another screen): push `holder` (a lost
// push on a full stack changes nothing else), then show the target. The holder stays shown.
// False, doing nothing, when `target` has no dialog.
bool OpenScreen(platform::Dialog& holder, ScreenId target);

// Swapping without the back stack (the HSI's OK key to the map and back): hide `holder`,
// show the target and give it the focus. The back stack is left as it is, so the target's
// back action returns to whatever opened the holder. False, doing nothing, when `target`
// has no dialog.
bool SwapScreen(platform::Dialog& holder, ScreenId target);

}  // namespace marvenna
