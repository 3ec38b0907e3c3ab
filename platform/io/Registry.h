#pragma once
// The settings store: one INI file ($XDG_CONFIG_HOME/marvenna/settings.ini, or the file of
// --settings) that users may edit by hand, the key path as its group. Open-or-create the
// key, read and write 32-bit numbers and strings by value name, close.
//
// The file is read and written by IniDocument (its header has the line rules): every line it
// understands gives its value, every other line is kept, and a write changes the bytes of
// that one value and nothing else. Each write reads the file again (so that a hand edit made
// meanwhile is kept), changes its value and replaces the file atomically (a temporary in the
// same folder, flushed, renamed over it), keeping the file's permission bits; a settings file
// that is a symbolic link has its target replaced. A write that changes no byte does not
// replace the file (and succeeds, read-only file or not).
//
// - open() succeeds when the file can be read (whatever its mode: a file the program may
//   read but not write gives its values), or when it is missing and can be created empty. It
//   fails when it exists and cannot be read, is no regular file (a folder, a FIFO, a
//   device; none is waited on), or is missing and cannot be created.
// - A write fails (false) when the file cannot be replaced: read-only, a folder that takes no
//   new file, a full disk, or a value that cannot be written as a line (a line break, a
//   control byte, a blank at either end). The file and every value stay as they were.
// - A file that cannot be understood at all (IniDocument::makesSense: UTF-16, binary data),
//   or larger than MaxSettingsFileSize, is never replaced: for the rest of the run (until
//   setSettingsFile is called again) a key on it opens with no values and refuses every
//   write; takeUnreadableNotice() tells the one caller that should say so.
//
// Values: numbers are decimal text of 32-bit unsigned values; strings are UTF-8. Bytes that
// are not valid UTF-8 read as the code units U+DC80 + byte (lone low surrogates) and are
// written back as the same bytes, so a Latin-1 value survives a read and a write unchanged
// (ToUtf8 of core/Windows1252.h gives those bytes back too).
// User-interface thread only. Needs no QCoreApplication.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvenna::platform {

// The program's settings key, and the class text it is created with (kept for fidelity).
inline constexpr const char16_t* RegistryKeyPath = u"SOFTWARE\\Apps\\ZEQ-HSI";
inline constexpr const char16_t* RegistryKeyClass = u"MyClass";

// [bytes] A larger settings file is none of ours: it is neither read nor replaced.
inline constexpr size_t MaxSettingsFileSize = 1024 * 1024;

class IniDocument;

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

    // True when the open key's file could not be understood (see above): no values, no
    // writes for the run.
    bool fileNotUnderstood() const;
    // True once per run and file: the first time it is asked of an open key whose file could
    // not be understood. The loader that gets true says so; the others stay silent.
    bool takeUnreadableNotice();

    // The settings file every key lives in; set once from --settings or by tests.
    static void setSettingsFile(const std::string& path);
    static std::string settingsFile();

  private:
    struct Impl;
    Impl* impl_;
};

// A temporary left beside the settings file by a save that was cut off (killed, power lost)
// before its rename is removed by RemoveStaleSettingsTemporaries once it is this old [s].
inline constexpr int64_t StaleTemporarySeconds = 10 * 60;

// Removes the stale temporaries of the settings file's replacement, at start-up: in the folder
// of the file a save replaces (a symbolic link's target), every entry that is certainly one of
// ours and certainly left over: named as the atomic replace names its temporaries
// (".settings.ini.XXXXXX" for settings.ini, or ".marvenna-XXXXXX", six letters or digits), a
// regular file with one link, owned by this user, and last modified more than
// StaleTemporarySeconds ago (a save of another running copy takes milliseconds). Nothing else
// is touched, and nothing is said: returns how many were removed.
int RemoveStaleSettingsTemporaries();

// The settings' strings and the file's bytes (see above).
std::u16string SettingsTextFromBytes(std::string_view bytes);
// False when `text` holds a lone surrogate that stands for no byte.
bool SettingsBytesFromText(std::u16string_view text, std::string& bytes);

}  // namespace marvenna::platform
