/*
 * Runs a modal chooser in the device window, for picking a file to open or naming one to save.
 * setFolder() reads a folder into allEntries_, and refill() filters that by the chosen type into
 * entries_ and the list, whose rows match entries_ index for index. OK in its various forms meets
 * in accept(), which opens a folder, asks a question or ends through finishIn(); run() waits for
 * finished_ and returns choice_. Names are held both as file system bytes and as shown text, and
 * nameShown_ with nameBytes_ ties the name field to the bytes behind it.
 */
#include "platform/widgets/FileChooser.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/Windows1252.h"
#include "platform/drawing/QtText.h"
#include "platform/io/Files.h"
#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogWidget.h"

namespace marvenna::platform {

namespace {

// The chooser whose run() is active; run() puts the previous one back, so nested choosers unwind
// in order.
QPointer<FileChooser> g_current;
std::string g_lastFolder;  // the folder of the last choice, for the next chooser

constexpr int Spacing = 2;     // [px]
constexpr int RowHeight = 24;  // [px]

// The result is for display. Callers keep the bytes beside it, because paths are built from the
// bytes.
QString Shown(const std::string& bytes) {
    return ToQString(ShownFileName(WideFileName(bytes)));
}

QFont ChooserFont(bool bold = false) {
    QFont font("Tahoma");
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

// Listing needs read permission, and looking up the entries inside needs search permission, hence
// both flags. An empty path is refused, which the constructor relies on when it tries one start
// folder after another.
bool IsReadableFolder(const std::string& path) {
    return !path.empty() && FactsOf(path).kind == PathKind::Folder &&
           access(path.c_str(), R_OK | X_OK) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Expects a path without a closing slash: "/a/b" gives "/a", and "/a" gives "/" because its only
// slash is at position 0.
std::string ParentOf(const std::string& folder) {
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return folder.substr(0, slash);
}

// "/a/b/" -> "/a/b"; relative paths are taken from the working folder.
std::string Normalised(std::string path) {
    // Empty stays empty; joined to the working folder it would turn "no folder" into a real one.
    if (path.empty())
        return path;
    if (path.front() != '/') {
        char here[4096];
        if (getcwd(here, sizeof here) == nullptr)
            return {};
        // With "/a" as the working folder, "b/" becomes "/a/b/" and then "/a/b". Any "." or ".."
        // stays in the path; RealFolder() is what resolves those.
        path = Join(here, path);
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A name has an extension when a "." follows its first character ("10.pos", "a."), so a
// hidden name alone (".profile") has none.
bool HasExtension(const std::string& name) {
    // The search starts at position 1, so the dot of ".profile" is not seen. For an empty name
    // that position is past the end and find() simply reports nothing.
    return name.find('.', 1) != std::string::npos;
}

std::string HomeFolder() {
    // An empty HOME counts as unset, so the result is never an empty string that would turn "~/x"
    // into "/x".
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

// The folder `path` names with its links and "." and ".." resolved; empty when it has none.
std::string RealFolder(const std::string& path) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr)
        return {};
    return real;
}

QPushButton* MakeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(ChooserFont());
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    button->setFixedHeight(RowHeight);
    return button;
}

// Touch scrolling of a list: a press that moves more than a few pixels drags the list
// with it and is no tap; a press that stays is the list's own (a tap on an item).
class DragScroll final : public QObject {
  public:
    // The list is the Qt parent, so the filter is deleted with it and area_ stays valid for the
    // filter's life.
    explicit DragScroll(QAbstractScrollArea* area) : QObject(area), area_(area) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* press = static_cast<QMouseEvent*>(event);
                if (press->button() != Qt::LeftButton)
                    return false;
                start_ = press->position().toPoint();
                value_ = area_->verticalScrollBar()->value();
                held_ = true;
                dragging_ = false;
                // The press is passed on, since it is not yet known whether it will be a tap or a
                // drag.
                return false;
            }
            case QEvent::MouseMove: {
                if (!held_)
                    return false;
                const int dy =
                    static_cast<QMouseEvent*>(event)->position().toPoint().y() - start_.y();
                // Once set, dragging_ holds until the release, even if the finger returns to
                // within 8 px of the start.
                if (!dragging_ && std::abs(dy) >= DragDistance)
                    dragging_ = true;
                // The offset is taken from the press, not from the last move, so rounding does not
                // add up. Pressed at y 100 with the bar at 50 and moved to y 80, dy is -20 and the
                // bar goes to 70: the rows follow the finger.
                if (dragging_)
                    area_->verticalScrollBar()->setValue(value_ - dy);
                return dragging_;
            }
            case QEvent::MouseButtonRelease: {
                if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                    return false;
                held_ = false;
                const bool dragged = dragging_;
                dragging_ = false;
                return dragged;  // a drag ends without a tap
            }
            default:
                return false;
        }
    }

  private:
    static constexpr int DragDistance = 8;  // [px] of movement that make a press a drag
    QAbstractScrollArea* area_;
    QPoint start_;
    int value_ = 0;
    bool held_ = false;
    bool dragging_ = false;
};

}  // namespace

// Reads pairs of description and patterns. "Tracks|*.pos;*.txt||" splits into "Tracks",
// "*.pos;*.txt" and two empty parts; the first pair becomes "Tracks (*.pos *.txt)" and the empty
// pair ends the loop. A last part without a partner is ignored.
std::vector<FileType> ParseFileFilter(const std::u16string& filter) {
    const QStringList parts = ToQString(filter).split('|');
    std::vector<FileType> types;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            break;  // the closing "||"
        if (patterns.isEmpty())
            continue;
        FileType type;
        QStringList shown;
        for (QString p : patterns.split(QRegularExpression("[;,]"), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p.isEmpty())
                continue;
            type.patterns.push_back(p.toStdString());
            shown << p;
        }
        if (type.patterns.empty())
            continue;
        type.description = QString("%1 (%2)").arg(description, shown.join(' '));
        types.push_back(std::move(type));
    }
    // The result is never empty, because types_ is indexed by typeIndex_ without a further check.
    // A type without patterns matches every name.
    if (types.empty())
        types.push_back({"All files (*)", {}});
    return types;
}

// Gives the extension to add when saving, taken from the first pattern only: "*.POS" gives ".pos"
// and "*.tar.gz" gives ".tar.gz". "*", "*." and patterns with further wildcards, such as "*.p?s",
// give none.
std::string ExtensionOf(const FileType& type) {
    if (type.patterns.empty())
        return {};
    const std::string& pattern = type.patterns.front();
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 ||
        pattern.find_first_of("*?[]/\\", 2) != std::string::npos)
        return {};
    std::string extension = pattern.substr(1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

// Letter case is ignored, so "*.pos" also matches "RUN.POS". One matching pattern is enough.
bool MatchesFileType(const FileType& type, const std::string& name) {
    if (type.patterns.empty())
        return true;
    for (const std::string& pattern : type.patterns) {
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

FileChooser::FileChooser(Mode mode, const std::u16string& filter,
                         const std::u16string& proposedName)
    : mode_(mode), types_(ParseFileFilter(filter)) {
    // Every chooser offers every file too, after the program's own types.
    const bool everyFile = std::any_of(types_.begin(), types_.end(), [](const FileType& type) {
        return type.patterns.empty() ||
               std::find(type.patterns.begin(), type.patterns.end(), "*") != type.patterns.end();
    });
    // Only an exact "*" counts as every file. "*.*" requires a dot and would leave out a name such
    // as "README", so the extra type is still added beside it.
    if (!everyFile)
        types_.push_back({"All files (*)", {}});
    const QString title = mode == Mode::Open ? "Open" : "Save As";
    setAccessibleName(title);
    // The chooser takes no focus itself. Keys that the focused child ignores travel up to
    // keyPressEvent().
    setFocusPolicy(Qt::NoFocus);
    QPalette white = palette();
    white.setColor(QPalette::Window, FillColour(White));
    setPalette(white);
    setFont(ChooserFont());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing, Spacing, Spacing, Spacing);
    column->setSpacing(Spacing);

    auto* places = new QHBoxLayout;
    places->setSpacing(Spacing);
    up_ = MakeButton("Up", this);
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up_->setAccessibleName("Up one folder");
    documents_ = MakeButton("Documents", this);
    media_ = MakeButton("Media", this);
    media_->setAccessibleName("Removable media");
    places->addWidget(up_);
    places->addWidget(documents_, 1);
    places->addWidget(media_);
    column->addLayout(places);

    folderLabel_ = new QLabel(this);
    folderLabel_->setFont(ChooserFont(true));
    folderLabel_->setAccessibleName("Folder");
    folderLabel_->setFixedHeight(RowHeight - 6);
    column->addWidget(folderLabel_);

    list_ = new QListWidget(this);
    list_->setFont(ChooserFont());
    list_->setAccessibleName("Folders and files");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setIconSize(QSize(16, 16));
    // Touch scrolling: a drag moves the list, a tap still picks.
    list_->viewport()->installEventFilter(new DragScroll(list_));
    column->addWidget(list_, 1);

    typeList_ = new QComboBox(this);
    typeList_->setFont(ChooserFont());
    typeList_->setAccessibleName("Type");
    typeList_->setFixedHeight(RowHeight);
    for (const FileType& type : types_) typeList_->addItem(type.description);
    typeList_->setVisible(types_.size() > 1);
    column->addWidget(typeList_);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(Spacing);
    nameLabel_ = new QLabel("Name:", this);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setFont(ChooserFont());
    nameEdit_->setAccessibleName("Name");
    nameEdit_->setFixedHeight(RowHeight);
    nameLabel_->setBuddy(nameEdit_);
    nameRow->addWidget(nameLabel_);
    nameRow->addWidget(nameEdit_, 1);
    column->addLayout(nameRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing);
    ok_ = MakeButton("OK", this);
    cancel_ = MakeButton("Cancel", this);
    buttons->addWidget(ok_, 1);
    buttons->addWidget(cancel_, 1);
    column->addLayout(buttons);

    QObject::connect(up_, &QPushButton::clicked, this, [this] { upFolder(); });
    QObject::connect(documents_, &QPushButton::clicked, this, [this] { goToDocuments(); });
    QObject::connect(media_, &QPushButton::clicked, this, [this] { goToMedia(); });
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    // activated is sent for the user's choice and not for setCurrentIndex(), so setTypeIndex() can
    // set the box without being called again.
    QObject::connect(typeList_, &QComboBox::activated, this,
                     [this](int index) { setTypeIndex(index); });
    QObject::connect(list_, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { tapEntry(list_->row(item)); });
    // A double tap on a file confirms it, as the first tap has already put its name in the field.
    // Folders are left out because a single tap opens them.
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (row >= 0 && row < static_cast<int>(entries_.size()) && !entries_[row].folder)
            accept();
    });
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Moving through the list by keys picks files as a tap does; folders wait for OK.
        if (row < 0 || row >= static_cast<int>(entries_.size()))
            return;
        if (!entries_[row].folder)
            setNameText(entries_[row].shown), nameBytes_ = entries_[row].name;
        else if (mode_ == Mode::Open)
            forgetPickedName();  // OK opens the folder, not the file picked before
    });

    // Where to begin: the proposed name's own folder, the last folder, the documents.
    std::string proposed = ToUtf8(proposedName);
    std::string start;
    // "/a/b/run.pos" starts in "/a/b" with the name "run.pos", and "/run.pos" starts in "/". A
    // bare name leaves start empty, so setFolder() refuses it and the next candidate is tried.
    if (const size_t slash = proposed.find_last_of('/'); slash != std::string::npos) {
        start = Normalised(slash == 0 ? "/" : proposed.substr(0, slash));
        proposed = proposed.substr(slash + 1);
    }
    // The first folder that can be listed wins, since a failed setFolder() changes nothing. This
    // has to come after the widgets are built: refill() writes to the list, the folder label and
    // the buttons.
    if (!setFolder(start) && !setFolder(g_lastFolder) && !setFolder(DocumentsFolder()))
        setFolder("/");
    if (mode_ == Mode::Save) {
        setNameText(Shown(proposed));
        // Must follow setNameText(), which derives nameBytes_ from the shown text; this puts the
        // proposed bytes back.
        nameBytes_ = proposed;
    }
}

FileChooser* FileChooser::current() {
    return g_current.data();
}

std::string FileChooser::DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    std::string path = Normalised(QFile::encodeName(documents).toStdString());
    if (IsReadableFolder(path))
        return path;
    const char* home = std::getenv("HOME");
    if (home != nullptr && IsReadableFolder(home))
        return Normalised(home);
    return "/";
}

// Looks for the user's own mount folder before the general ones, and returns an empty string when
// none can be read. refill() uses that to disable the Media button.
std::string FileChooser::MediaFolder() {
    std::string user;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        user = entry->pw_name;
    std::vector<std::string> places;
    if (!user.empty()) {
        places.push_back("/run/media/" + user);
        places.push_back("/media/" + user);
    }
    places.push_back("/run/media");
    places.push_back("/media");
    for (const std::string& place : places) {
        if (IsReadableFolder(place))
            return place;
    }
    return {};
}

// Replaces the listing only once the new folder has been read: entries are collected in a local
// list, and a false return leaves the folder, the list and the name as they were.
bool FileChooser::setFolder(const std::string& folder) {
    const std::string path = Normalised(folder);
    if (!IsReadableFolder(path))
        return false;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return false;
    std::vector<Entry> found;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name.empty() || name[0] == '.')
            continue;  // ".", ".." and hidden entries
        struct stat info {};
        // Without the no-follow flag a link is judged by its target, so a link to a folder is
        // listed as a folder. Sockets, devices and the like match neither test below and are left
        // out.
        if (fstatat(dirfd(dir), item->d_name, &info, 0) != 0)
            continue;  // a dangling link
        if (S_ISDIR(info.st_mode))
            found.push_back({name, Shown(name), true});
        else if (S_ISREG(info.st_mode))
            found.push_back({name, Shown(name), false});
    }
    closedir(dir);
    // Folders come first, then shown names regardless of case. The bytes settle ties such as "a"
    // and "A", so the order does not depend on how readdir() delivered them.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        const int order = QString::compare(a.shown, b.shown, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    folder_ = path;
    allEntries_ = std::move(found);
    refill();
    if (mode_ == Mode::Open)
        forgetPickedName();
    return true;
}

// Clears the field only while it still shows what the chooser put there. After "a.pos" is tapped a
// change of folder empties it, but a name the user typed over it stays.
void FileChooser::forgetPickedName() {
    if (!nameShown_.isEmpty() && nameEdit_->text() == nameShown_)
        setNameText(QString());
}

// Rebuilds entries_ and the rows in the same order; the other methods use a row number as an index
// into entries_. It works from allEntries_, so a change of type does not read the disk again.
void FileChooser::refill() {
    entries_.clear();
    const FileType& type = types_[static_cast<size_t>(typeIndex_)];
    for (const Entry& entry : allEntries_) {
        if (entry.folder || MatchesFileType(type, entry.name))
            entries_.push_back(entry);
    }
    // Clearing the list and setting its row send currentRowChanged, whose handler would look up
    // old rows in the new entries_ and change the name.
    const QSignalBlocker quiet(list_);
    list_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry& entry : entries_) {
        auto* item = new QListWidgetItem(entry.folder ? folderIcon : fileIcon, entry.shown);
        item->setData(Qt::AccessibleTextRole, entry.folder ? "folder " + entry.shown : entry.shown);
        list_->addItem(item);
    }
    list_->setCurrentRow(-1);
    list_->scrollToTop();
    const QString shownFolder = Shown(folder_);
    // For "/a/b" the label shows "b", with the full path in the tool tip. The root has nothing
    // after its slash, so it is named separately.
    const QString name =
        folder_ == "/" ? QString("/") : Shown(folder_.substr(folder_.rfind('/') + 1));
    folderLabel_->setText(
        folderLabel_->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(40, width() - 8)));
    folderLabel_->setToolTip(shownFolder);
    folderLabel_->setAccessibleName("Folder " + name);
    folderLabel_->setAccessibleDescription(shownFolder);
    up_->setEnabled(folder_ != "/");
    // Looked up on each refill, so the button follows media that come and go while the user moves
    // between folders.
    media_->setEnabled(!MediaFolder().empty());
}

void FileChooser::upFolder() {
    if (folder_ == "/")
        return;
    // Taken before setFolder() overwrites folder_.
    const std::string child = folder_.substr(folder_.rfind('/') + 1);
    if (!setFolder(ParentOf(folder_)))
        return;
    // The folder we came from stays in view.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].folder && entries_[i].name == child) {
            // Blocked so that marking the folder does not run the row handler, which acts on the
            // name field.
            const QSignalBlocker quiet(list_);
            list_->setCurrentRow(static_cast<int>(i));
            list_->scrollToItem(list_->item(static_cast<int>(i)));
        }
    }
}

void FileChooser::goToDocuments() {
    setFolder(DocumentsFolder());
}

void FileChooser::goToMedia() {
    if (const std::string media = MediaFolder(); !media.empty())
        setFolder(media);
}

void FileChooser::tapEntry(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return;
    // A copy, because setFolder() rebuilds entries_ and a reference into it would not outlive the
    // call.
    const Entry entry = entries_[static_cast<size_t>(index)];
    if (entry.folder) {
        setFolder(Join(folder_, entry.name));
        return;
    }
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(index);
    }
    setNameText(entry.shown);
    // After setNameText(), which sets nameBytes_ from the shown text; the bytes read from the
    // folder must win.
    nameBytes_ = entry.name;
}

// The current row counts only while it is also selected, since Qt can keep a current item that is
// not highlighted. Returns -1 when nothing is picked.
int FileChooser::pickedEntry() const {
    const QListWidgetItem* item = list_->currentItem();
    return item != nullptr && item->isSelected() ? list_->currentRow() : -1;
}

void FileChooser::setTypeIndex(int index) {
    if (index < 0 || index >= static_cast<int>(types_.size()))
        return;
    typeIndex_ = index;
    typeList_->setCurrentIndex(index);
    refill();
}

QString FileChooser::nameText() const {
    return nameEdit_->text();
}

// Records the text as the chooser's own, so typedName() and forgetPickedName() can tell it from
// typing. A caller that knows the real bytes assigns nameBytes_ afterwards.
void FileChooser::setNameText(const QString& text) {
    nameShown_ = text;
    nameBytes_ = ToUtf8(ToU16(text));
    nameEdit_->setText(text);
}

// When `ask` is set it gives the answer and no box is shown.
BoxAnswer FileChooser::question(const QString& text, BoxStyle style) {
    const QString caption = mode_ == Mode::Open ? "Open" : "Save As";
    if (ask)
        return ask(text, caption, style);
    DeviceBox box(caption, text, style);
    return box.run();
}

// While the field is untouched this returns the stored bytes, so a tapped file is found even if
// its shown form does not convert back to the same bytes. Once the text differs, the typed text is
// converted.
std::string FileChooser::typedName() const {
    const QString typed = nameEdit_->text();
    return typed == nameShown_ ? nameBytes_ : ToUtf8(ToU16(typed));
}

void FileChooser::accept() {
    if (finished_)
        return;
    if (mode_ == Mode::Open) {
        // Text in the field goes before the list. With an empty field the selected row decides,
        // and with neither, OK does nothing.
        if (const QString typed = nameEdit_->text(); !typed.isEmpty()) {
            openTyped(typed);
            return;
        }
        const int picked = pickedEntry();
        if (picked < 0)
            return;
        const Entry entry = entries_[static_cast<size_t>(picked)];
        if (entry.folder)
            setFolder(Join(folder_, entry.name));
        else
            finish(entry.name);
        return;
    }
    const QString typed = nameEdit_->text();
    std::string name = typedName();
    if (name.empty())
        return;
    // A saved name must stay in the current folder, so path parts are refused. A zero character
    // would cut the path short in the C file calls.
    if (name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        question(QString("\"%1\" is not a file name.").arg(typed), BoxStyle::OkForeground);
        return;
    }
    // A folder of the typed name is opened; any other name without an extension is saved
    // with the chosen type's, which the replace question then names.
    const bool typedFolder = FactsOf(Join(folder_, name)).kind == PathKind::Folder;
    // With "*.pos" chosen, "run" becomes "run.pos", while "run.txt" and "run." stay as typed. A
    // hidden name has no extension by this rule, so ".profile" becomes ".profile.pos".
    if (!typedFolder && !HasExtension(name))
        name += ExtensionOf(types_[static_cast<size_t>(typeIndex_)]);
    const std::string path = Join(folder_, name);
    // Looked up again with the final name, because the added extension may lead to another file or
    // folder that exists.
    if (const PathKind kind = FactsOf(path).kind; kind != PathKind::Absent) {
        if (kind == PathKind::Folder) {
            if (setFolder(path))
                setNameText(QString());
            return;
        }
        if (kind != PathKind::Regular) {
            question(QString("\"%1\" is not a file that can be written.").arg(Shown(name)),
                     BoxStyle::OkForeground);
            return;
        }
        // Any answer but Yes returns with finished_ still false, so the chooser stays open with
        // the name ready to change.
        if (question(QString("%1 already exists.\nReplace it?").arg(Shown(name)),
                     BoxStyle::YesNoStop) != BoxAnswer::Yes)
            return;
    }
    finish(name);
}

// Handles text typed or picked for opening: a bare name is looked up in folder_, while a name with
// a slash or a leading "~" is treated as a path. A refusal leaves the chooser open.
void FileChooser::openTyped(const QString& typed) {
    std::string name = typedName();
    auto refuse = [&](const char* why) {
        question(QString("\"%1\" %2").arg(typed, why), BoxStyle::OkForeground);
    };
    if (name.empty())
        return;
    if (name.find('\0') != std::string::npos) {
        refuse("does not exist.");
        return;
    }
    // A name of the current folder is taken as it is listed; a path is taken through its
    // real folders, so that the choice names no "." or "..".
    const bool inFolder = name.find('/') == std::string::npos && name != "~";
    // With the home "/home/u", "~/t/a.pos" loses its "~" and becomes "/home/u/t/a.pos". "~abc"
    // matches neither test and stays an ordinary name. inFolder is worked out before this, from
    // the text as entered.
    if (name == "~" || name.compare(0, 2, "~/") == 0)
        name = HomeFolder() + name.substr(1);
    const std::string path = name.front() == '/' ? name : Join(folder_, name);
    const PathKind kind = FactsOf(path).kind;
    if (kind == PathKind::Absent) {
        refuse("does not exist.");
        return;
    }
    if (kind == PathKind::Folder) {
        // ParentOf() only cuts text, so from "/a/b/.." Up would lead to "/a/b". Resolved first,
        // the folder is "/a" and Up leads to "/", as long as no links are involved.
        const std::string folder = RealFolder(path);
        if (folder.empty() || !setFolder(folder)) {
            refuse("cannot be opened.");
            return;
        }
        setNameText(QString());
        return;
    }
    if (kind != PathKind::Regular) {
        refuse("is not a file that can be opened.");
        return;
    }
    if (inFolder) {
        finish(name);
        return;
    }
    // Only the folder part is resolved; the last part stays as typed, so a link to a file is
    // chosen under its own name. For "/a.pos" the slash is at 0 and the folder is "/".
    const size_t slash = path.find_last_of('/');
    const std::string folder = RealFolder(slash == 0 ? "/" : path.substr(0, slash));
    if (folder.empty()) {
        refuse("cannot be opened.");
        return;
    }
    finishIn(folder, path.substr(slash + 1));
}

void FileChooser::finish(const std::string& name) {
    finishIn(folder_, name);
}

// Fills in the choice and sets finished_, which ends the loop in run(). The title drops only the
// last extension: "run.1.pos" gives "run.1".
void FileChooser::finishIn(const std::string& folder, const std::string& name) {
    const std::u16string path = WideFileName(Join(folder, name));
    choice_.chosen = true;
    choice_.path = path;
    choice_.name = ShownFileName(WideFileName(name));
    choice_.title = ToU16(QFileInfo(ToQString(choice_.name)).completeBaseName());
    // Stored for a completed choice only; browsing and cancelling leave the remembered folder
    // alone.
    g_lastFolder = folder;
    finished_ = true;
}

void FileChooser::cancel() {
    // The first outcome stands: a cancel that arrives after a choice does not erase it.
    if (finished_)
        return;
    choice_ = {};
    finished_ = true;
}

FileChoice FileChooser::run() {
    DeviceWindow& display = DeviceWindow::instance();
    // Guarded, since the previous chooser could be destroyed while this one's loop runs; g_current
    // then becomes null and does not dangle.
    const QPointer<FileChooser> before = g_current;
    g_current = this;
    display.beginPrompt(this, mode_ == Mode::Open ? "Open" : "Save As");
    refill();  // the folder's name is elided to the width the chooser has now
    if (mode_ == Mode::Save) {
        nameEdit_->setFocus(Qt::OtherFocusReason);
        nameEdit_->selectAll();
    } else {
        list_->setFocus(Qt::OtherFocusReason);
    }
    // The loop sleeps until events arrive and tests its condition after each batch. It also ends
    // when the chooser is hidden, so closing the window does not leave it waiting.
    QEventLoop loop;
    while (!finished_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    display.endPrompt(this);
    g_current = before;
    if (!finished_)
        choice_ = {};  // closed with the window
    return choice_;
}

void FileChooser::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On a button that has the focus the OK key presses that button; elsewhere OK.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget());
                button != nullptr && button->parentWidget() == this) {
                button->click();
                return;
            }
            // On a folder of the list it opens the folder, also when saving.
            if (list_->hasFocus() || focusWidget() == list_) {
                // accept() would use the name field first, and when saving that field keeps its
                // text while the user moves over folders; hence the test before it.
                const int picked = pickedEntry();
                if (picked >= 0 && entries_[static_cast<size_t>(picked)].folder) {
                    tapEntry(picked);
                    return;
                }
            }
            accept();
            return;
        case Qt::Key_Escape:
            cancel();
            return;
        case Qt::Key_Backspace:
            // In the name field Backspace belongs to the text; elsewhere it goes up one folder.
            if (!nameEdit_->hasFocus()) {
                upFolder();
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void FileChooser::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FillColour(White));
}

}  // namespace marvenna::platform
