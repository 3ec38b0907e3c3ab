#pragma once
// Input for screen tests, through real Qt events on the offscreen display: taps land on
// whatever widget lies at that point, as a user's would.

#include <QColor>
#include <string>

#include "platform/widgets/Dialog.h"
#include "platform/widgets/Services.h"
#include "tests/support/ProcessState.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/VirtualClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marvenna::testing {

// Taps the centre of control `id`; false when it is missing or not visible.
bool Press(platform::Dialog& screen, int id);
// A tap (press and release) at client position (x, y) of the screen.
void Tap(platform::Dialog& screen, int x, int y);
void PressAt(platform::Dialog& screen, int x, int y);
void MoveTo(platform::Dialog& screen, int x, int y);
void ReleaseAt(platform::Dialog& screen, int x, int y);
// Types `text` into whatever has the focus inside the screen (the screen itself when
// nothing inside has it).
void Type(platform::Dialog& screen, const std::u16string& text);
// The OK key (Return).
void PressOk(platform::Dialog& screen);
// Chooses the menu item / taps the tool bar button of `command` on the screen's command
// bar; false when there is none.
bool ChooseMenuItem(platform::Dialog& screen, int command);
bool PressToolButton(platform::Dialog& screen, int command);
// What the display's task bar reads now (a notice, or the active screen's title).
std::u16string TaskBarText();
// Whether the display's task bar is shown now.
bool TaskBarVisible();
// A pixel of control `id` (or of the screen with id BackgroundId) as painted now.
QColor PixelOf(const platform::Dialog& screen, int id, int x, int y);

// The fixture of screen tests: every process-wide object reset, the virtual clock and the
// scripted prompts installed.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Services::install(clock, prompts); }
    void TearDown() override { platform::Services::uninstall(); }

    VirtualClock clock;
    ScriptedPrompts prompts;
    ProcessStateGuard processState;  // after the prompts: GPS input may still hold them
};

}  // namespace marvenna::testing
