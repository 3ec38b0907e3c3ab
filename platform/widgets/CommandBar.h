#pragma once
// A screen's command bar: menu buttons with drop-down menus, then tool bar picture buttons.
// Private to platform/ (and tests).

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>

#include "resources/Layout.h"

class QAction;
class QAbstractButton;

namespace marvenna::platform {

// The picture of a tool bar button, 16 x 15 px, drawn by code.
QImage DrawToolPicture(resources::ToolPicture picture);
inline constexpr int ToolPictureWidth = 16;
inline constexpr int ToolPictureHeight = 15;

class CommandBarWidget final : public QWidget {
public:
    using CommandSink = std::function<void(int command)>;
    CommandBarWidget(const resources::MenuBar* menu, const resources::ToolBar* tools,
                     const CommandSink& sink, QWidget* parent);

    void setItemChecked(int command, bool checked);
    bool isItemChecked(int command) const;
    void setItemEnabled(int command, bool enabled);
    // For tests and accessibility tools: the menu item or tool button of a command.
    QAction* menuItem(int command) const;
    QAbstractButton* toolButton(int command) const;
    QAbstractButton* menuButton(int index) const;

private:
    std::map<int, QAction*> items_;
    std::map<int, QAbstractButton*> tools_;
    std::vector<QAbstractButton*> menuButtons_;
};

}  // namespace marvenna::platform
