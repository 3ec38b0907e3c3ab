#pragma once
// A settings file as the user wrote it: INI lines kept byte for byte, of which the program
// reads "Name=value" lines by group and changes only the values it writes. No Qt, no I/O.
//
// Reading, line by line (a line ends at a line feed; a carriage return before it belongs to
// the ending; bytes after the last line feed are the last line):
// - blank (spaces and tabs only), and comments (first other character ';' or '#');
// - "[Group]": a group header; the group is the text between the brackets, blanks around it
//   removed. A line that begins with '[' but is no header starts a group nobody knows, so
//   that the values after it are nobody's;
// - "Name=value": a value of the current group. The name is the text before the first '=',
//   the value the text after it, each with the blanks around it removed. Nothing else is
//   taken out: quotes, commas, backslashes and every byte above 0x7F (UTF-8 or not) are part
//   of the value. Where a name comes twice in a group, the last line holds its value;
// - anything else (no '=', an empty name, a control byte such as NUL anywhere, a carriage
//   return inside the line) is a line the reader does not understand: it is kept and skipped.
// A UTF-8 byte order mark before the first line is kept and not read as part of it.
// Names compare byte for byte; a name spelled with %XX escapes (as an earlier version of the
// program wrote "COM1%3A") also answers to its unescaped spelling.
//
// Writing a value (set) replaces the value bytes of the line that holds it, keeping the name
// as spelled, the blanks around the value and the line ending; a value the file does not
// hold yet is added as "Name=value" after the last non-blank line of its group's last run,
// or with a new "[Group]" at the end of the file. New lines take the ending of the file's
// first line (CR LF or LF). Every other byte of the file stays where it was.
//
// A document "makes no sense" (makesSense() false) when it begins with a UTF-16 or UTF-32
// byte order mark, or holds lines and none of them is blank, a comment, a header or a value:
// such a file (UTF-16 without a mark among them) is not the program's to rewrite.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvenna::platform {

class IniDocument {
  public:
    IniDocument() = default;
    explicit IniDocument(std::string bytes);
    // Copies and moves read the bytes again: lines() holds views into them.
    IniDocument(const IniDocument& other) : IniDocument(other.bytes_) {}
    // NOLINTNEXTLINE(performance-noexcept-move-constructor): reading the bytes again allocates.
    IniDocument(IniDocument&& other) : IniDocument(other.bytes_) {}
    IniDocument& operator=(const IniDocument& other);
    // NOLINTNEXTLINE(performance-noexcept-move-constructor): as the move constructor.
    IniDocument& operator=(IniDocument&& other) { return *this = other; }

    // The file's bytes, as read or as changed by set().
    const std::string& bytes() const { return bytes_; }
    bool makesSense() const { return makesSense_; }

    // The value of `name` in `group`, or nullopt when the group holds no such line.
    std::optional<std::string_view> value(std::string_view group, std::string_view name) const;

    // Sets `name` in `group` to `value` (see above). False, with nothing changed, when one of
    // them cannot be written as such a line and read back the same (see CanWrite*), or when
    // the name holds a '%' (it could read back as the spelling of another name).
    bool set(std::string_view group, std::string_view name, std::string_view value);

    // What can be written: a group without ']', a name without '=' that does not begin with
    // '[', ';' or '#', a value; none of them with a control byte (tabs allowed inside), a
    // blank at either end, and groups and names not empty.
    static bool CanWriteGroup(std::string_view group);
    static bool CanWriteName(std::string_view name);
    static bool CanWriteValue(std::string_view value);

    enum class LineKind { Blank, Comment, Group, BadGroup, Value, Unknown };
    struct Line {
        size_t begin = 0;       // first byte of the line in bytes()
        size_t end = 0;         // one past its last byte, ending excluded
        size_t endingSize = 0;  // 0, 1 ("\n") or 2 ("\r\n")
        LineKind kind = LineKind::Unknown;
        std::string_view group;     // Value: its group ("" before any header); Group: the name
        bool inKnownGroup = false;  // Value: its group header was understood (or none)
        std::string_view name;      // Value
        size_t valueBegin = 0;      // Value: the value's bytes in bytes()
        size_t valueEnd = 0;
    };
    // The lines as read, views into bytes() (valid until the next set()).
    const std::vector<Line>& lines() const { return lines_; }

    // The line that holds `name` in `group`, or nullptr.
    const Line* find(std::string_view group, std::string_view name) const;

  private:
    void parse();
    std::string_view endingAfter(const Line& line, std::string_view ending) const;

    std::string bytes_;
    std::vector<Line> lines_;
    bool makesSense_ = true;
};

}  // namespace marvenna::platform
