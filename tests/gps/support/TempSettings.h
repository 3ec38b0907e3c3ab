#pragma once
// A settings file of one test in a folder of its own, made current for the test and removed
// with its folder at the end (the earlier settings file made current again).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/io/Registry.h"
#include "tests/support/TempDir.h"

namespace marvenna::testing {

class TempSettings {
  public:
    TempSettings() : previous_(platform::RegistryKey::settingsFile()) {
        platform::RegistryKey::setSettingsFile(file());
    }
    ~TempSettings() { platform::RegistryKey::setSettingsFile(previous_); }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    bool ok() const { return !folder_.path().empty(); }
    std::string file() const { return folder_.file("settings.ini"); }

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
        if (!key.open())
            return std::nullopt;
        return key.readNumber(name);
    }

  private:
    std::string previous_;
    test::TempDir folder_;
};

}  // namespace marvenna::testing
