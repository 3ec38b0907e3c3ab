/*
 * Builds a screen's bar from its layout tables and turns taps into command numbers. The
 * constructor does the building: menu buttons first, then picture buttons, with either table left
 * out when its pointer is null. A chosen menu item or clicked picture goes straight to the sink
 * with its number. The constructor also files the items and buttons by that number, and the later
 * calls look them up there to check, enable or hand them out.
 */
#include "platform/widgets/CommandBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "platform/drawing/NightPalette.h"
#include "platform/widgets/DialogWidget.h"

namespace marvenna::platform {

namespace {

constexpr int BarHeight = 26;        // [px]
constexpr int ToolButtonWidth = 24;  // [px]
constexpr qreal NightPictureOpacity = 0.6;

// A menu button: its caption, opening its menu upwards from the bar.
class MenuButtonWidget final : public QToolButton {
  public:
    MenuButtonWidget(const QString& text, QMenu* menu, QWidget* parent) : QToolButton(parent) {
        setText(text);
        setAccessibleName(text);
        setMenu(menu);
        setPopupMode(QToolButton::InstantPopup);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Without focus of its own, a tapped button leaves the keyboard focus where it was, such
        // as in an edit being filled in.
        setFocusPolicy(Qt::NoFocus);
        setAutoRaise(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (isDown())
            painter.fillRect(rect(), ToQColor(ShownFill(TaskBarBlue)));
        // The ink follows the fill: white on the blue of a held button, black on the bare bar,
        // both turned into the shown scheme.
        painter.setPen(ToQColor(ShownInk(isDown() ? White : Black)));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A picture button; the picture is scaled by whole pixels only.
class PictureButton final : public QAbstractButton {
  public:
    PictureButton(const QImage& picture, const QString& tip, QWidget* parent)
        : QAbstractButton(parent), picture_(picture) {
        setToolTip(tip);
        setAccessibleName(tip);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (isDown()) {
            painter.fillRect(rect(), ToQColor(ShownFill(TaskBarBlue)));
        }
        // Whole-number division keeps the corner on a whole pixel: a 16 x 15 picture in a 24 x 26
        // button lands at (4, 5), with the odd row left below. The opacity is set after the
        // pressed fill, so only the picture is dimmed.
        const QPoint at((width() - picture_.width()) / 2, (height() - picture_.height()) / 2);
        // By night the picture is drawn dimmed on the dark bar.
        if (IsNight())
            painter.setOpacity(NightPictureOpacity);
        painter.drawImage(at, picture_);
    }

  private:
    QImage picture_;
};

}  // namespace

CommandBarWidget::CommandBarWidget(const resources::MenuBar* menu, const resources::ToolBar* tools,
                                   const CommandSink& sink, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    QFont font("Tahoma");
    font.setPixelSize(13);
    setFont(font);
    if (menu != nullptr) {
        for (const resources::MenuButton& button : menu->buttons) {
            // Owned by the bar, since QToolButton::setMenu takes no ownership.
            auto* popup = new QMenu(this);
            // A menu is a window of its own and does not inherit the bar's font.
            popup->setFont(font);
            for (const resources::MenuItem& item : button.items) {
                if (item.kind == resources::MenuItemKind::Separator) {
                    popup->addSeparator();
                    continue;
                }
                QAction* action = popup->addAction(QString::fromUtf8(item.text));
                // Only an item with a check mark shows its box; a plain command shows none.
                const bool checkable = item.kind == resources::MenuItemKind::CheckItem;
                action->setCheckable(checkable);
                const int command = item.command;
                // A chosen item keeps the check mark the screen gave it.
                QObject::connect(action, &QAction::triggered, this,
                                 [action, sink, command, checkable] {
                                     // Qt has already flipped a checkable item when triggered
                                     // arrives, so a checked item comes here unchecked and is
                                     // flipped back. This must come before the sink: the screen
                                     // may call setItemChecked there, and a later flip would undo
                                     // it. setChecked does not emit triggered, so this does not
                                     // run again.
                                     if (checkable)
                                         action->setChecked(!action->isChecked());
                                     sink(command);
                                 });
                // Separators never get here. If a number occurs twice, the later item takes the
                // entry, though both still send the command.
                items_[command] = action;
            }
            auto* menuButton = new MenuButtonWidget(QString::fromUtf8(button.text), popup, this);
            menuButton->setFixedHeight(BarHeight);
            menuButton->setMinimumWidth(QFontMetrics(font).horizontalAdvance(menuButton->text()) +
                                        12);
            // Kept in layout order, which is what menuButton's index counts.
            menuButtons_.push_back(menuButton);
            row->addWidget(menuButton);
        }
    }
    if (tools != nullptr) {
        for (const resources::ToolButton& tool : tools->buttons) {
            auto* button =
                new PictureButton(DrawToolPicture(tool.picture), QString::fromUtf8(tool.tip), this);
            button->setFixedSize(ToolButtonWidth, BarHeight);
            const int command = tool.command;
            // Lets accessibility tools tell the buttons apart by command, as "id 12" for command
            // 12.
            button->setAccessibleDescription(QString("id %1").arg(command));
            // The sink is captured by copy, as the caller's may be gone by the time of a click.
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [sink, command] { sink(command); });
            tools_[command] = button;
            row->addWidget(button);
        }
    }
    // Takes the spare width, so the buttons stay packed at the left.
    row->addStretch(1);
}

// Changes the mark without running the command; an unknown number is ignored.
void CommandBarWidget::setItemChecked(int command, bool checked) {
    if (auto it = items_.find(command); it != items_.end())
        it->second->setChecked(checked);
}

bool CommandBarWidget::isItemChecked(int command) const {
    auto it = items_.find(command);
    return it != items_.end() && it->second->isChecked();
}

// One command may have both a menu item and a picture button, so both are set.
void CommandBarWidget::setItemEnabled(int command, bool enabled) {
    if (auto it = items_.find(command); it != items_.end())
        it->second->setEnabled(enabled);
    if (auto it = tools_.find(command); it != tools_.end())
        it->second->setEnabled(enabled);
}

// The pointer stays owned by its menu; null when no item has the command.
QAction* CommandBarWidget::menuItem(int command) const {
    auto it = items_.find(command);
    return it == items_.end() ? nullptr : it->second;
}

QAbstractButton* CommandBarWidget::toolButton(int command) const {
    auto it = tools_.find(command);
    return it == tools_.end() ? nullptr : it->second;
}

QAbstractButton* CommandBarWidget::menuButton(int index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(menuButtons_.size()))
        return nullptr;
    return menuButtons_[static_cast<size_t>(index)];
}

}  // namespace marvenna::platform
