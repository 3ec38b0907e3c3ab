// Any bytes as a settings file. What is read and written back must be the input itself;
// setting one of the program's values (its group, name and value taken from the input too)
// must change that value alone: the other values read the same, and taking the program's
// line (with a group header and a line ending it added) out of the result gives the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/IniDocument.h"

namespace {

using marvenna::platform::IniDocument;
using Kind = IniDocument::LineKind;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Every value the document holds, as (group, name, value), in line order.
struct Entry {
    std::string group, name, value;
};
std::vector<Entry> Values(const IniDocument& doc) {
    std::vector<Entry> out;
    for (const IniDocument::Line& line : doc.lines()) {
        if (line.kind != Kind::Value || !line.inKnownGroup)
            continue;
        const std::string_view value = doc.value(line.group, line.name).value_or("<none>");
        out.push_back({std::string(line.group), std::string(line.name), std::string(value)});
    }
    return out;
}

// The input's last 3 parts after a 0xFF separator: group, name, value; defaults otherwise.
void SplitInput(std::string_view data, std::string& file, std::string& group, std::string& name,
                std::string& value) {
    group = "SOFTWARE.Apps.ZEQ-HSI";
    name = "PortIndex";
    value = "3";
    const size_t cut = data.rfind("\xFF\xFF");
    file = std::string(data.substr(0, cut == std::string_view::npos ? data.size() : cut));
    if (cut == std::string_view::npos)
        return;
    std::string_view rest = data.substr(cut + 2);
    std::string* parts[] = {&name, &value, &group};
    for (std::string* part : parts) {
        const size_t bar = rest.find('|');
        *part = std::string(rest.substr(0, bar));
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file, group, name, value;
    SplitInput({reinterpret_cast<const char*>(data), size}, file, group, name, value);

    const IniDocument doc(file);
    Check(doc.bytes() == file);
    // Line spans cover the bytes exactly, in order.
    size_t at = 0;
    for (const IniDocument::Line& line : doc.lines()) {
        Check(line.begin == at && line.end >= line.begin);
        at = line.end + line.endingSize;
    }
    Check(at == file.size());

    IniDocument changed = doc;
    const bool writable = IniDocument::CanWriteGroup(group) && IniDocument::CanWriteName(name) &&
                          IniDocument::CanWriteValue(value) && name.find('%') == std::string::npos;
    const bool set = changed.set(group, name, value);
    Check(set == writable);
    if (!set) {
        Check(changed.bytes() == file);
        return 0;
    }
    Check(changed.value(group, name) == std::string_view(value));
    // A document that made sense still does; the program's own line is understood.
    if (doc.makesSense())
        Check(changed.makesSense());

    // Every other value reads as before.
    const IniDocument::Line* own = changed.find(group, name);
    Check(own != nullptr);
    for (const Entry& e : Values(doc)) {
        if (e.group == group && doc.find(group, e.name) == doc.find(group, name))
            continue;
        Check(changed.value(e.group, e.name) == std::string_view(e.value));
    }

    // The bytes apart from the program's value.
    const IniDocument::Line* before = doc.find(group, name);
    if (before != nullptr) {
        // Replaced in place: the bytes around the value are the input's.
        const std::string& out = changed.bytes();
        Check(out.compare(0, before->valueBegin, file, 0, before->valueBegin) == 0);
        // (Measured from where the new value was put: an empty value among blanks reads back
        // with its place after them.)
        Check(out.compare(before->valueBegin + value.size(), std::string::npos, file,
                          before->valueEnd) == 0);
        return 0;
    }
    // Added: remove the added line, and the header, blank line and line endings it came with;
    // what is left is the input.
    std::string out = changed.bytes();
    out.erase(own->begin, own->end + own->endingSize - own->begin);
    if (out == file)
        return 0;
    const size_t added = out.size() > file.size() ? out.size() - file.size() : 0;
    if ((added == 1 || added == 2) && own->begin >= added) {
        // Inside its group, after a last line that had no line ending: it got one.
        const size_t where = own->begin - added;
        if (out.compare(0, where, file, 0, where) == 0 &&
            out.compare(where + added, std::string::npos, file, where) == 0)
            return 0;
    }
    // A new group at the end: line endings (a blank line among them) and "[group]".
    Check(out.size() > file.size() && out.starts_with(file));
    const std::string_view tail = std::string_view(out).substr(file.size());
    const std::string header = "[" + group + "]";
    const size_t headerAt = tail.find(header);
    Check(headerAt != std::string_view::npos);
    for (char c : tail.substr(0, headerAt)) Check(c == '\r' || c == '\n');
    Check(tail.substr(headerAt) == header + "\n" || tail.substr(headerAt) == header + "\r\n");
    return 0;
}
