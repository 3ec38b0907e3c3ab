/*
 * Runs one batch of settings writes on a key of its own, closed before the error box opens rather
 * than held while it shows.
 */
#include "platform/SettingsSave.h"

#include "platform/Services.h"

namespace marvenna::platform {

bool SaveSettings(const std::function<bool(RegistryKey&)>& write) {
    RegistryKey key;
    const bool written = key.open() && write(key);
    key.close();
    if (!written)
        Services::prompts().messageBox(u"can't set preferences! ", u"Error",
                                       BoxStyle::OkForeground);
    return written;
}

}  // namespace marvenna::platform
