/*
 * Writes a screen's values to the settings key through chained calls and gathers their success in
 * one flag. The box comes from finish() alone, so a chain has to end with it.
 */
#include "platform/widgets/SettingsSave.h"

#include "platform/widgets/Services.h"

namespace marvenna::platform {

SettingsSave::SettingsSave() : opened_(key_.open()) {}

SettingsSave& SettingsSave::number(const std::u16string& name, uint32_t value) {
    // The write stands left of &&, so it is made even when an earlier one failed.
    if (opened_ && !finished_)
        written_ = key_.writeNumber(name, value) && written_;
    return *this;
}

SettingsSave& SettingsSave::text(const std::u16string& name, const std::u16string& value) {
    if (opened_ && !finished_)
        written_ = key_.writeString(name, value) && written_;
    return *this;
}

bool SettingsSave::finish() {
    const bool saved = opened_ && written_;
    if (finished_)
        return saved;
    finished_ = true;
    // Closed before the box, so the key is not held open while the box waits.
    key_.close();
    if (!saved)
        ReportSettingsNotSaved();
    return saved;
}

void ReportSettingsNotSaved() {
    Services::prompts().messageBox(u"can't set preferences! ", u"Error", BoxStyle::OkForeground);
}

}  // namespace marvenna::platform
