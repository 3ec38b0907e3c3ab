#pragma once
// Saving settings values from a screen: one open key, the screen's writes, one report.

#include <functional>

#include "platform/io/Registry.h"

namespace marvenna::platform {

// Opens the settings key, lets `write` write its values (true when every write it made
// succeeded) and closes the key. When the key cannot be opened (`write` is not called) or a
// write failed, says "can't set preferences! " in an error box; what was not stored still
// holds for this run. Returns whether everything was stored.
bool SaveSettings(const std::function<bool(RegistryKey&)>& write);

}  // namespace marvenna::platform
