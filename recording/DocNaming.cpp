/*
 * Works out the folder and the running number proposed for the next document. ConfirmChosenPath()
 * feeds the next proposal: it raises the counter and keeps the folder just chosen.
 * DocumentsFolder() finds this machine's documents folder, which ResolveDocFolder() uses both as
 * the base of handheld paths and as the fallback. Environment and folder checks are passed in as
 * functions; the only file read directly is user-dirs.dirs.
 */
#include "recording/DocNaming.h"

#include "core/Windows1252.h"
#include "platform/io/Files.h"

namespace marvenna::recording {

namespace {

constexpr std::u16string_view HandheldDocuments = u"My Documents";

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool StartsWithFolder(std::u16string_view text, std::u16string_view folder) {
    if (text.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (Lower(text[i]) != Lower(folder[i]))
            return false;
    // The match must end at a separator or at the end of the text, so "My Documents2" does not
    // count as the folder.
    return text.size() == folder.size() || IsSeparator(text[folder.size()]);
}

std::string WithSlash(std::string folder) {
    // An empty folder becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

// Goes through the text line by line and keeps the last valid entry; a malformed later line leaves
// the earlier find. With home "/home/user", the line XDG_DOCUMENTS_DIR="$HOME/Docs" gives
// "/home/user/Docs". The result is empty when no entry is valid.
std::string UserDirsDocuments(std::string_view content, const std::string& home) {
    constexpr std::string_view Key = "XDG_DOCUMENTS_DIR=";
    std::string found;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string_view::npos || line.substr(at, Key.size()) != Key)
            continue;
        std::string_view value = line.substr(at + Key.size());
        if (value.size() < 2 || value.front() != '"')
            continue;
        const size_t close = value.find('"', 1);
        if (close == std::string_view::npos)
            continue;
        value = value.substr(1, close - 1);
        // The name must end there or go on with a slash, so "$HOMEWORK/x" is refused.
        if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
            found = home + std::string(value.substr(5));
        } else if (!value.empty() && value.front() == '/') {
            found = std::string(value);
        }
        // Anything else is no valid entry (only absolute and $HOME-relative paths are).
    }
    return found;
}

std::u16string ProposedName(const DocNaming& naming) {
    const std::string counter = std::to_string(naming.docCounter);
    // No separator is added, so docPath must bring its own; the copy by character works because
    // digits are ASCII.
    return naming.docPath + std::u16string(counter.begin(), counter.end());
}

void ConfirmChosenPath(DocNaming& naming, std::u16string_view chosenPath) {
    ++naming.docCounter;
    // Counts one above the index, since an unsigned index could not go below 0 to end the loop.
    // The separator is kept: "/data/trips/7.wpt" leaves "/data/trips/". A bare name leaves the
    // folder alone, though the counter has already moved on.
    for (size_t i = chosenPath.size(); i > 0; --i) {
        if (IsSeparator(chosenPath[i - 1])) {
            naming.docPath = std::u16string(chosenPath.substr(0, i));
            return;
        }
    }
}

std::string DocumentsFolder(const EnvironmentLookup& environment, const FolderCheck& isFolder) {
    const char* homeVar = environment("HOME");
    std::string home = homeVar != nullptr ? homeVar : "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    std::string config;
    // A relative XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
    if (const char* xdg = environment("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        config = xdg;
    else if (!home.empty())
        config = home + "/.config";
    if (!config.empty()) {
        std::string content;
        // The file is a few lines; of a huge one its start is taken (nothing when unreadable).
        constexpr size_t Room = 64 * 1024;
        if (platform::ReadFileStart(config + "/user-dirs.dirs", Room, content) != 0)
            content.clear();
        std::string documents = UserDirsDocuments(content, home);
        while (documents.size() > 1 && documents.back() == '/') documents.pop_back();
        // An entry naming a folder that does not exist is passed over, and the search goes on with
        // the home folder.
        if (!documents.empty() && isFolder(documents))
            return documents;
    }
    if (home.empty() || home == "/")
        return "/";
    if (isFolder(home + "/Documents"))
        return home + "/Documents";
    return home;
}

// The result ends with a slash in every case, so a file name can be appended directly. With
// documents "/home/user/Documents", the text "\My Documents\Trips\" becomes
// "/home/user/Documents/Trips/" if that folder exists, and "/home/user/Documents/" if not.
std::string ResolveDocFolder(std::u16string_view docPath, const std::string& documents,
                             const FolderCheck& isFolder) {
    std::string fallback = WithSlash(documents);
    if (docPath.empty())
        return fallback;
    if (docPath.front() == u'/') {
        // A folder of this machine, as a dialog chose it.
        const std::string folder = WithSlash(ToUtf8(docPath));
        return isFolder(folder) ? folder : fallback;
    }
    // A handheld folder text: "\My Documents\..." lies in the documents folder.
    std::u16string_view rest = docPath;
    while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
    if (!StartsWithFolder(rest, HandheldDocuments))
        return fallback;
    rest.remove_prefix(HandheldDocuments.size());
    std::u16string below;
    // Backslashes become slashes before the leading ones are stripped, so the rest joins the
    // fallback without a doubled slash.
    for (char16_t c : rest) below += (c == u'\\') ? u'/' : c;
    while (!below.empty() && below.front() == u'/') below.erase(0, 1);
    if (below.empty())
        return fallback;
    const std::string folder = WithSlash(fallback + ToUtf8(below));
    return isFolder(folder) ? folder : fallback;
}

std::u16string ProposedPath(const DocNaming& naming, const std::string& documents,
                            const FolderCheck& isFolder) {
    const std::string counter = std::to_string(naming.docCounter);
    // With counter 12 and an empty docPath this gives the documents folder followed by "12".
    return FromUtf8(ResolveDocFolder(naming.docPath, documents, isFolder) + counter);
}

}  // namespace marvenna::recording
