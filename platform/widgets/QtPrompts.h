#pragma once
// Message boxes and file dialogs inside the device window (DeviceBox, FileChooser), modal:
// they cover the screens until answered. Their controls carry accessible names.

#include <QString>

#include "platform/widgets/Prompts.h"

namespace marvenna::platform {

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
    int chooseItem(const std::u16string& caption,
                   const std::vector<std::u16string>& items) override;
    bool editFields(const std::u16string& caption, const std::vector<std::u16string>& names,
                    std::vector<std::u16string>& values) override;
    void showPicture(const std::u16string& caption, const Surface& picture,
                     const std::vector<std::u16string>& lines) override;
};

}  // namespace marvenna::platform
