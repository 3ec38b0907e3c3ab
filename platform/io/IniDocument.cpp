/*
 * Parses INI text into a list of lines and edits single values in place. parse() walks the bytes
 * once and records each line's kind, its group and name as views, and its value as byte offsets.
 * find() searches that list, value() cuts the found bytes out, and set() changes the bytes by the
 * recorded offsets. The views point into the byte string, so parse() has to run after each change
 * to it, and a line pointer or view obtained earlier is not to be used afterwards.
 */
#include "platform/io/IniDocument.h"

#include <utility>

#include "core/NumberReading.h"

namespace marvenna::platform {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Control bytes make a line unreadable; a tab is a blank.
bool IsControl(char c) {
    // Where char is signed, bytes above 0x7F are negative and would pass the test for less than
    // 0x20; the cast keeps UTF-8 text from counting as control bytes.
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && c != '\t') || b == 0x7F;
}

bool HasControl(std::string_view text) {
    for (char c : text)
        if (IsControl(c))
            return true;
    return false;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool HasOuterBlank(std::string_view text) {
    return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

// "COM1%3A" spells "COM1:"; false when `spelled` holds no complete %XX escape.
bool SpellsEscaped(std::string_view spelled, std::string_view name) {
    if (spelled.find('%') == std::string_view::npos)
        return false;
    size_t at = 0;
    for (size_t i = 0; i < spelled.size(); ++i) {
        char c = spelled[i];
        // An escape needs two more characters: in "A%3" the test at i = 1 is 3 < 3, so the '%' is
        // compared as itself. A complete "%3A" gives 3 * 16 + 10 = 58, the colon.
        if (c == '%' && i + 2 < spelled.size() && HexDigitValue(spelled[i + 1]) >= 0 &&
            HexDigitValue(spelled[i + 2]) >= 0) {
            c = static_cast<char>(HexDigitValue(spelled[i + 1]) * 16 +
                                  HexDigitValue(spelled[i + 2]));
            i += 2;
        }
        if (at >= name.size() || name[at] != c)
            return false;
        ++at;
    }
    return at == name.size();
}

bool NameMatches(std::string_view spelled, std::string_view name) {
    return spelled == name || SpellsEscaped(spelled, name);
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

}  // namespace

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {
    parse();
}

IniDocument& IniDocument::operator=(const IniDocument& other) {
    if (this != &other) {
        bytes_ = other.bytes_;
        parse();
    }
    return *this;
}

// The ending a last line without one gets: after a carriage return a line feed alone would
// join it into a CR LF and change what the line reads as, so it gets a whole CR LF.
std::string_view IniDocument::endingAfter(const Line& line, std::string_view ending) const {
    // For a last line "A=1\r", the carriage return is a control byte and the line is Unknown.
    // Adding "\n" would turn it into the value line A=1; adding "\r\n" leaves one carriage return
    // inside, so it stays Unknown.
    if (line.end > line.begin && bytes_[line.end - 1] == '\r')
        return "\r\n";
    return ending;
}

void IniDocument::parse() {
    lines_.clear();
    const std::string_view all = bytes_;
    // The UTF-32 mark needs its length given: as a plain literal it would end at its first NUL,
    // and the empty prefix would match every file. Little-endian UTF-32 also begins with FF FE, so
    // the first test covers it.
    const bool wideMark = all.starts_with("\xFF\xFE") || all.starts_with("\xFE\xFF") ||
                          all.starts_with(std::string_view("\0\0\xFE\xFF", 4));
    std::string_view group;
    bool knownGroup = true;
    bool anyUnderstood = false;
    bool anyUnknown = false;
    size_t at = 0;
    while (at < all.size()) {
        Line line;
        line.begin = at;
        const size_t lf = all.find('\n', at);
        if (lf == std::string_view::npos) {
            line.end = all.size();
        } else if (lf > at && all[lf - 1] == '\r') {
            line.end = lf - 1;
            line.endingSize = 2;
        } else {
            line.end = lf;
            line.endingSize = 1;
        }
        at = line.end + line.endingSize;

        size_t textBegin = line.begin;
        if (line.begin == 0 && all.starts_with(Utf8Mark))
            textBegin = Utf8Mark.size();
        if (textBegin > line.end)
            textBegin = line.end;
        const std::string_view text = all.substr(textBegin, line.end - textBegin);
        const std::string_view trimmed = Trimmed(text);

        // Tested before the other kinds, so that a control byte spoils even a comment. A damaged
        // header still has to become BadGroup, or the values below it would be counted to the
        // group before.
        if (HasControl(text)) {
            line.kind = trimmed.starts_with('[') ? LineKind::BadGroup : LineKind::Unknown;
        } else if (trimmed.empty()) {
            line.kind = LineKind::Blank;
        } else if (trimmed.front() == ';' || trimmed.front() == '#') {
            line.kind = LineKind::Comment;
        } else if (trimmed.front() == '[') {
            const size_t close = trimmed.find(']');
            // The first ']' must be the last character: "[A]x" and "[A]b]" are both bad headers,
            // as are "[]" and "[ ]".
            if (close == trimmed.size() - 1 && close > 1 &&
                !Trimmed(trimmed.substr(1, close - 1)).empty()) {
                line.kind = LineKind::Group;
                line.group = Trimmed(trimmed.substr(1, close - 1));
            } else {
                line.kind = LineKind::BadGroup;
            }
        } else if (const size_t eq = text.find('=');
                   eq != std::string_view::npos && !Trimmed(text.substr(0, eq)).empty()) {
            line.kind = LineKind::Value;
            line.name = Trimmed(text.substr(0, eq));
            // Offsets count from the start of the file, so a skipped byte order mark is included.
            // In a first line "Name = 5" eq is 5, and the value runs from 7 to 8. With only blanks
            // after the '=', both ends meet at the line's end, where set() then inserts.
            size_t vb = textBegin + eq + 1;
            size_t ve = line.end;
            while (vb < ve && IsBlank(all[vb])) ++vb;
            while (ve > vb && IsBlank(all[ve - 1])) --ve;
            line.valueBegin = vb;
            line.valueEnd = ve;
        } else {
            line.kind = LineKind::Unknown;
        }

        switch (line.kind) {
            case LineKind::Group:
                group = line.group;
                knownGroup = true;
                anyUnderstood = true;
                break;
            case LineKind::BadGroup:
                // Values before the first header also have an empty group, and find() does return
                // those; the flag is what tells the two cases apart.
                group = {};
                knownGroup = false;
                anyUnknown = true;
                break;
            case LineKind::Value:
                line.group = group;
                line.inKnownGroup = knownGroup;
                anyUnderstood = true;
                break;
            case LineKind::Unknown:
                anyUnknown = true;
                break;
            case LineKind::Blank:
            case LineKind::Comment:
                anyUnderstood = true;
                break;
        }
        lines_.push_back(line);
    }
    // An empty file sets neither flag and makes sense, so a new document can be filled from
    // nothing.
    makesSense_ = !wideMark && (anyUnderstood || !anyUnknown);
}

const IniDocument::Line* IniDocument::find(std::string_view group, std::string_view name) const {
    const Line* found = nullptr;
    // The search runs to the end so that the last match wins, whether it is spelled plainly or
    // with escapes.
    for (const Line& line : lines_) {
        if (line.kind == LineKind::Value && line.inKnownGroup && line.group == group &&
            NameMatches(line.name, name))
            found = &line;
    }
    return found;
}

std::optional<std::string_view> IniDocument::value(std::string_view group,
                                                   std::string_view name) const {
    const Line* line = find(group, name);
    if (line == nullptr)
        return std::nullopt;
    return std::string_view(bytes_).substr(line->valueBegin, line->valueEnd - line->valueBegin);
}

// The empty group can be read, for lines before any header, but not written: set() refuses it.
bool IniDocument::CanWriteGroup(std::string_view group) {
    return !group.empty() && !HasControl(group) && !HasOuterBlank(group) &&
           group.find(']') == std::string_view::npos;
}

bool IniDocument::CanWriteName(std::string_view name) {
    return !name.empty() && !HasControl(name) && !HasOuterBlank(name) &&
           name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';' &&
           name.front() != '#' && !name.starts_with(Utf8Mark);
}

bool IniDocument::CanWriteValue(std::string_view value) {
    return !HasControl(value) && !HasOuterBlank(value);
}

bool IniDocument::set(std::string_view group, std::string_view name, std::string_view value) {
    if (!CanWriteGroup(group) || !CanWriteName(name) || !CanWriteValue(value))
        return false;
    // A name that escapes spell another one would not read back as itself.
    if (name.find('%') != std::string_view::npos)
        return false;

    if (const Line* line = find(group, name)) {
        bytes_.replace(line->valueBegin, line->valueEnd - line->valueBegin, value);
        parse();
        return true;
    }

    // New lines end like the file's first line.
    std::string_view ending = "\n";
    // Only the last line can lack an ending, so the first line decides; a file without any line
    // ending gets LF.
    for (const Line& line : lines_) {
        if (line.endingSize == 2)
            ending = "\r\n";
        if (line.endingSize != 0)
            break;
    }
    std::string entry;
    entry.append(name).append("=").append(value).append(ending);

    // The last run of the group: after its last line that is not blank.
    const Line* after = nullptr;
    // The flag is set anew at each header, so a later run of the same group moves the insertion
    // point there. A bad header ends the run, since values after it would not be found.
    bool inGroup = false;
    for (const Line& line : lines_) {
        if (line.kind == LineKind::Group || line.kind == LineKind::BadGroup) {
            inGroup = line.kind == LineKind::Group && line.group == group;
            if (inGroup)
                after = &line;
        } else if (inGroup && line.kind != LineKind::Blank) {
            after = &line;
        }
    }
    if (after != nullptr) {
        size_t insertAt = after->end + after->endingSize;
        if (after->endingSize == 0) {
            // The group's last line ends the file without a line feed: it gets one.
            const std::string_view own = endingAfter(*after, ending);
            bytes_.insert(after->end, own);
            // The line's offsets still hold here, as the bytes went in at its end and parse() has
            // not yet rebuilt the list.
            insertAt = after->end + own.size();
        }
        bytes_.insert(insertAt, entry);
        parse();
        return true;
    }

    std::string tail;
    // With "x=1" as the whole file, the result is "x=1\n\n[G]\nn=v\n"; an empty file starts
    // directly with the header.
    if (!lines_.empty()) {
        const Line& last = lines_.back();
        if (last.endingSize == 0)
            tail.append(endingAfter(last, ending));
        if (last.kind != LineKind::Blank)
            tail.append(ending);  // a blank line between groups
    }
    tail.append("[").append(group).append("]").append(ending).append(entry);
    bytes_.append(tail);
    parse();
    return true;
}

}  // namespace marvenna::platform
