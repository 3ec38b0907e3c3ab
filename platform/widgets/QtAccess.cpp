/*
 * Finds the Qt widgets, actions and images behind a Dialog, by control id, command or menu index.
 * A screen that has no widget at the moment yields null, or a null image from the grab functions,
 * so callers must check the result.
 */
#include "platform/widgets/QtAccess.h"

#include "platform/widgets/CommandBar.h"
#include "platform/widgets/DialogWidget.h"

namespace marvenna::platform {

QWidget* ScreenWidget(const Dialog& screen) { return screen.widget(); }

QWidget* ControlWidget(const Dialog& screen, int id) {
    DialogWidget* w = screen.widget();
    if (w == nullptr) return nullptr;
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Nested screens are skipped, so their controls are not found through the outer screen.
        // The property must be present too, which keeps a child that was never given an id from
        // matching.
        if (dynamic_cast<DialogWidget*>(child) == nullptr && ControlIdOf(child) == id &&
            child->property("marvennaControlId").isValid())
            return child;
    }
    return nullptr;
}

QWidget* CommandBarOf(const Dialog& screen) {
    DialogWidget* w = screen.widget();
    return w == nullptr ? nullptr : w->commandBar.data();
}

QAction* MenuItemOf(const Dialog& screen, int command) {
    // The cast keeps null as null, so one test covers both a missing widget and a missing bar.
    auto* bar = static_cast<CommandBarWidget*>(CommandBarOf(screen));
    return bar == nullptr ? nullptr : bar->menuItem(command);
}

QAbstractButton* ToolButtonOf(const Dialog& screen, int command) {
    auto* bar = static_cast<CommandBarWidget*>(CommandBarOf(screen));
    return bar == nullptr ? nullptr : bar->toolButton(command);
}

QAbstractButton* MenuButtonOf(const Dialog& screen, int index) {
    auto* bar = static_cast<CommandBarWidget*>(CommandBarOf(screen));
    return bar == nullptr ? nullptr : bar->menuButton(index);
}

QImage GrabControl(const Dialog& screen, int id) {
    QWidget* c = ControlWidget(screen, id);
    return c == nullptr ? QImage() : c->grab().toImage();
}

QImage GrabScreen(const Dialog& screen) {
    DialogWidget* w = screen.widget();
    return w == nullptr ? QImage() : w->grab().toImage();
}

}  // namespace marvenna::platform
