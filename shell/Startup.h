#pragma once
// The application's start-up routine: the whole life of the program. Computes DegToRad,
// creates the palette and every screen (hidden), lets the screens load their settings, runs
// the main menu modally, then releases the palette and destroys the screens in their fixed
// order. Needs the platform services and the display window to exist.

#include <string>

namespace marvenna {

// Returns false: no message loop is to follow; the process ends.
bool RunProgram();

// The steps of RunProgram before and after the main menu's modal run, for tests that drive
// the main menu themselves.
void StartUp();
void TearDown();

// For this run only (--demo): the map the map screen shows when the settings hold none.
void SetRunDefaultMap(const std::u16string& imagePath);

}  // namespace marvenna
