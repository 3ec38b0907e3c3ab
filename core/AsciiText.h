#pragma once
// Small steps on texts whose letters that matter are ASCII (file extensions, keywords and
// names of other tools' files), whatever the process locale says. No Qt.

#include <string>
#include <string_view>

namespace marvenna {

// `text` with A-Z as a-z; every other byte (UTF-8 sequences included) as it was.
inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace marvenna
