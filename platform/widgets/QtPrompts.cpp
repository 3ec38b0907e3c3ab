/*
 * Turns each prompt of the program into a Qt box that is built on the stack, run, and asked for
 * its answer. UTF-16 texts become QString on the way in; the edited texts and the parts of a
 * chosen path come back through ToU16. The class keeps nothing between calls, so a prompt depends
 * on its arguments alone.
 */
#include "platform/widgets/QtPrompts.h"

#include <QFileInfo>

#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/DeviceForm.h"
#include "platform/widgets/DevicePicture.h"
#include "platform/drawing/Surface.h"
#include "platform/widgets/DeviceList.h"
#include "platform/widgets/FileChooser.h"
#include "platform/drawing/QtText.h"

namespace marvenna::platform {

FileChoice FileChoiceOf(const QString& path) {
    const QFileInfo info(path);
    FileChoice choice;
    // Set whatever the path is, so call this only once a file has really been picked.
    choice.chosen = true;
    // A relative path is completed from the current directory; the file need not exist yet.
    choice.path = ToU16(info.absoluteFilePath());
    choice.name = ToU16(info.fileName());
    // Only the last extension goes: "/maps/tour.old.wpt" gives the title "tour.old".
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

bool QtPrompts::editFields(const std::u16string& caption, const std::vector<std::u16string>& names,
                           std::vector<std::u16string>& values) {
    QStringList nameTexts, valueTexts;
    for (const std::u16string& name : names) nameTexts.push_back(ToQString(name));
    for (const std::u16string& value : values) valueTexts.push_back(ToQString(value));
    DeviceForm form(ToQString(caption), nameTexts, valueTexts);
    // On false the caller's values stay exactly as they were passed in.
    if (!form.run())
        return false;
    const QStringList edited = form.values();
    // Rebuilt from the form, so the length afterwards is that of form.values().
    values.clear();
    for (const QString& v : edited) values.push_back(ToU16(v));
    return true;
}

void QtPrompts::showPicture(const std::u16string& caption, const Surface& picture,
                            const std::vector<std::u16string>& lines) {
    QStringList texts;
    for (const std::u16string& line : lines) texts.push_back(ToQString(line));
    DevicePicture view(ToQString(caption), picture.image(), texts);
    view.run();
}

}  // namespace marvenna::platform
