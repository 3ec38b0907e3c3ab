/*
 * Gives accessibility clients the place, state, text and actions of the widgets in terms of what
 * is really drawn on the screen. Qt calls Factory with a widget, which picks a face class derived
 * from DrawnWidget, or returns null to leave the widget to Qt. Positions leave through DrawnRect,
 * which scales logical to screen pixels, and points from clients come back through LogicalPoint.
 * Actions pass a check that the widget is enabled, visible and not covered, and then take the path
 * of a tap. Lists, drop-downs and menus create child interfaces on demand, register them with
 * QAccessible and delete them in their own destructors.
 */
#include "platform/widgets/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QWindow>
#include <cmath>
#include <map>
#include <vector>

#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogWidget.h"
#include "platform/widgets/FileChooser.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/PointerPixels.h"

namespace marvenna::platform {

namespace {

// Tested here for presence alone: TextFace and Factory treat a widget as one of our controls, with
// a kind and an id, when this property is valid on it.
const char* const KindProperty = "marvennaControlKind";

// Screen pixels per logical pixel. The top-level widget is asked because a child widget normally
// has no native window of its own.
qreal ZoomOf(const QWidget* widget) {
    const QWidget* top = widget->window();
    if (const QWindow* window = top->windowHandle())
        return window->devicePixelRatio();
    // Before the native window exists there is no handle to ask, so the widget's own ratio stands
    // in.
    return top->devicePixelRatioF();
}

// The inverse of DrawnRect for a point: where the screen pixel `point` lies in Qt's global
// coordinates [logical px], on the pixel that holds it.
QPoint LogicalPoint(const QWidget* widget, const QPoint& point) {
    // With zoom 2 and a screen origin of (100, 0), the screen pixel (301, 51) is (201, 51) from
    // the origin, halved to (100.5, 25.5), so it lies at (200.5, 25.5). DevicePixelAt then makes
    // whole coordinates of that.
    const qreal zoom = ZoomOf(widget);
    const QScreen* screen = widget->screen();
    const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    return DevicePixelAt(QPointF(point - origin) / zoom + QPointF(origin));
}

// What covers the screens and panels beneath it: another screen or panel, an in-window box
// or chooser. Each is drawn opaque over its whole rectangle.
bool IsOpaqueLayer(const QWidget* widget) {
    if (dynamic_cast<const DialogWidget*>(widget) != nullptr)
        return true;
    // A widget without a parent gives a null cast here and so counts as no prompt.
    const auto* display = dynamic_cast<const DeviceWindow*>(widget->parentWidget());
    return display != nullptr && display->isPrompt(widget);
}

// Whether `widget` is shown but hidden from the user by a screen, panel or prompt above it
// (or above one of its parents) that covers the whole of it: the main menu under the map,
// a screen under a box. A widget only partly covered is still seen.
bool IsCovered(const QWidget* widget) {
    // The area climbs from parent to parent, moved into each one's coordinates at its full size. A
    // control of 100 x 30 at (10, 20) in a screen at (0, 40) becomes (10, 60) in the display,
    // where the screen's siblings are compared with it. The climb ends at the top-level window, so
    // a widget that is itself a window, such as a popup menu, is reported as not covered.
    QRect area = widget->rect();
    for (const QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        area = QRect(w->mapTo(parent, area.topLeft()), area.size());
        const QObjectList& stack = parent->children();  // bottom to top
        // Starts just above the widget in the stacking order. The const_cast only satisfies
        // indexOf, which looks for a non-const pointer; nothing is changed.
        for (qsizetype i = stack.indexOf(const_cast<QWidget*>(w)) + 1; i < stack.size(); ++i) {
            // The children may include objects that are no widgets, such as timers and layouts;
            // the cast gives null for them and they are skipped.
            const auto* above = qobject_cast<const QWidget*>(stack[i]);
            if (above != nullptr && !above->isHidden() && IsOpaqueLayer(above) &&
                above->geometry().contains(area))
                return true;
        }
    }
    // One single layer has to contain the whole area. Two layers that each cover half of it leave
    // the widget counted as seen.
    return false;
}

// Interfaces for widgets in our window: the drawn place, and the state from the widget's
// real visibility: hidden ones are invisible, covered ones are not showing (offscreen).
class DrawnWidget : public QAccessibleWidget {
public:
    DrawnWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    // A hidden widget has an empty rectangle, so hit tests that use contains() can't land on it.
    QRect rect() const override {
        const QWidget* w = widget();
        if (w == nullptr || !w->isVisible())
            return {};
        return DrawnRect(w, w->rect());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!widget()->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
        } else if (IsCovered(widget())) {
            s.offscreen = true;
        }
        return s;
    }
    // A name that Qt finds itself wins; the fallback fills in only when that one is empty, so a
    // name set on the widget is not overridden.
    QString text(QAccessible::Text t) const override {
        QString value = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && value.isEmpty())
            value = fallbackName();
        return value;
    }
    // Qt's own actions (the focus) only where a tap could reach the widget too.
    void doAction(const QString& action) override {
        if (canAct())
            QAccessibleWidget::doAction(action);
    }

protected:
    // Hook for the derived faces: the name to give when Qt has none. The empty default leaves the
    // name empty.
    virtual QString fallbackName() const { return {}; }
    // Only what the user sees can be tapped: enabled, shown and not covered.
    bool canAct() const {
        // isEnabled() is also false when a parent is disabled. Being partly covered does not block
        // the action, since IsCovered asks for full cover.
        return widget()->isEnabled() && widget()->isVisible() && !IsCovered(widget());
    }
};

// Push buttons, check boxes, tool and picture buttons.
class ButtonFace final : public DrawnWidget {
public:
    // The role is fixed when the interface is built, and checkable goes before having a menu.
    // HasMenu must stay static and take the button as its argument, because it runs here before
    // the base class has been constructed.
    explicit ButtonFace(QAbstractButton* button)
        : DrawnWidget(button, button->isCheckable() ? QAccessible::CheckBox
                                                    : (HasMenu(button) ? QAccessible::ButtonMenu
                                                                       : QAccessible::Button)) {}

    QAccessible::State state() const override {
        QAccessible::State s = DrawnWidget::state();
        const QAbstractButton* b = button();
        if (b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
        }
        // True as well while animateClick() holds the button down, so a client can follow a press
        // it started itself.
        s.pressed = b->isDown();
        if (auto* push = qobject_cast<const QPushButton*>(b); push != nullptr && push->isDefault())
            s.defaultButton = true;
        if (HasMenu(b))
            s.hasPopup = true;
        return s;
    }
    // The specific action comes first and Press second, but doAction treats them alike: on a menu
    // button both open the menu, on a check box both click it.
    QStringList actionNames() const override {
        QStringList names;
        if (HasMenu(button()))
            names << showMenuAction() << pressAction();
        else if (button()->isCheckable())
            names << toggleAction() << pressAction();
        else
            names << pressAction();
        return names + DrawnWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == toggleAction() || action == showMenuAction()) {
            // A refused tap ends here and is not handed on to Qt, whose own press would not apply
            // our check for covering layers.
            if (!canAct())
                return;
            QAbstractButton* b = button();
            // The tool button is the timer's context object, so if it is destroyed before the
            // event loop runs, the call is dropped and the lambda never sees a dead pointer.
            if (auto* tool = qobject_cast<QToolButton*>(b); tool != nullptr && HasMenu(b)) {
                // The menu runs its own loop: opened after the call returns, as a tap opens it.
                QTimer::singleShot(0, tool, [tool] { tool->showMenu(); });
                return;
            }
            // Pressed, held 100 ms and released: the press and release that a tap gives,
            // then the click; a check box toggles itself in the click when it is an auto one.
            b->animateClick();
            return;
        }
        DrawnWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Looks at tool buttons alone; for any other kind of button the cast is null and the answer is
    // false.
    static bool HasMenu(const QAbstractButton* b) {
        auto* tool = qobject_cast<const QToolButton*>(b);
        return tool != nullptr && tool->menu() != nullptr;
    }
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    // Takes out the mnemonic mark, so "&Save" is spoken as "Save".
    QString fallbackName() const override { return QString(button()->text()).remove('&'); }
};

// Static texts and group boxes of our screens; Qt's labels. A static text that its screen
// binds a tap to offers Press, which is that tap.
class TextFace final : public DrawnWidget {
public:
    TextFace(QWidget* widget, QAccessible::Role role) : DrawnWidget(widget, role) {}

    // The value is the text on the screen even when the widget has an accessible name of its own;
    // in that case name and value differ.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return shownText();
        return DrawnWidget::text(t);
    }
    // Worked out anew on every call, so Press appears and disappears with the screen's owner and
    // with what that owner takes at the moment.
    QStringList actionNames() const override {
        QStringList names;
        if (tapTarget() != nullptr)
            names << pressAction();
        return names + DrawnWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // The message carries the control's id, as the test in tapTarget() does, so what is
            // sent is what the owner said it takes. Without a target, or when a tap could not
            // reach the text, Press does nothing.
            if (DialogWidget* screen = tapTarget(); screen != nullptr && canAct())
                screen->deliver({MessageKind::ControlTap, ControlIdOf(widget())});
            return;
        }
        DrawnWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // A QLabel holds its text itself; the screens' own static texts and group boxes are read
    // through ControlText.
    QString shownText() const {
        if (auto* label = qobject_cast<QLabel*>(widget()))
            return label->text();
        return ControlText(widget());
    }
    QString fallbackName() const override { return shownText(); }
    // The screen to send a tap to, or null. It takes a control with the kind property, placed
    // directly in a DialogWidget, whose owner takes ControlTap for this id. The property is tested
    // first so that ControlIdOf is asked only for our own controls.
    DialogWidget* tapTarget() const {
        if (!widget()->property(KindProperty).isValid())
            return nullptr;
        auto* screen = dynamic_cast<DialogWidget*>(widget()->parentWidget());
        if (screen == nullptr || screen->owner() == nullptr)
            return nullptr;
        return screen->owner()->takes(MessageKind::ControlTap, ControlIdOf(widget())) ? screen
                                                                                      : nullptr;
    }
};

class ItemsFace;

// One item of a list box or drop-down list.
class ItemFace final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Bound to a row number and not to the row's content: after an insertion or removal the same
    // interface describes whatever now stands at that index.
    ItemFace(QWidget* owner, int index) : owner_(owner), index_(index) {}

    // Turns false when the owner is destroyed or the list shrinks to index_ rows or fewer. The
    // other methods test this before they fetch the item, which would be null for a row that is
    // gone.
    bool isValid() const override { return owner_ && index_ < count(); }
    // A row is no QObject, so Qt can't find its interface through an object; ItemsFace registers
    // it and keeps the id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        if (auto* list = qobject_cast<QListWidget*>(owner_.data())) {
            // A list item may carry a spoken text that differs from the one shown; the shown text
            // serves when none is set. Name and value are the same for an item.
            const QVariant spoken = list->item(index_)->data(Qt::AccessibleTextRole);
            return spoken.isValid() ? spoken.toString() : list->item(index_)->text();
        }
        return static_cast<QComboBox*>(owner_.data())->itemText(index_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid() || !showing())
            return {};
        if (auto* list = qobject_cast<QListWidget*>(owner_.data())) {
            // The row's rectangle is in viewport coordinates and is cut to the viewport. A row 20
            // px high whose top is scrolled 5 px above the edge reports the lower 15 px.
            const QRect r = list->visualItemRect(list->item(index_));
            return DrawnRect(list->viewport(), r.intersected(list->viewport()->rect()));
        }
        // A drop-down's rows live in its popup view, so the place is worked out there and not from
        // the closed box.
        QAbstractItemView* view = static_cast<QComboBox*>(owner_.data())->view();
        const QRect r = view->visualRect(view->model()->index(index_, 0));
        return DrawnRect(view->viewport(), r.intersected(view->viewport()->rect()));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        // selection() gives -1 for no selection, which no index equals.
        s.selected = index_ == selection();
        if (!showing()) {
            s.invisible = true;
            s.offscreen = true;
        } else if (IsCovered(owner_)) {
            s.offscreen = true;
        }
        if (!owner_->isEnabled())
            s.disabled = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast has to come before the conversion to void*: the action interface is a second
        // base, at another address than the first.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // A tap on the item: chosen, and the change told as the user's own.
    void doAction(const QString& action) override {
        // The conditions of DrawnWidget::canAct, repeated since an item is not a DrawnWidget. The
        // row itself need not be in view: one that is scrolled away, or in a closed drop-down, can
        // be chosen too.
        if (action != pressAction() || !isValid() || !owner_->isEnabled() || !owner_->isVisible() ||
            IsCovered(owner_))
            return;
        if (auto* list = qobject_cast<QListWidget*>(owner_.data())) {
            QListWidgetItem* item = list->item(index_);
            list->setCurrentRow(index_);
            list->scrollToItem(item);
            // Setting the row in code emits the change signals but not itemClicked, which Qt sends
            // for a real click. It is emitted by hand so that screens listening for clicks react.
            emit list->itemClicked(item);
            return;
        }
        auto* combo = static_cast<QComboBox*>(owner_.data());
        combo->hidePopup();
        combo->setCurrentIndex(index_);
        // Emitted even when the index was already current, in which case setCurrentIndex reports
        // no change; a user who picks the same entry again causes activated as well.
        emit combo->activated(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QWidget* owner() const { return owner_.data(); }
    int index() const { return index_; }

private:
    // Zero for an owner that is neither list nor combo box, which makes every index invalid.
    int count() const {
        if (auto* list = qobject_cast<QListWidget*>(owner_.data()))
            return list->count();
        if (auto* combo = qobject_cast<QComboBox*>(owner_.data()))
            return combo->count();
        return 0;
    }
    int selection() const {
        if (auto* list = qobject_cast<QListWidget*>(owner_.data())) {
            const QListWidgetItem* item = list->currentItem();
            // In a list the current row and the selected row are separate things: a row can be
            // current and yet not selected, and then nothing counts as selected.
            return item != nullptr && item->isSelected() ? list->currentRow() : -1;
        }
        return static_cast<QComboBox*>(owner_.data())->currentIndex();
    }
    // A list's item while it is scrolled into view; a drop-down's only while it is open.
    bool showing() const {
        // Needs a valid item: callers check isValid() first, since neither the owner nor the row
        // is checked here.
        if (!owner_->isVisible())
            return false;
        if (auto* list = qobject_cast<QListWidget*>(owner_.data())) {
            return list->visualItemRect(list->item(index_)).intersects(list->viewport()->rect());
        }
        QAbstractItemView* view = static_cast<QComboBox*>(owner_.data())->view();
        return view->isVisible() && view->visualRect(view->model()->index(index_, 0))
                                        .intersects(view->viewport()->rect());
    }

    // Becomes null when the widget is destroyed, because a client may still hold the item at that
    // time.
    QPointer<QWidget> owner_;
    int index_;
};

// List boxes and drop-down lists: their items as children.
class ItemsFace final : public DrawnWidget {
public:
    ItemsFace(QWidget* widget, QAccessible::Role role) : DrawnWidget(widget, role) {}
    ~ItemsFace() override {
        // Registering handed the items to QAccessible, which deletes them by id; a plain delete
        // would leave stale entries in its registry.
        for (QAccessible::Id id : items_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        if (auto* list = qobject_cast<QListWidget*>(widget()))
            return list->count();
        // The cast relies on Factory, which creates this class for list widgets and combo boxes
        // alone.
        return static_cast<QComboBox*>(widget())->count();
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills the gap up to the index, so that items_[i] always stands for row i. Asking for row
        // 5 first creates rows 0 to 5. When the list shrinks, the surplus entries stay, report
        // themselves invalid, and serve again if it grows.
        while (static_cast<int>(items_.size()) <= index) {
            auto* item = new ItemFace(widget(), static_cast<int>(items_.size()));
            items_.push_back(QAccessible::registerAccessibleInterface(item));
        }
        return QAccessible::accessibleInterface(items_[static_cast<size_t>(index)]);
    }
    // An item knows its place: a client that asks every item of a long list for its index
    // costs one step per item, not one per item and item before it.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* item = dynamic_cast<const ItemFace*>(child);
        // Rejects interfaces of another kind, items of another list and rows that no longer exist.
        if (item == nullptr || item->owner() != widget() || !item->isValid())
            return -1;
        return item->index();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (auto* list = qobject_cast<QListWidget*>(widget())) {
            // The item under the point, found by the list itself.
            const QPoint at = list->viewport()->mapFromGlobal(LogicalPoint(list, QPoint(x, y)));
            QListWidgetItem* item =
                list->viewport()->rect().contains(at) ? list->itemAt(at) : nullptr;
            return item != nullptr ? child(list->row(item)) : nullptr;
        }
        // For a drop-down the items' rectangles are in screen pixels already, so the point is
        // compared as it came. While the popup is closed they are all empty and the result is
        // null.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* item = child(i);
            if (item->rect().contains(x, y))
                return item;
        }
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            if (auto* combo = qobject_cast<QComboBox*>(widget()))
                return combo->currentText();
            if (auto* list = qobject_cast<QListWidget*>(widget()))
                return list->currentItem() ? list->currentItem()->text() : QString();
        }
        return DrawnWidget::text(t);
    }
    QStringList actionNames() const override {
        QStringList names;
        if (qobject_cast<QComboBox*>(widget()) != nullptr)
            names << showMenuAction();
        return names + DrawnWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction()) {
            auto* combo = qobject_cast<QComboBox*>(widget());
            if (combo != nullptr && canAct()) {
                // Posted for the same reason as a button's menu: the client's call returns before
                // the popup opens, and a combo box destroyed meanwhile cancels it.
                QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
            }
            return;
        }
        DrawnWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Mutable because child() is const in Qt's interface but creates the items on first use.
    mutable std::vector<QAccessible::Id> items_;
};

// Edits: Qt's own interface for them reports the unzoomed place; this one is theirs with the
// drawn places. Changes go through the edit's own checks (digits only, read-only) and report
// the change to the screen as typing does.
class EditFace final : public DrawnWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EditFace(QLineEdit* edit) : DrawnWidget(edit, QAccessible::EditableText) {}

    // The two text interfaces are separate base classes. Each is returned as its own type, because
    // the client casts the void* straight back to the interface it asked for.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return DrawnWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = DrawnWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return edit()->text();
        return DrawnWidget::text(t);
    }
    // A new value goes through change() and may be refused, in which case the edit keeps its old
    // text.
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value)
            change(text);
        else
            DrawnWidget::setText(t, text);
    }

    // ---- text ----
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // A line edit has one selection, number 0; any other number reports 0 to 0. The end is
        // exclusive: with "34" selected in "12345", start is 2 and end is 4.
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + static_cast<int>(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    // Clients give a start and an end, QLineEdit wants a start and a length: 2 to 4 becomes
    // position 2, length 2.
    void addSelection(int start, int end) override { edit()->setSelection(start, end - start); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int start, int end) override { addSelection(start, end); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        // The lower bound matters: mid() takes a negative length as "up to the end", so a reversed
        // range would return the rest of the text instead of nothing.
        return edit()->text().mid(start, std::max(0, end - start));
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    QRect characterRect(int offset) const override {
        const QString all = edit()->text();
        // The position behind the last character is a valid cursor place but no character, so it
        // has no rectangle.
        if (offset < 0 || offset >= all.size())
            return {};
        // From the text's width and the edit's alignment (a text wider than the edit is
        // taken from its start).
        QLineEdit* e = edit();
        const QFontMetrics metrics(e->font());
        // The text is taken to lie 2 px inside the contents rectangle at the left and at the
        // right.
        const QRect area = e->contentsRect().adjusted(2, 0, -2, 0);
        const int width = metrics.horizontalAdvance(all);
        int x = area.left();
        // Alignment matters only while there is room to spare: a centred text 40 px wide in an
        // area of 96 px starts 28 px from the left.
        if (width < area.width()) {
            if (e->alignment() & Qt::AlignHCenter)
                x += (area.width() - width) / 2;
            else if (e->alignment() & Qt::AlignRight)
                x = area.right() - width;
        }
        // Adds the width of the text before the character. The rectangle spans the edit's full
        // height and is at least 1 px wide, even for a character that takes no width.
        x += metrics.horizontalAdvance(all.left(offset));
        return DrawnRect(
            e, QRect(x, 0, std::max(1, metrics.horizontalAdvance(all[offset])), e->height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        QLineEdit* e = edit();
        // The edit itself finds the position, so its real scrolling counts here, unlike in
        // characterRect. The point goes from screen pixels to global logical ones and then into
        // the edit.
        return e->cursorPositionAt(e->mapFromGlobal(LogicalPoint(e, point)));
    }
    // An edit has no scroll call of its own; putting the cursor at the end of the range brings
    // that place into view, and so moves the cursor.
    void scrollToSubstring(int, int end) override { edit()->setCursorPosition(end); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        // The text has no formatting to report: an empty list, for an empty range at the offset.
        return {};
    }

    // ---- changes, as typing makes them ----
    void deleteText(int start, int end) override {
        // The changes build the complete new text and pass it to change(), so the checks judge the
        // result and not the fragment. Deleting 1 to 3 in "1234" proposes "14"; a reversed range
        // deletes nothing.
        QString t = edit()->text();
        t.remove(start, std::max(0, end - start));
        change(t);
    }
    void insertText(int offset, const QString& text) override {
        QString t = edit()->text();
        // Clamped because QString::insert pads with blanks when the position lies beyond the end.
        t.insert(std::clamp(offset, 0, static_cast<int>(t.size())), text);
        change(t);
    }
    void replaceText(int start, int end, const QString& text) override {
        QString t = edit()->text();
        // Done in one step, so the validator sees the final text alone; a deletion followed by an
        // insertion could be refused at the stage in between.
        t.replace(start, std::max(0, end - start), text);
        change(t);
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // The one gate for edits made by a client. The text is taken by value because a validator may
    // rewrite it, and the rewritten form is what gets set.
    void change(QString text) {
        QLineEdit* e = edit();
        // A text longer than the limit is refused as a whole; setText alone would cut it off. One
        // of exactly maxLength() characters passes.
        if (e->isReadOnly() || !canAct() || text.size() > e->maxLength())
            return;
        if (const QValidator* check = e->validator()) {
            int at = 0;
            // setText does not consult the validator, so it is asked here. Only Invalid is
            // refused: an Intermediate text, such as a number not yet complete, is accepted as it
            // is during typing.
            if (check->validate(text, at) == QValidator::Invalid)
                return;
        }
        e->setText(text);
    }
};

// One item of a command bar menu.
class MenuItemFace final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemFace(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    // Bound to the action and not to its position. It becomes invalid when the menu or the action
    // is destroyed, or the action is taken out of the menu.
    bool isValid() const override { return menu_ && action_ && menu_->actions().contains(action_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return QString(action_->text()).remove('&');
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid() || !menu_->isVisible())
            return {};
        // The action's geometry is relative to the menu, which serves as the reference widget for
        // the scaling.
        return DrawnRect(menu_, menu_->actionGeometry(action_));
    }
    QAccessible::Role role() const override {
        // Validity comes first because the action may be gone; an invalid item still answers with
        // the plain role.
        return isValid() && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    // No test for covering layers as in the other faces: the item depends only on whether its menu
    // is open.
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        if (!menu_->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
        }
        if (!action_->isEnabled())
            s.disabled = true;
        if (action_->isCheckable()) {
            s.checkable = true;
            s.checked = action_->isChecked();
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        if (!isValid() || action_->isSeparator())
            return {};
        return {pressAction()};
    }
    // A tap on the item of the open menu: the menu closes and the item's command goes out.
    void doAction(const QString& action) override {
        // The menu has to be open, since a user can't tap an item of a closed one. Separators and
        // disabled items are ignored.
        if (action != pressAction() || !isValid() || action_->isSeparator() ||
            !action_->isEnabled() || !menu_->isVisible())
            return;
        // The lambda keeps its own guarded pointer and does not touch this object, which may be
        // deleted before the timer fires. The command thus runs from the event loop, after the
        // menu is hidden and the client's call has returned.
        const QPointer<QAction> chosen = action_;
        menu_->hide();
        QTimer::singleShot(0, chosen, [chosen] {
            if (chosen)
                chosen->trigger();
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

// Command bar menus: their items as children, at their drawn places.
class MenuFace final : public DrawnWidget {
public:
    explicit MenuFace(QMenu* menu) : DrawnWidget(menu, QAccessible::PopupMenu) {}
    ~MenuFace() override {
        for (QAccessible::Id id : items_) QAccessible::deleteAccessibleInterface(id);
    }

    // Separators are counted too, so child indexes agree with positions in the menu's action list.
    int childCount() const override { return static_cast<int>(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = menu()->actions();
        if (index < 0 || index >= actions.size())
            return nullptr;
        QAction* action = actions[index];
        // Looked up by action, unlike the rows of ItemsFace: when an entry is inserted at the top,
        // the interface of the former first entry moves to index 1 and still means the same
        // command.
        auto it = ids_.find(action);
        if (it == ids_.end()) {
            const QAccessible::Id id =
                QAccessible::registerAccessibleInterface(new MenuItemFace(menu(), action));
            items_.push_back(id);
            it = ids_.emplace(action, id).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            // Comparing pointers works because child() returns the same registered interface for
            // an action each time. Entries not asked for before are created on the way.
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* item = child(i);
            // Both sides are in screen pixels. With the menu closed the rectangles are empty and
            // nothing is found.
            if (item->rect().contains(x, y))
                return item;
        }
        return nullptr;
    }

private:
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
    // The ids to delete in the destructor; ids_ below finds the id that belongs to an action.
    mutable std::vector<QAccessible::Id> items_;
    mutable std::map<const QAction*, QAccessible::Id> ids_;
};

// Screens: the tap actions they registered.
class ScreenFace final : public DrawnWidget {
public:
    explicit ScreenFace(DialogWidget* screen) : DrawnWidget(screen, QAccessible::Pane) {}

    // Read from the screen at each call, so actions registered later show up without a new
    // interface.
    QStringList actionNames() const override {
        QStringList names;
        for (const DialogWidget::TapAction& a : screen()->tapActions) names << a.name;
        return names + DrawnWidget::actionNames();
    }
    void doAction(const QString& action) override {
        for (const DialogWidget::TapAction& a : screen()->tapActions) {
            // The first action of that name is taken. The screen's own names go before Qt's, and a
            // refused one is not passed on. Returning right after deliver() also means the loop
            // does not go on over a list that the message may have changed.
            if (a.name == action) {
                if (canAct())
                    screen()->deliver(a.message);
                return;
            }
        }
        DrawnWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    DialogWidget* screen() const { return static_cast<DialogWidget*>(widget()); }
};

// Null means "not ours" and lets Qt look further. The tests run from particular to general: the Qt
// control classes, then our drawn controls by kind, then screens and prompts, and plain widgets
// last.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Asked once, for the most derived class; the base classes then go to Qt's own.
    if (widget == nullptr || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return new ButtonFace(button);
    if (qobject_cast<QComboBox*>(widget) != nullptr)
        return new ItemsFace(widget, QAccessible::ComboBox);
    if (qobject_cast<QListWidget*>(widget) != nullptr)
        return new ItemsFace(widget, QAccessible::List);
    if (qobject_cast<QLabel*>(widget) != nullptr)
        return new TextFace(widget, QAccessible::StaticText);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return new EditFace(edit);
    if (auto* menu = qobject_cast<QMenu*>(widget))
        return new MenuFace(menu);
    // Checked before ControlKindOf, so that the kind is read only from widgets that carry one.
    if (widget->property(KindProperty).isValid()) {
        switch (ControlKindOf(widget)) {
            case resources::ControlKind::Label:
                return new TextFace(widget, QAccessible::StaticText);
            case resources::ControlKind::GroupBox:
                return new TextFace(widget, QAccessible::Grouping);
            default:
                return nullptr;  // edits keep Qt's own, with its text interface
        }
    }
    if (auto* screen = dynamic_cast<DialogWidget*>(widget))
        return new ScreenFace(screen);
    // The in-window prompts, as a desktop's own: a message box is an alert (its caption the
    // name, its text the description), the chooser a dialog named by its title.
    if (dynamic_cast<DeviceBox*>(widget) != nullptr)
        return new DrawnWidget(widget, QAccessible::AlertMessage);
    if (dynamic_cast<FileChooser*>(widget) != nullptr)
        return new DrawnWidget(widget, QAccessible::Dialog);
    // Our plain widgets (the display, its bars, the prompts): only the place changes.
    if (className == QLatin1String("QWidget"))
        return new DrawnWidget(widget, QAccessible::Client);
    // Other widget classes keep the interface Qt has for them or for their base class.
    return nullptr;
}

}  // namespace

// The rectangle is in the widget's own coordinates. With zoom 1.5 and the screen origin at (0, 0),
// one of 33 x 21 at global (11, 7) gives (16.5, 10.5) and 49.5 x 31.5, rounded to (17, 11) and 50
// x 32. LogicalPoint must stay the inverse of this.
QRect DrawnRect(const QWidget* widget, const QRect& local) {
    const qreal zoom = ZoomOf(widget);
    const QPoint global = widget->mapToGlobal(local.topLeft());
    // Qt keeps a screen's origin and scales the offsets from it.
    const QScreen* screen = widget->screen();
    // Without a screen the origin is (0, 0), so the global position is scaled as a whole.
    const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    const QPointF at = QPointF(global - origin) * zoom + QPointF(origin);
    return QRect(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())),
                 static_cast<int>(std::lround(local.width() * zoom)),
                 static_cast<int>(std::lround(local.height() * zoom)));
}

// Later calls do nothing. Qt caches the interface of a widget once it has been asked for, so this
// belongs before the first widget is shown. The flag has no lock: call it on the GUI thread.
void InstallAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&Factory);
}

}  // namespace marvenna::platform
