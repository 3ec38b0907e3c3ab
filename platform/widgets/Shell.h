#pragma once
// The handheld shell as the screens see it (no Qt): task bar, start icon, input-panel
// button, busy cursor; and the two set-ups the application makes before it builds its
// QApplication: the zoom and the fonts.

#include <string>
#include <string_view>

namespace marvenna::platform {

void ShowTaskBar(bool shown);
void ShowStartIcon(bool shown);
void ShowInputPanelButton(bool shown);
bool IsTaskBarShown();
bool IsStartIconShown();
bool IsInputPanelButtonShown();

// A short confirmation in the task bar (for example "Saved route.wpt") for a few seconds,
// on the timers service; the task bar shows meanwhile, also over a full-screen screen.
void ShowNotice(std::u16string_view text);
// The notice of a file just written: "Saved " and the file's name (a name in the
// WideFileName() form; bytes that are no UTF-8 show as U+FFFD).
void ShowSavedNotice(std::u16string_view fileName);

// The busy (wait) cursor over the whole program. On and off do not nest: off after any
// number of on calls removes it; off without on does nothing.
void SetBusyCursor(bool busy);
bool IsBusyCursor();

// The display's frame pacing on or off (DeviceWindow::setFramePacing): while on, the display
// is repainted at most 25 times a second, repaints asked for sooner merged into one.
void PaceFrames(bool on);
// Shows the night scheme (or the day one) on every window at once: the colours of
// NightPalette.h, the application's palette for Qt's own widgets (menus, lists, scroll
// bars), the display's bars; every screen is told (Dialog::onSchemeChanged) and repainted,
// shown or not. The same scheme again changes nothing. Without a QApplication only the
// colours change. Stores nothing: the "NightMode" setting is the display setup's.
void ShowNight(bool night);

// The largest whole zoom at which the 240 x 320 display fits an area of the given size
// [px], from 1 (also when not even zoom 1 fits) to 8.
int FittingZoom(int availableWidth, int availableHeight);

// Call before the QApplication exists. `requested` > 0 is the zoom of --zoom; 0 chooses the
// FittingZoom() of the primary screen's available area (without the panels and docks of
// the desktop), asked of the windowing system through a short-lived application object;
// 1 when there is no screen to ask. Sets the whole-number Qt scale factor and returns the
// zoom chosen.
int ApplyZoom(int requested);

// Call before the QApplication exists: loads our fontconfig alias file ("Comic Sans MS",
// "Arial", "Tahoma", "System" to free metric-compatible faces) on top of the system's
// configuration and makes it current. Looks beside the installed program, then in the
// source tree. Returns false (and keeps the system's fonts) when no file could be loaded.
bool LoadProgramFonts();
// The alias file that LoadProgramFonts() used; empty before or when none was found.
std::string ProgramFontsFile();

}  // namespace marvenna::platform
