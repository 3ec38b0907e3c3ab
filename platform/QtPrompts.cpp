/*
 * Shows each message box, file chooser or item list as an object that lives for one call: the
 * method hands over the texts, and run() yields the answer it returns.
 */
#include "platform/QtPrompts.h"

#include <QFileInfo>

#include "platform/DeviceBox.h"
#include "platform/DeviceList.h"
#include "platform/FileChooser.h"

namespace marvenna::platform {

namespace {

// The cast relies on QChar and char16_t both being one 16-bit unit; the length goes along, so a
// null inside the text does not end it.
QString ToQString(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

}  // namespace

// A relative path is resolved against the current directory. Only the last extension is cut from
// the title: "/maps/a.b.wpt" gives the name "a.b.wpt" and the title "a.b".
FileChoice FileChoiceOf(const QString& path) {
    const QFileInfo info(path);
    FileChoice choice;
    choice.chosen = true;
    choice.path = ToU16(info.absoluteFilePath());
    choice.name = ToU16(info.fileName());
    choice.title = ToU16(info.completeBaseName());
    return choice;
}

BoxAnswer QtPrompts::messageBox(const std::u16string& text, const std::u16string& caption,
                                BoxStyle style) {
    DeviceBox box(ToQString(caption), ToQString(text), style);
    return box.run();
}

FileChoice QtPrompts::openFile(const std::u16string& filter, const std::u16string& proposedName) {
    FileChooser chooser(FileChooser::Mode::Open, filter, proposedName);
    return chooser.run();
}

FileChoice QtPrompts::saveFile(const std::u16string& filter, const std::u16string& proposedName) {
    FileChooser chooser(FileChooser::Mode::Save, filter, proposedName);
    return chooser.run();
}

int QtPrompts::chooseItem(const std::u16string& caption, const std::vector<std::u16string>& items) {
    QStringList texts;
    for (const std::u16string& item : items) texts.push_back(ToQString(item));
    DeviceList list(ToQString(caption), texts);
    return list.run();
}

}  // namespace marvenna::platform
