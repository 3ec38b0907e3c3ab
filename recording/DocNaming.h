#pragma once
// How every save and recording dialog of the Trace screen proposes a file name, and how the
// choice moves the proposal on: a folder (`docPath`) and a counter (`docCounter`), both kept
// in the settings ("DocPath", "DocTitle"). No Qt.
//
// The folder text is kept as the user chose it, or as an older settings file has it: the
// handheld's texts with backslashes ("\My Documents\", the default) stand for folders of this
// machine. ResolveDocFolder() says which: "\My Documents\" and what lies below it are the
// user's documents folder (XDG) and the same folders below that; any other handheld text, and
// a folder that no longer exists, fall back to the documents folder.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace marvenna::recording {

// "DocPath" when the settings have none.
inline constexpr const char16_t* DefaultDocPath = u"\\My Documents\\";

struct DocNaming {
    bool avoidStopConfirmation = false;  // "AvoidStopConfirmation": read, never written
    std::u16string docPath;              // "DocPath": empty until the settings are loaded
    uint32_t docCounter = 1;             // "DocTitle"
};

// `docPath` followed by `docCounter` in decimal: "\My Documents\7".
std::u16string ProposedName(const DocNaming& naming);

// After the user confirmed a file dialog with `chosenPath`: the counter moves on by one and
// the folder becomes the chosen path up to and including its last separator ("/" or "\"). A
// path without a separator keeps the folder.
void ConfirmChosenPath(DocNaming& naming, std::u16string_view chosenPath);

// Looks up the process environment; returns null for a missing variable.
using EnvironmentLookup = std::function<const char*(const char* name)>;
// Whether a folder exists (UTF-8 path).
using FolderCheck = std::function<bool(const std::string& path)>;

// The user's documents folder, UTF-8, without a trailing "/": XDG_DOCUMENTS_DIR of
// user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config) when it names an existing folder, else
// ~/Documents when it exists, else the home folder itself ("/" without HOME).
std::string DocumentsFolder(const EnvironmentLookup& environment, const FolderCheck& isFolder);

// XDG_DOCUMENTS_DIR of the text of a user-dirs.dirs file: the last valid entry, "$HOME"
// replaced by `home`; empty when there is none.
std::string UserDirsDocuments(std::string_view content, const std::string& home);

// The real folder (UTF-8, ending in "/") that the folder text `docPath` stands for, see the
// head of this file. `documents` is DocumentsFolder().
std::string ResolveDocFolder(std::u16string_view docPath, const std::string& documents,
                             const FolderCheck& isFolder);

// The full path proposed to the file dialog: the resolved folder, then the counter.
std::u16string ProposedPath(const DocNaming& naming, const std::string& documents,
                            const FolderCheck& isFolder);

}  // namespace marvenna::recording
