#pragma once
// Saving a screen's values into the settings, the same way for every screen: every value is
// written even after one failed, the key is closed, and one box, "can't set preferences! "
// (caption "Error"), says so when the key could not be opened or a value did not reach the
// file (a read-only or full file, for one). The values still hold for this run. Qt-free; the
// box goes through the installed prompts. User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/io/Registry.h"

namespace marvenna::platform {

class SettingsSave {
  public:
    // Opens the program's settings key.
    SettingsSave();
    SettingsSave(const SettingsSave&) = delete;
    SettingsSave& operator=(const SettingsSave&) = delete;

    // Write one value; nothing when the key did not open.
    SettingsSave& number(const std::u16string& name, uint32_t value);
    SettingsSave& text(const std::u16string& name, const std::u16string& value);

    // Closes the key. True when it opened and every value was stored; otherwise the box, and
    // false. Once only: later calls return the same answer without a box.
    bool finish();

  private:
    RegistryKey key_;
    bool opened_ = false;
    bool written_ = true;
    bool finished_ = false;
};

// The box of a failed save, for a save that cannot go through SettingsSave.
void ReportSettingsNotSaved();

}  // namespace marvenna::platform
