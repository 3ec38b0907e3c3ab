/*
 * Opens a key as one group of an INI file, answers reads from a copy in memory and puts each
 * changed value on disk. open() finds the path, creates a missing file and loads it into an Impl;
 * a write loads the file afresh, sets one value, replaces the file and only then adopts the new
 * document. Names and strings pass between UTF-16 and file bytes through the two conversion
 * functions. The chosen path and a single verdict are statics shared by the keys without a lock,
 * so calls belong on one thread. An open key keeps its path, so setSettingsFile() comes before
 * open().
 */
#include "platform/io/Registry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Windows1252.h"
#include "platform/io/Files.h"
#include "platform/io/IniDocument.h"
#include "platform/io/ReplaceFile.h"

namespace marvenna::platform {

namespace {

// Empty until setSettingsFile() is called, and settingsFile() then falls back to the default path.
std::string& chosenSettingsFile() {
    static std::string path;
    return path;
}

// What the run found out about the settings file: once it could not be understood, it is
// never written in this run.
struct FileVerdict {
    std::string file;
    bool notUnderstood = false;
    bool noticeTaken = false;
};

FileVerdict& verdictStore() {
    static FileVerdict verdict;
    return verdict;
}

// Only one verdict is held: asking about another path discards the former one, and references
// returned earlier then show the new file's verdict.
FileVerdict& verdictFor(const std::string& file) {
    FileVerdict& verdict = verdictStore();
    if (verdict.file != file)
        verdict = FileVerdict{file};
    return verdict;
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return ".";
}

std::string defaultSettingsFile() {
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME "/cfg" the result is "/cfg/marvenna/settings.ini"; with no usable
    // variable and no home folder it is "./.config/marvenna/settings.ini".
    std::string base =
        (xdg != nullptr && xdg[0] == '/') ? std::string(xdg) : homeDirectory() + "/.config";
    return base + "/marvenna/settings.ini";
}

// The key path becomes one group: each '\' (and '/') written as '.', [SOFTWARE.Apps.ZEQ-HSI].
std::string groupFor(const std::u16string& keyPath) {
    // The separators merge, so "A\B", "A/B" and "A.B" name the same group.
    std::u16string path = keyPath;
    for (char16_t& c : path)
        if (c == u'\\' || c == u'/')
            c = u'.';
    std::string group;
    if (!SettingsBytesFromText(path, group))
        return {};
    return group;
}

// Callers act on the difference: Missing leads to creating the file, TooLarge marks it as not
// understood for the run, and Failed ends only the present call, so a later one may succeed.
enum class ReadOutcome { Read, Missing, Failed, TooLarge };

// Reads the whole of `path` when it is a regular file, without waiting on a FIFO or a
// device and without reading more than MaxSettingsFileSize + 1 bytes.
ReadOutcome readSettingsFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // No lock: the settings are replaced whole, never written in place.
    File file;
    if (!file.open(path, FileMode::Read, FileSharing::Unlocked))
        return file.error() == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    char chunk[16 * 1024];
    for (;;) {
        const int64_t got = file.read(chunk, sizeof chunk);
        if (got < 0)
            return ReadOutcome::Failed;
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
        // Checked after each chunk, so the buffer passes the limit by at most one chunk before it
        // is dropped. A file of exactly 1048576 bytes is still accepted.
        if (bytes.size() > MaxSettingsFileSize) {
            bytes.clear();
            return ReadOutcome::TooLarge;
        }
    }
    return ReadOutcome::Read;
}

// Creates a missing settings file, empty, with its folders.
bool createEmptyFile(const std::string& path) {
    const std::filesystem::path file = path;
    std::error_code error;
    if (file.has_parent_path()) {
        // The error code decides, not the result, which is also false when the folders already
        // exist.
        std::filesystem::create_directories(file.parent_path(), error);
        if (error)
            return false;
    }
    // O_EXCL keeps an existing file from being opened here, whatever another process does in
    // between. It does not follow a symbolic link either: one that names nothing gives EEXIST, and
    // the caller's second read then finds the file missing and fails.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST;  // made meanwhile: read it
    return ::close(fd) == 0;
}

// The file a write replaces: the target of a symbolic link, the path itself otherwise.
std::string replacedPath(const std::string& path) {
    char resolved[PATH_MAX];
    // Links among the folders are resolved as well, and a relative path becomes absolute. When the
    // file is missing this fails and the path stays as given.
    if (realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

// The length of a valid UTF-8 sequence at `at` (shortest form, no surrogates, at most
// U+10FFFF) and its code point; 0 when the bytes there are no such sequence.
size_t decodeUtf8(std::string_view bytes, size_t at, uint32_t& c) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char b0 = byte(at);
    size_t length = 0;
    uint32_t min = 0;
    // C0 and C1 could only begin an overlong form and F5 upwards would pass U+10FFFF, so neither
    // is taken as a lead byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, c = b0 & 0x1Fu, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, c = b0 & 0x0Fu, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, c = b0 & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (byte(at + i) & 0x3Fu);
    }
    // Rejects what the lead byte alone lets through: E0 80 80 gives 0, below 0x800; ED A0 80 gives
    // the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// `name` is `prefix` and then the six letters or digits mkostemp puts for its "XXXXXX".
bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
        return false;
    for (const char c : name.substr(prefix.size())) {
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alphanumeric)
            return false;
    }
    return true;
}

}  // namespace

int RemoveStaleSettingsTemporaries() {
    const std::string target = replacedPath(RegistryKey::settingsFile());
    const size_t slash = target.rfind('/');
    // The slash stays on the folder, so that "/settings.ini" gives "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty())
        return 0;
    // The two names the atomic replace (platform/io/ReplaceFile) has given its temporaries:
    // the file's own name between dots, and a short name of the program's own.
    const std::string ownPrefix = "." + name + ".";
    constexpr std::string_view shortPrefix = ReplaceTemporaryPrefix;

    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    // From here a successful fdopendir owns the descriptor: closedir closes it, and only the
    // failure path closes it directly. It stays usable for fstatat and unlinkat until then.
    DIR* entries = ::fdopendir(dir);
    if (entries == nullptr) {
        ::close(dir);
        return 0;
    }
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view entryName = entry->d_name;
        if (!isTemporaryName(entryName, ownPrefix) && !isTemporaryName(entryName, shortPrefix))
            continue;
        struct stat info {};
        // Looks at the entry itself, so a symbolic link with a matching name fails the
        // regular-file test below instead of being judged by its target.
        if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool ours = S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
        // A modification time in the future never counts as stale. At the limit of 600 seconds, a
        // file 600 seconds old stays and one of 601 goes.
        const bool stale = info.st_mtime <= now && now - info.st_mtime > StaleTemporarySeconds;
        if (ours && stale && ::unlinkat(dir, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(entries);
    return removed;
}

std::u16string SettingsTextFromBytes(std::string_view bytes) {
    std::u16string text;
    // Enough for the whole text: one byte gives at most one code unit, and four bytes of a valid
    // sequence give two.
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        if (b < 0x80) {
            text += static_cast<char16_t>(b);
            ++at;
            continue;
        }
        uint32_t c = 0;
        const size_t length = decodeUtf8(bytes, at, c);
        if (length == 0) {
            // Here b is at least 0x80, so the unit lies in U+DC80 to U+DCFF: byte E9 becomes
            // U+DCE9. Valid sequences never yield a lone surrogate, so the two cannot be confused.
            // Only one byte is skipped, so a valid sequence right after it is still decoded.
            text += static_cast<char16_t>(0xDC00 + b);  // a byte that is no UTF-8
            ++at;
        } else if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower
            // ten, 0x200, give DE00.
            text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            at += length;
        } else {
            text += static_cast<char16_t>(c);
            at += length;
        }
    }
    return text;
}

bool SettingsBytesFromText(std::u16string_view text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The increment consumes the low half with the high one; otherwise the next round
            // would take a low half in U+DC80 to U+DCFF for a raw byte.
            AppendUtf8(bytes, 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            bytes += static_cast<char>(c - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // An unpaired high surrogate, or one of U+DC00 to U+DC7F, whose bytes would be ASCII
            // and are never read that way. `bytes` keeps what was converted so far, so callers
            // must not use it after false.
            return false;
        } else {
            AppendUtf8(bytes, c);
        }
    }
    return true;
}

struct RegistryKey::Impl {
    std::string file;
    std::string group;
    // Reads are answered from here without touching the disk, so a hand edit becomes visible only
    // after the next successful write or open.
    IniDocument document;  // as read at open, then as last written
    // The key's own copy of the verdict: it goes on refusing writes even after setSettingsFile()
    // has reset the shared one.
    bool notUnderstood = false;

    bool write(std::string_view name, std::string_view value) {
        // The shared verdict is asked too, because another key may have met the unreadable file
        // after this one was opened.
        if (notUnderstood || verdictFor(file).notUnderstood)
            return false;
        const std::string target = replacedPath(file);
        std::string bytes;
        switch (readSettingsFile(target, bytes)) {
            case ReadOutcome::Read:
                break;
            case ReadOutcome::Missing:
                // Removed while the key was open: created again, then written.
                if (!createEmptyFile(target) ||
                    readSettingsFile(target, bytes) != ReadOutcome::Read)
                    return false;
                break;
            case ReadOutcome::TooLarge:
                verdictFor(file).notUnderstood = notUnderstood = true;
                return false;
            case ReadOutcome::Failed:
                return false;
        }
        IniDocument now(std::move(bytes));
        if (!now.makesSense()) {
            verdictFor(file).notUnderstood = notUnderstood = true;
            return false;
        }
        // A copy taken before set() changes the document, to tell below whether a replacement is
        // needed at all.
        const std::string before = now.bytes();
        if (!now.set(group, name, value))
            return false;
        if (now.bytes() != before && ReplaceFileAtomically(target, now.bytes()) != 0)
            return false;
        // Adopted only once the file holds the same bytes, so a failed write leaves the former
        // values readable. Hand edits found by the fresh read come in with it.
        document = std::move(now);
        return true;
    }
};

RegistryKey::RegistryKey() : impl_(nullptr) {}

RegistryKey::~RegistryKey() {
    close();
}

bool RegistryKey::open(const std::u16string& keyPath, const std::u16string& keyClass) {
    (void)keyClass;  // the INI file has no class texts
    // Closing first means that a failed open leaves the key closed, not still on its former group.
    close();
    const std::string group = groupFor(keyPath);
    // Tested before the file is looked at, so a key path that cannot be a group creates no file.
    if (!IniDocument::CanWriteGroup(group))
        return false;
    const std::string file = settingsFile();
    std::string bytes;
    ReadOutcome outcome = readSettingsFile(file, bytes);
    if (outcome == ReadOutcome::Missing) {
        if (!createEmptyFile(file))
            return false;
        outcome = readSettingsFile(file, bytes);
    }
    if (outcome != ReadOutcome::Read && outcome != ReadOutcome::TooLarge)
        return false;

    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->group = group;
    FileVerdict& verdict = verdictFor(file);
    if (outcome == ReadOutcome::TooLarge)
        verdict.notUnderstood = true;
    // An earlier verdict stands even if the file has been mended since; its new contents are not
    // examined.
    if (!verdict.notUnderstood) {
        impl->document = IniDocument(std::move(bytes));
        if (!impl->document.makesSense())
            verdict.notUnderstood = true;
    }
    if (verdict.notUnderstood) {
        impl->document = IniDocument();
        impl->notUnderstood = true;
    }
    impl_ = impl.release();
    return true;
}

bool RegistryKey::isOpen() const {
    return impl_ != nullptr;
}

bool RegistryKey::fileNotUnderstood() const {
    return impl_ != nullptr && impl_->notUnderstood;
}

bool RegistryKey::takeUnreadableNotice() {
    if (impl_ == nullptr || !impl_->notUnderstood)
        return false;
    // The flag belongs to the file's verdict and not to the key, so a second key on the same file
    // gets false.
    FileVerdict& verdict = verdictFor(impl_->file);
    if (verdict.noticeTaken)
        return false;
    verdict.noticeTaken = true;
    return true;
}

std::optional<uint32_t> RegistryKey::readNumber(const std::u16string& valueName) const {
    if (impl_ == nullptr)
        return std::nullopt;
    std::string name;
    if (!SettingsBytesFromText(valueName, name))
        return std::nullopt;
    const std::optional<std::string_view> text = impl_->document.value(impl_->group, name);
    // Ten digits are enough for 4294967295, and even 9999999999 fits the 64-bit sum, so the loop
    // cannot overflow. Leading zeros count towards the ten.
    if (!text || text->empty() || text->size() > 10)
        return std::nullopt;
    uint64_t number = 0;
    for (char c : *text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(number);
}

std::optional<std::u16string> RegistryKey::readString(const std::u16string& valueName) const {
    if (impl_ == nullptr)
        return std::nullopt;
    std::string name;
    if (!SettingsBytesFromText(valueName, name))
        return std::nullopt;
    const std::optional<std::string_view> text = impl_->document.value(impl_->group, name);
    // Only an absent value gives nothing; one that is present but empty comes back as an empty
    // string, where readNumber() would return nothing.
    if (!text)
        return std::nullopt;
    return SettingsTextFromBytes(*text);
}

bool RegistryKey::writeNumber(const std::u16string& valueName, uint32_t value) {
    std::string name;
    return impl_ != nullptr && SettingsBytesFromText(valueName, name) &&
           impl_->write(name, std::to_string(value));
}

bool RegistryKey::writeString(const std::u16string& valueName, const std::u16string& value) {
    std::string name;
    std::string bytes;
    // Name and value are both converted before write() runs, so text with an unpaired U+D800 fails
    // without the file being read.
    return impl_ != nullptr && SettingsBytesFromText(valueName, name) &&
           SettingsBytesFromText(value, bytes) && impl_->write(name, bytes);
}

void RegistryKey::close() {
    // Every write has replaced the file already; nothing is pending here.
    delete impl_;
    // Lets close() run again, from open() or the destructor, without deleting the same Impl twice.
    impl_ = nullptr;
}

void RegistryKey::setSettingsFile(const std::string& path) {
    chosenSettingsFile() = path;
    // Comes after the assignment because settingsFile() reads the chosen path. The verdict is
    // renewed even for an unchanged path, so the file is judged afresh and its notice can be given
    // once more.
    verdictStore() = FileVerdict{settingsFile()};
}

std::string RegistryKey::settingsFile() {
    const std::string& chosen = chosenSettingsFile();
    return chosen.empty() ? defaultSettingsFile() : chosen;
}

}  // namespace marvenna::platform
