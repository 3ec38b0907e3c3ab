#pragma once
// The program's texts (UTF-16 in std::u16string) as Qt strings and back, for the Qt layer
// only: the same code units both ways, nothing converted or dropped.

#include <QString>
#include <string>
#include <string_view>

namespace marvenna::platform {

inline QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

// UTF-8 bytes as the program's text; an invalid sequence becomes U+FFFD.
inline std::u16string U16FromUtf8(std::string_view utf8) {
    return ToU16(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace marvenna::platform
