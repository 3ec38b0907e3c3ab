#include "platform/Registry.h"

#include <QSaveFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvenna::platform {

namespace {

std::string& chosenSettingsFile() {
    static std::string path;
    return path;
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
    std::string base = (xdg != nullptr && xdg[0] == '/') ? std::string(xdg)
                                                          : homeDirectory() + "/.config";
    return base + "/marvenna/settings.ini";
}

QString toQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string toU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

// The key path becomes one INI section. QSettings takes '\' and '/' as group separators and
// would nest the path (section [SOFTWARE], keys "Apps\ZEQ-HSI\..."), so each separator is
// written as '.': [SOFTWARE.Apps.ZEQ-HSI]. The program's key paths hold no '.'.
QString sectionFor(const std::u16string& keyPath) {
    QString section = toQString(keyPath);
    section.replace(QLatin1Char('\\'), QLatin1Char('.'));
    section.replace(QLatin1Char('/'), QLatin1Char('.'));
    return section;
}

// True when the settings file could be replaced: the folder takes a new file (the temporary
// of an atomic write) and an existing file is a regular, writable file.
bool canReplace(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return false;
        }
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
    } else if (errno != ENOENT) {
        return false;
    }
    std::string probe = (file.parent_path() / ".settings-probe-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Writes `file` afresh with no values at all, atomically.
bool writeEmptyFile(const std::string& file) {
    QSaveFile save(QString::fromStdString(file));
    save.setDirectWriteFallback(false);
    return save.open(QIODevice::WriteOnly) && save.commit();
}

}  // namespace

struct RegistryKey::Impl {
    std::string file;
    QString section;
    // The file could not be parsed when the key was opened: every value reads as absent and
    // the first write starts the file afresh.
    bool corrupt = false;

    QString valueKey(const std::u16string& valueName) const {
        return section + QLatin1Char('/') + toQString(valueName);
    }

    // A QSettings object per operation: its status is sticky (one failed sync would make
    // every later write of the same object look failed), a fresh one reports this write
    // alone. QSettings keeps the parsed file cached between objects and reads it again
    // when it changed on disk.
    std::unique_ptr<QSettings> settings() const {
        auto s = std::make_unique<QSettings>(QString::fromStdString(file), QSettings::IniFormat);
        s->setAtomicSyncRequired(true);
        return s;
    }

    std::optional<QString> readText(const std::u16string& valueName) const {
        if (corrupt) {
            return std::nullopt;
        }
        const auto s = settings();
        if (s->status() != QSettings::NoError) {
            return std::nullopt;
        }
        const QVariant value = s->value(valueKey(valueName));
        if (!value.isValid()) {
            return std::nullopt;
        }
        // An unquoted comma typed into the file by hand makes QSettings read a list.
        if (value.typeId() == QMetaType::QStringList) {
            return value.toStringList().join(QStringLiteral(", "));
        }
        if (!value.canConvert<QString>()) {
            return std::nullopt;
        }
        return value.toString();
    }

    bool write(const std::u16string& valueName, const QVariant& value) {
        if (corrupt && !startAfresh()) {
            return false;
        }
        switch (writeOnce(valueName, value)) {
        case QSettings::NoError:
            return true;
        case QSettings::FormatError:
            // QSettings reads the file again while it syncs. A parse error then hides
            // whether the write itself went through (its status keeps the first error), so
            // the unreadable file is replaced and the value written once more.
            return startAfresh() && writeOnce(valueName, value) == QSettings::NoError;
        default:
            return false;
        }
    }

    QSettings::Status writeOnce(const std::u16string& valueName, const QVariant& value) const {
        const auto s = settings();
        if (s->status() != QSettings::NoError) {
            return s->status();
        }
        const QString key = valueKey(valueName);
        const QVariant before = s->value(key);
        s->setValue(key, value);
        s->sync();
        if (s->status() != QSettings::NoError) {
            // The cache QSettings shares between objects keeps an unwritten change and
            // would write it with the next successful sync; put the value back so that a
            // failed write leaves no trace.
            if (before.isValid()) s->setValue(key, before);
            else s->remove(key);
        }
        return s->status();
    }

    bool startAfresh() {
        if (!writeEmptyFile(file)) {
            return false;
        }
        corrupt = false;
        return true;
    }
};

RegistryKey::RegistryKey() : impl_(nullptr) {}

RegistryKey::~RegistryKey() { close(); }

bool RegistryKey::open(const std::u16string& keyPath, const std::u16string& keyClass) {
    (void)keyClass;  // the INI file has no class texts
    close();
    const std::filesystem::path file = settingsFile();
    std::error_code error;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            return false;
        }
    }
    if (!canReplace(file)) {
        return false;
    }
    if (!std::filesystem::exists(file, error) && !writeEmptyFile(file.string())) {
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->file = file.string();
    impl->section = sectionFor(keyPath);
    impl->corrupt = impl->settings()->status() == QSettings::FormatError;
    impl_ = impl.release();
    return true;
}

bool RegistryKey::isOpen() const { return impl_ != nullptr; }

std::optional<uint32_t> RegistryKey::readNumber(const std::u16string& valueName) const {
    if (impl_ == nullptr) {
        return std::nullopt;
    }
    const std::optional<QString> text = impl_->readText(valueName);
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong number = text->trimmed().toULongLong(&ok, 10);
    if (!ok || number > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(number);
}

std::optional<std::u16string> RegistryKey::readString(const std::u16string& valueName) const {
    if (impl_ == nullptr) {
        return std::nullopt;
    }
    const std::optional<QString> text = impl_->readText(valueName);
    if (!text) {
        return std::nullopt;
    }
    return toU16(*text);
}

bool RegistryKey::writeNumber(const std::u16string& valueName, uint32_t value) {
    return impl_ != nullptr && impl_->write(valueName, QVariant::fromValue<quint32>(value));
}

bool RegistryKey::writeString(const std::u16string& valueName, const std::u16string& value) {
    return impl_ != nullptr && impl_->write(valueName, QVariant(toQString(value)));
}

void RegistryKey::close() {
    // Every write has been synced already; nothing is pending here.
    delete impl_;
    impl_ = nullptr;
}

void RegistryKey::setSettingsFile(const std::string& path) { chosenSettingsFile() = path; }

std::string RegistryKey::settingsFile() {
    const std::string& chosen = chosenSettingsFile();
    // An empty path means the default, worked out from the environment at each call.
    return chosen.empty() ? defaultSettingsFile() : chosen;
}

}  // namespace marvenna::platform
