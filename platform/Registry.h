#pragma once
// The settings store: one INI file ($XDG_CONFIG_HOME/marvenna/settings.ini, or the file of
// --settings), the key path as its group. Open-or-create the key, read and write 32-bit
// numbers and strings by value name, close; each close (and each write) replaces the file
// atomically. Open fails when the file cannot be created or written.
//
// The file: section [SOFTWARE.Apps.ZEQ-HSI] (each '\' of the key path written as '.'), one
// "Name=value" line per value; numbers as decimal text of 32-bit unsigned values, strings as
// UTF-8. A file that cannot be parsed reads as having no values, and the first write then
// starts it afresh; a value that is not a decimal 32-bit number reads as no number. A write
// that fails (false) leaves the file and every stored value as they were.
// User-interface thread only. Needs no QCoreApplication.

#include <cstdint>
#include <optional>
#include <string>

namespace marvenna::platform {

// The program's settings key, and the class text it is created with (kept for fidelity).
inline constexpr const char16_t* RegistryKeyPath = u"SOFTWARE\\Apps\\ZEQ-HSI";
inline constexpr const char16_t* RegistryKeyClass = u"MyClass";

class RegistryKey {
public:
    RegistryKey();
    ~RegistryKey();  // closes
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens or creates `keyPath` (local-machine root) in the settings file.
    bool open(const std::u16string& keyPath = RegistryKeyPath,
              const std::u16string& keyClass = RegistryKeyClass);
    bool isOpen() const;
    std::optional<uint32_t> readNumber(const std::u16string& valueName) const;
    std::optional<std::u16string> readString(const std::u16string& valueName) const;
    bool writeNumber(const std::u16string& valueName, uint32_t value);
    bool writeString(const std::u16string& valueName, const std::u16string& value);
    void close();

    // The settings file every key lives in; set once from --settings or by tests.
    static void setSettingsFile(const std::string& path);
    static std::string settingsFile();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace marvenna::platform
