#pragma once
// A settings file of one test in a folder of its own, made current for the test and removed
// with its folder at the end (the earlier settings file made current again).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Registry.h"

namespace marvenna::testing {

class TempSettings {
public:
    TempSettings() : previous_(platform::RegistryKey::settingsFile()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "marvenna-gps-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        platform::RegistryKey::setSettingsFile(file());
    }
    ~TempSettings() {
        platform::RegistryKey::setSettingsFile(previous_);
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    bool ok() const { return !folder_.empty(); }
    std::string file() const { return (folder_ / "settings.ini").string(); }

    // Values under the program's key, as the program stores them.
    static bool storeNumber(const std::u16string& name, uint32_t value) {
        platform::RegistryKey key;
        return key.open() && key.writeNumber(name, value);
    }
    static bool storeString(const std::u16string& name, const std::u16string& value) {
        platform::RegistryKey key;
        return key.open() && key.writeString(name, value);
    }
    static std::optional<uint32_t> number(const std::u16string& name) {
        platform::RegistryKey key;
        if (!key.open()) return std::nullopt;
        return key.readNumber(name);
    }

private:
    std::string previous_;
    std::filesystem::path folder_;
};

}  // namespace marvenna::testing
