#include "platform/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/DeviceWindow.h"

namespace marvenna::platform {

namespace {

QString ToQString(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

void NameButtons(QWidget& box) {
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        if (button->accessibleName().isEmpty())
            button->setAccessibleName(QString(button->text()).remove('&'));
    }
}

FileChoice RunFileDialog(QFileDialog::AcceptMode mode, const std::u16string& filter,
                         const std::u16string& proposedName) {
    QFileDialog dialog(DeviceWindow::current());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setWindowTitle(mode == QFileDialog::AcceptOpen ? "Open" : "Save As");
    const QStringList filters = QtFileFilters(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!proposedName.empty()) dialog.selectFile(ToQString(proposedName));
    dialog.setAccessibleName(dialog.windowTitle());
    NameButtons(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FileChoiceOf(dialog.selectedFiles().front());
}

}  // namespace

QStringList QtFileFilters(const std::u16string& filter) {
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty()) break;  // the closing "||"
        if (patterns.isEmpty()) continue;
        QStringList list = patterns.split(';', Qt::SkipEmptyParts);
        for (QString& p : list) p = p.trimmed();
        filters << QString("%1 (%2)").arg(description, list.join(' '));
    }
    return filters;
}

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
    QMessageBox box(DeviceWindow::current());
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    box.setAccessibleName(ToQString(caption));
    box.setAccessibleDescription(ToQString(text));
    switch (style) {
    case BoxStyle::OkForeground:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxStyle::OkInformation:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxStyle::YesNoStop:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    NameButtons(box);
    box.show();
    box.raise();
    box.activateWindow();
    const int result = box.exec();
    if (style != BoxStyle::YesNoStop) return BoxAnswer::Ok;
    return result == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

FileChoice QtPrompts::openFile(const std::u16string& filter, const std::u16string& proposedName) {
    return RunFileDialog(QFileDialog::AcceptOpen, filter, proposedName);
}

FileChoice QtPrompts::saveFile(const std::u16string& filter, const std::u16string& proposedName) {
    return RunFileDialog(QFileDialog::AcceptSave, filter, proposedName);
}

}  // namespace marvenna::platform
