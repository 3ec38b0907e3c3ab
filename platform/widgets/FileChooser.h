#pragma once
// The open and save dialogs of the platform: a chooser inside the device window that fills
// everything below the task bar at any zoom, as the handheld's own did.
//
//   [Up] [Documents] [Media]      up one folder; the documents folder; removable media
//   folder name                   the current folder
//   list                          its folders, then the files the chosen type matches;
//                                 drag to scroll, tap a folder to open it, a file to pick it
//   type list                     the filter's types, then "All files (*)"
//   Name [            ]           the name to save, or the file to open: a name of the
//                                 current folder, or a path (absolute, relative to the
//                                 current folder, "~" for the home folder) of a file to
//                                 open or a folder to go to; a tap on a file fills it in
//   [OK] [Cancel]                 also the OK key (Return) and Escape
//
// Folders are listed with the system's own bytes: a name that is not UTF-8 is shown with
// U+FFFD and chosen by its real bytes (the chosen path is WideFileName() of them, which
// ToUtf8() turns back). Hidden entries (names beginning with ".") are not listed. Saving
// over an existing file asks first. A name saved without an extension gets the chosen
// type's (".pos" for "*.POS"), so that the open choosers of the program list the file.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/Prompts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace marvenna::platform {

// One type of a dialog filter: its description and its patterns ("*.BMP", "*.JPEG").
struct FileType {
    QString description;
    std::vector<std::string> patterns;  // UTF-8; empty: every file
};

// "Route|*.wpt|txt|*.txt||" -> Route (*.wpt), txt (*.txt). Patterns within one entry are
// separated by ";" or ","; an incomplete last pair is dropped; an empty filter gives one
// type of every file.
std::vector<FileType> ParseFileFilter(const std::u16string& filter);

// Whether the file name `name` (bytes) matches one of `type`'s patterns: shell wildcards,
// letters matched without regard to case, as on the handheld.
bool MatchesFileType(const FileType& type, const std::string& name);

// The extension a name saved as `type` gets when it has none: ".pos" for "*.POS" (the first
// pattern's, in lower case); empty when that pattern is no plain "*.ext" (every file).
std::string ExtensionOf(const FileType& type);

class FileChooser final : public QWidget {
public:
    enum class Mode { Open, Save };

    struct Entry {
        std::string name;  // the system's bytes
        QString shown;     // as listed (U+FFFD for bytes that are not UTF-8)
        bool folder = false;
    };

    // `proposedName`: a name, or a path whose folder is shown at first (WideFileName form).
    // Without a folder of its own the chooser opens in the folder of the last choice, else
    // in the documents folder.
    FileChooser(Mode mode, const std::u16string& filter, const std::u16string& proposedName);

    // Shows the chooser over the device window and serves events until OK or Cancel.
    FileChoice run();
    // The chooser now up in the device window, or null (for tests and accessibility checks).
    static FileChooser* current();

    // ---- what the widgets do, also for tests ----
    const std::string& folder() const { return folder_; }
    // Lists `folder` (an absolute path); false, and the current folder stays, when it cannot
    // be read.
    bool setFolder(const std::string& folder);
    void upFolder();
    void goToDocuments();
    void goToMedia();
    const std::vector<Entry>& entries() const { return entries_; }
    // A tap on an entry: a folder is opened, a file is picked (save: its name goes to the
    // name field).
    void tapEntry(int index);
    int pickedEntry() const;  // -1: none
    const std::vector<FileType>& types() const { return types_; }
    int typeIndex() const { return typeIndex_; }
    void setTypeIndex(int index);
    QString nameText() const;
    void setNameText(const QString& text);
    // OK. Open: with a name in the name field, the file it names is chosen or the folder it
    // names opened; a name that does not exist, or no file that can be opened, says so in a
    // box and changes nothing. With an empty field, the picked file is chosen (or the picked
    // folder opened). Save: checks the name, opens a folder of that name, adds the chosen
    // type's extension to a name without one, asks before replacing a file, and ends.
    void accept();
    void cancel();
    bool isFinished() const { return finished_; }
    const FileChoice& choice() const { return choice_; }

    // The question before a file is replaced and the message for a name that cannot be
    // saved or opened; the in-window message box unless a test sets its own.
    std::function<BoxAnswer(const QString& text, const QString& caption, BoxStyle style)> ask;

    // The folders the quick buttons go to.
    static std::string DocumentsFolder();
    static std::string MediaFolder();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refill();
    void finish(const std::string& name);
    void finishIn(const std::string& folder, const std::string& name);
    // The name field's bytes: those the chooser put there, or the typed text in UTF-8.
    std::string typedName() const;
    void openTyped(const QString& typed);
    // A name the chooser put in the field (a pick) gives way when the folder changes.
    void forgetPickedName();
    BoxAnswer question(const QString& text, BoxStyle style);

    Mode mode_;
    std::vector<FileType> types_;
    int typeIndex_ = 0;
    std::string folder_;
    std::vector<Entry> allEntries_;  // the folder's, before the type's filter
    std::vector<Entry> entries_;
    // The name field's text as last set by the chooser, and the bytes it stands for.
    QString nameShown_;
    std::string nameBytes_;
    bool finished_ = false;
    FileChoice choice_;

    QPushButton* up_;
    QPushButton* documents_;
    QPushButton* media_;
    QLabel* folderLabel_;
    QListWidget* list_;
    QComboBox* typeList_;
    QLabel* nameLabel_;
    QLineEdit* nameEdit_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace marvenna::platform
