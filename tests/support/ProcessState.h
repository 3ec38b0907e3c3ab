#pragma once
// The guard every fixture holds: it resets each process-wide object of the program when the
// fixture is made and again when it goes, so that no test sees what another left behind.
//
// What it resets: navState; the screen switch and the screen record; the back stack; the
// lifecycle observer; the palette (released); the update fan-out's hooks; the serial link
// and sentence assembler of GPS input (destroyed); the settings file (back to the default);
// the port overrides of "COM0:" .. "COM8:"; the night mode (day, no store); the task bar, start
// icon and input panel button of the display window (shown again, when a window exists) and its
// notice (taken away).
//
// Declare it before the screens a fixture owns (a base class's member is), so that the
// screens are gone when it resets.

namespace marvenna::testing {

void ResetProcessState();

class ProcessStateGuard {
  public:
    ProcessStateGuard() { ResetProcessState(); }
    ~ProcessStateGuard() { ResetProcessState(); }
    ProcessStateGuard(const ProcessStateGuard&) = delete;
    ProcessStateGuard& operator=(const ProcessStateGuard&) = delete;
};

}  // namespace marvenna::testing
