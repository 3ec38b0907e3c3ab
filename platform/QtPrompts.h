#pragma once
// Message boxes and file dialogs on Qt's own widgets (QMessageBox, QFileDialog without the
// native dialog), modal over the device window. Their buttons carry accessible names.

#include <QString>
#include <QStringList>

#include "platform/Prompts.h"

namespace marvenna::platform {

// "Route|*.wpt|txt|*.txt||" -> {"Route (*.wpt)", "txt (*.txt)"}. A pattern list separated by
// ";" is kept ("Maps|*.bmp;*.jpg||" -> "Maps (*.bmp *.jpg)"); an incomplete last pair is
// dropped; an empty filter gives no entries (all files).
QStringList QtFileFilters(const std::u16string& filter);

// The chosen file as the program wants it: full path, name, name without its extension.
FileChoice FileChoiceOf(const QString& path);

class QtPrompts final : public Prompts {
public:
    BoxAnswer messageBox(const std::u16string& text, const std::u16string& caption,
                         BoxStyle style) override;
    FileChoice openFile(const std::u16string& filter,
                        const std::u16string& proposedName) override;
    FileChoice saveFile(const std::u16string& filter,
                        const std::u16string& proposedName) override;
};

}  // namespace marvenna::platform
