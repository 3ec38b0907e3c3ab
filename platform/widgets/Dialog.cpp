/*
 * Implements the screen class on Qt widgets. The constructor turns a layout resource into a hidden
 * widget with its controls, sizes dialog units to the display, and records controls by id; later
 * calls find their target through those records and do nothing once it is gone. Input reaches the
 * screen as messages through deliver(), which asks the message map first and then the default
 * handlers. Changes to visibility, title or command bar are reported to the device window. A modal
 * run is a nested event loop, which endModal() or destroy() leaves.
 */
#include "platform/widgets/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "platform/drawing/QtFont.h"
#include "platform/drawing/QtText.h"
#include "platform/widgets/CommandBar.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogWidget.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Services.h"
#include "resources/Commands.h"

namespace marvenna::platform {

using resources::ControlKind;
using resources::ControlLayout;

namespace {

// The label a control without a caption of its own is known by: the nearest label to its
// left whose middle lies within the control's rows, with no other control between the two
// (the map's name text is not the "E/W" label's, an edit and buttons away), else the
// nearest label right above it (at most MaxLabelGap units) that overlaps its columns.
constexpr int MaxLabelGap = 10;  // [dialog units]

// Whether a control other than group boxes lies in the row of `control` between the right
// edge of `label` and the left edge of `control`.
bool ControlBetween(std::span<const ControlLayout> controls, const ControlLayout& label,
                    const ControlLayout& control) {
    for (const ControlLayout& other : controls) {
        if (&other == &label || &other == &control || other.kind == ControlKind::GroupBox)
            continue;
        // Strict comparisons: rows that merely touch do not share a row. A control covering rows
        // 10 to 20 is not in the row of one starting at 20.
        const bool inRow =
            other.y < control.y + control.height && control.y < other.y + other.height;
        // Two units of overlap are tolerated at either end. With a label at x 10, width 30, and a
        // control at x 60, another control counts as between when it starts at 38 or later and
        // ends at 62 or earlier.
        const bool between =
            other.x >= label.x + label.width - 2 && other.x + other.width <= control.x + 2;
        if (inRow && between)
            return true;
    }
    return false;
}

const ControlLayout* LabelBeside(std::span<const ControlLayout> controls,
                                 const ControlLayout& control) {
    // Both candidates are gathered in one pass, because whether the left one is usable is only
    // known after the loop.
    const ControlLayout* left = nullptr;
    const ControlLayout* above = nullptr;
    for (const ControlLayout& other : controls) {
        // A label without text cannot name anything, and the control being named may itself be a
        // label, so it must not find itself.
        if (other.kind != ControlKind::Label || other.text[0] == '\0' || &other == &control)
            continue;
        const int middle = other.y + other.height / 2;
        const bool sameRow = middle >= control.y && middle <= control.y + control.height;
        const bool overlapsColumns =
            other.x < control.x + control.width && control.x < other.x + other.width;
        // Negative when the label reaches into the control's rows. A label at y 28, height 8,
        // above a control at y 40 gives 4 and is accepted; the test below allows -2 up to
        // MaxLabelGap.
        const int gapAbove = control.y - (other.y + other.height);
        if (sameRow && other.x + other.width <= control.x + 2) {
            // The greatest x wins, which is the label closest to the control; the first one found
            // is kept on a tie.
            if (left == nullptr || other.x > left->x)
                left = &other;
        } else if (overlapsColumns && gapAbove >= -2 && gapAbove <= MaxLabelGap) {
            if (above == nullptr || other.y > above->y)
                above = &other;
        }
    }
    // Only the nearest left label is tested. If something stands between, the search falls back to
    // the label above, not to one further left.
    if (left != nullptr && ControlBetween(controls, *left, control))
        left = nullptr;
    return left != nullptr ? left : above;
}

// Edits and lists hold content, which says nothing about their purpose, so they are named by a
// neighbouring label even when the layout gives them a text.
bool NamedByItsText(const ControlLayout& control) {
    switch (control.kind) {
        case ControlKind::Edit:
        case ControlKind::ListBox:
        case ControlKind::DropDownList:
            return false;
        default:
            return control.text[0] != '\0';
    }
}

}  // namespace

// The state behind a Dialog, kept here so that the header needs no Qt type.
struct Dialog::Impl {
    const resources::ScreenLayout& layout;
    Dialog* host;
    // Not owned. A panel adds itself in its constructor and removes itself in its destructor.
    std::vector<Dialog*> panels;
    // A guarded pointer: it turns null when Qt deletes the widget, for instance together with its
    // parent, and exists() relies on that.
    QPointer<DialogWidget> widget;
    QFont font;
    int baseX = 1;  // average character width [px]
    int baseY = 1;  // character height [px]
    std::map<int, QPointer<QWidget>> controls;
    // Points into layout.controls, so the layout must stay alive. Unlike controls, it is not
    // emptied by destroy().
    std::map<int, const ControlLayout*> controlLayouts;
    std::u16string title;
    // Set before onInit() runs and not reset by destroy(), so onInit() runs at most once per
    // object.
    bool created = false;
    // True only while onInit() runs; defaultCommand() uses it to treat an early OK or cancel as
    // the end of a modal run.
    bool initialising = false;
    // Points at the local loop inside runModal(); non-null means a modal run is in progress.
    QEventLoop* loop = nullptr;
    // The result of an endModal() that came while no loop was running; runModal() looks at it
    // after create().
    std::optional<int> pendingEnd;
    const resources::MenuBar* menu = nullptr;
    const resources::ToolBar* tools = nullptr;

    Impl(const resources::ScreenLayout& l, Dialog* h) : layout(l), host(h) {}

    // Null both for an unknown id and for a control whose widget is gone, so callers need a single
    // test.
    QWidget* control(int id) const {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second.data();
    }
    DeviceWindow* device() const { return DeviceWindow::current(); }
    void notifyDevice() const {
        if (DeviceWindow* d = device())
            d->screensChanged();
    }
};

// The order matters: the font gives the dialog units, the units give every pixel size, and the
// parent must be known before the widget is made.
Dialog::Dialog(const resources::ScreenLayout& layout, Dialog* host)
    : impl_(std::make_unique<Impl>(layout, host)) {
    Impl& d = *impl_;
    d.title = ToU16(QString::fromUtf8(layout.title));
    d.font = DialogQFont(layout.font);
    const QFontMetrics metrics(d.font);
    // The 52 letters' total width is averaged and rounded to the nearest pixel: 312 px gives 312 /
    // 26 = 12, then 13 / 2 = 6; 338 px gives 13, then 14 / 2 = 7.
    const int alphabetWidth =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    d.baseX = std::max(1, (alphabetWidth / 26 + 1) / 2);
    d.baseY = std::max(1, CellHeight(d.font));
    // The handheld's faces were smaller than their free stand-ins here: a layout that would
    // not fit the room it has gets a smaller dialog unit, so that nothing is cut off or
    // hidden behind the task and command bars.
    const int roomWidth = DeviceWindow::Width;
    const int roomHeight =
        layout.fullScreen ? DeviceWindow::Height : DeviceWindow::ClientArea.height();
    // A horizontal unit is a quarter of baseX, so both sides are compared in quarter pixels. With
    // 240 px of room, 180 units at baseX 6 need 1080 against 960; baseX becomes 960 / 180 = 5 and
    // the layout takes 225 px.
    if (layout.width > 0 && layout.width * d.baseX > roomWidth * 4) {
        d.baseX = std::max(1, roomWidth * 4 / layout.width);
    }
    // The same for height, where a unit is an eighth of baseY. Rounding down keeps the result
    // within the room, except that the unit never drops below 1.
    if (layout.height > 0 && layout.height * d.baseY > roomHeight * 8) {
        d.baseY = std::max(1, roomHeight * 8 / layout.height);
    }

    // A panel's widget becomes a child of its host's widget. If the host's widget is already gone
    // the device window is the parent, yet the panel still registers with the host and takes its
    // layout's size.
    QWidget* parent = host != nullptr && host->widget() != nullptr
                          ? static_cast<QWidget*>(host->widget())
                          : static_cast<QWidget*>(&DeviceWindow::instance());
    d.widget = new DialogWidget(*this, parent);
    d.widget->hide();
    d.widget->setFont(d.font);
    if (host != nullptr) {
        host->impl_->panels.push_back(this);
        d.widget->setGeometry(0, 0, unitsToPixelsX(layout.width), unitsToPixelsY(layout.height));
    } else {
        d.widget->setGeometry(DeviceWindow::ClientArea);
    }
    d.widget->setAccessibleName(QString::fromUtf8(layout.title));
    d.widget->setAccessibleDescription(QString("screen %1").arg(layout.resourceId));

    for (const ControlLayout& c : layout.controls) {
        const QRect pixels(unitsToPixelsX(c.x), unitsToPixelsY(c.y), unitsToPixelsX(c.width),
                           unitsToPixelsY(c.height));
        // Created as a child structure of the screen's widget, so deleting that widget in
        // destroy() takes the controls with it.
        QWidget* w = CreateControlWidget(*d.widget, c, pixels, d.font);
        QString name = QString::fromUtf8(c.text);
        // A static text is known by what it shows; until it shows something, by its label.
        if (!NamedByItsText(c) || (c.kind == ControlKind::Label && name.isEmpty())) {
            if (const ControlLayout* label = LabelBeside(layout.controls, c))
                name = QString::fromUtf8(label->text);
        }
        // The ampersand marks a shortcut letter and is not part of the spoken name: "&Save"
        // becomes "Save".
        w->setAccessibleName(name.remove('&'));
        w->setAccessibleDescription(QString("id %1").arg(c.id));
        // A control without an id is drawn but cannot be reached by the id functions. If an id
        // occurs twice, the later control replaces the earlier one in both maps.
        if (c.id != resources::NoId) {
            d.controls[c.id] = w;
            d.controlLayouts[c.id] = &c;
        }
    }
}

// The window goes first, while the host and panel links are still intact; then this screen leaves
// its host's list. Panels that outlive it lose their host pointer, which would otherwise dangle.
Dialog::~Dialog() {
    destroy();
    if (impl_->host != nullptr) {
        auto& siblings = impl_->host->impl_->panels;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (Dialog* panel : impl_->panels) panel->impl_->host = nullptr;
}

void Dialog::create() {
    Impl& d = *impl_;
    if (d.created || !exists())
        return;
    // Set before onInit(), so that a create() or runModal() called from inside it does not start
    // the initialisation again.
    d.created = true;
    d.initialising = true;
    onInit();
    d.initialising = false;
}

bool Dialog::isCreated() const {
    return impl_->created;
}

void Dialog::destroy() {
    Impl& d = *impl_;
    // Panels go first: their widgets are children of this one, and deleting it first would remove
    // them without their own clean-up. The loop runs over a copy so that a panel leaving the list
    // meanwhile cannot upset it.
    for (Dialog* panel : std::vector<Dialog*>(d.panels)) panel->destroy();
    // A screen may be destroyed when the services are not installed; there are then no timers to
    // stop.
    if (Services::installed())
        Services::timers().stopAll(*this);
    // This only asks the loop to stop. runModal() clears the pointer once exec() has returned.
    if (d.loop != nullptr)
        d.loop->exit(0);
    // Skipped when the widget is already gone, which makes a second destroy() harmless and tells
    // the device window just once.
    if (d.widget) {
        d.widget->detach();
        // The command bar is built on the display's bar area, not on this widget, so it needs a
        // deletion of its own.
        if (d.widget->commandBar)
            delete d.widget->commandBar.data();
        delete d.widget.data();
        d.widget = nullptr;
        d.controls.clear();
        d.notifyDevice();
    }
}

bool Dialog::exists() const {
    return !impl_->widget.isNull();
}
int Dialog::resourceId() const {
    return impl_->layout.resourceId;
}
Dialog* Dialog::host() const {
    return impl_->host;
}
DialogWidget* Dialog::widget() const {
    return impl_->widget.data();
}

void Dialog::show() {
    DialogWidget* w = widget();
    if (w == nullptr)
        return;
    w->show();
    w->raise();
    // A panel opens over its host's corner, but the host's own controls (the mode buttons
    // of Navigate, the panel buttons of Setup) stay visible and usable above it.
    if (Dialog* h = impl_->host; h != nullptr && h->impl_ != nullptr) {
        // This map holds only controls with an id; controls without one stay beneath the panel.
        for (auto& [id, control] : h->impl_->controls) {
            if (control)
                control->raise();
        }
    }
    impl_->notifyDevice();
}

void Dialog::hide() {
    DialogWidget* w = widget();
    if (w == nullptr)
        return;
    // Hiding leaves a modal loop running; endModal() is the way to finish it.
    w->hide();
    impl_->notifyDevice();
}

bool Dialog::isVisible() const {
    return widget() != nullptr && widget()->isVisible();
}

void Dialog::setFocus() {
    DialogWidget* w = widget();
    if (w == nullptr)
        return;
    // Keys go to the focus widget of the active window, so the window is activated before the
    // focus is set.
    w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

bool Dialog::hasFocus() const {
    DialogWidget* w = widget();
    if (w == nullptr)
        return false;
    // Climbs from the focused widget to the first screen around it. Focus inside a panel stops at
    // the panel, so the host answers false.
    for (QWidget* f = w->window()->focusWidget(); f != nullptr; f = f->parentWidget()) {
        if (auto* screen = dynamic_cast<DialogWidget*>(f))
            return screen == w;
    }
    return false;
}

void Dialog::repaint() {
    DialogWidget* w = widget();
    if (w == nullptr)
        return;
    w->requestFullRepaint();
    // Direct children include the widgets of hosted panels as well as controls. update() only
    // schedules a paint, so repeated calls merge into one.
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->update();
}

void Dialog::drawBeforePaint(const PixelRect& area) {
    if (DialogWidget* w = widget())
        w->drawBeforePaint(QRect(area.x, area.y, area.width, area.height));
}

void Dialog::move(int x, int y, int width, int height) {
    if (DialogWidget* w = widget())
        w->setGeometry(x, y, width, height);
}

PixelRect Dialog::rect() const {
    DialogWidget* w = widget();
    if (w == nullptr)
        return {};
    const QRect g = w->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

int Dialog::runModal() {
    Impl& d = *impl_;
    // A second loop on the same screen would overwrite the pointer to the first, so a nested call
    // is refused with -1, as is a destroyed screen.
    if (d.loop != nullptr || !exists())
        return -1;
    // Cleared before create(), so that a result stored by endModal() during onInit() survives
    // until the test below.
    d.pendingEnd.reset();
    create();
    if (d.pendingEnd) {
        hide();
        return *d.pendingEnd;
    }
    show();
    setFocus();
    QEventLoop loop;
    // The pointer must be set before exec(), since handlers running inside it call endModal() or
    // destroy(), which reach the loop through it.
    d.loop = &loop;
    const int result = loop.exec();
    // The loop is a local variable, so the pointer may not outlive this call; clearing it also
    // permits the next modal run.
    d.loop = nullptr;
    hide();
    return result;
}

// With a loop running, the result travels through its exit code, and runModal() returns after the
// current handler has finished. Otherwise the result waits in pendingEnd.
void Dialog::endModal(int result) {
    Impl& d = *impl_;
    if (d.loop != nullptr)
        d.loop->exit(result);
    else
        d.pendingEnd = result;
    hide();
}

bool Dialog::isInModalRun() const {
    return impl_->loop != nullptr;
}

void Dialog::setTitle(const std::u16string& title) {
    // The title lives outside the widget and can still be read after destroy().
    impl_->title = title;
    if (DialogWidget* w = widget())
        w->setAccessibleName(ToQString(title));
    impl_->notifyDevice();
}

std::u16string Dialog::title() const {
    return impl_->title;
}

// ---- controls ----

bool Dialog::hasControl(int id) const {
    return impl_->control(id) != nullptr;
}

void Dialog::setText(int id, const std::u16string& text) {
    QWidget* c = impl_->control(id);
    if (c == nullptr)
        return;
    const QString value = ToQString(text);
    // A text the control shows already costs nothing: no layout, no repaint (the readouts
    // are set on every sentence, most of them to what they show).
    if (ControlText(c) == value)
        return;
    SetControlText(c, value);
    const ControlLayout* layout = impl_->controlLayouts[id];
    // A label that is emptied is named by its neighbour again, as in the constructor: cleared next
    // to "Speed", it is announced as "Speed". Edits and lists match neither branch and keep the
    // name they were given when built.
    if (layout != nullptr && layout->kind == ControlKind::Label) {
        QString name = QString(value).remove('&');
        if (name.isEmpty()) {
            if (const ControlLayout* label = LabelBeside(impl_->layout.controls, *layout))
                name = QString::fromUtf8(label->text).remove('&');
        }
        c->setAccessibleName(name);
    } else if (layout != nullptr && NamedByItsText(*layout)) {
        c->setAccessibleName(QString(value).remove('&'));
    }
}

std::u16string Dialog::getText(int id) const {
    QWidget* c = impl_->control(id);
    return c == nullptr ? std::u16string() : ToU16(ControlText(c));
}

void Dialog::setInt(int id, int32_t value, bool isSigned) {
    // The cast reinterprets the 32 bits: -1 with isSigned false is written as 4294967295.
    const QString text =
        isSigned ? QString::number(value) : QString::number(static_cast<uint32_t>(value));
    setText(id, ToU16(text));
}

int32_t Dialog::getInt(int id, bool* ok, bool isSigned) const {
    const std::u16string text = getText(id);
    size_t at = 0;
    auto blank = [&](size_t i) { return i < text.size() && (text[i] == u' ' || text[i] == u'\t'); };
    while (blank(at)) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    int64_t value = 0;
    size_t digits = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at] - u'0');
        ++at;
        ++digits;
        // Stopping just past the unsigned 32-bit maximum keeps a long digit string from
        // overflowing the 64-bit value. The range tests below then reject it, whether or not
        // digits remain.
        if (value > int64_t{std::numeric_limits<uint32_t>::max()})
            break;
    }
    while (blank(at)) ++at;
    // Negated in 64 bits, so that -2147483648 is accepted although 2147483648 does not fit a
    // signed 32-bit number.
    const int64_t signedValue = negative ? -value : value;
    // There must be a digit and nothing left over: "-" has no digits, and "12a" stops at position
    // 2 of 3, so both are invalid.
    bool valid = digits > 0 && at == text.size();
    if (isSigned) {
        valid = valid && signedValue >= std::numeric_limits<int32_t>::min() &&
                signedValue <= std::numeric_limits<int32_t>::max();
    } else {
        // A minus sign is refused even for "-0"; a plus sign is accepted.
        valid = valid && !negative && value <= int64_t{std::numeric_limits<uint32_t>::max()};
    }
    if (ok != nullptr)
        *ok = valid;
    if (!valid)
        return 0;
    // Large unsigned values come back as the same bits in a signed type: 4294967295 returns -1,
    // and the caller casts it back to uint32_t.
    return isSigned ? static_cast<int32_t>(signedValue)
                    : static_cast<int32_t>(static_cast<uint32_t>(value));
}

void Dialog::setCheck(int id, bool checked) {
    if (auto* box = dynamic_cast<QAbstractButton*>(impl_->control(id))) {
        // Signals are blocked so that a change made by the program is not reported as if the user
        // had tapped the button. The list and combo functions below do the same.
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
        box->update();
    }
}

bool Dialog::isChecked(int id) const {
    auto* box = dynamic_cast<QAbstractButton*>(impl_->control(id));
    return box != nullptr && box->isChecked();
}

int Dialog::listAdd(int id, const std::u16string& text) {
    return listInsert(id, -1, text);
}

int Dialog::listInsert(int id, int index, const std::u16string& text) {
    auto* list = dynamic_cast<QListWidget*>(impl_->control(id));
    return list == nullptr ? -1 : InsertListItem(list, index, ToQString(text));
}

void Dialog::listAddAll(int id, const std::vector<std::u16string>& texts) {
    auto* list = dynamic_cast<QListWidget*>(impl_->control(id));
    if (list == nullptr)
        return;
    QStringList all;
    all.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::u16string& text : texts) all << ToQString(text);
    AppendListItems(list, all);
}

void Dialog::listDelete(int id, int index) {
    auto* list = dynamic_cast<QListWidget*>(impl_->control(id));
    if (list == nullptr || index < 0 || index >= list->count())
        return;
    const QSignalBlocker quiet(list);
    // takeItem() hands the item over to the caller, which has to delete it.
    delete list->takeItem(index);
    // Qt may move the current row to a neighbour when an item is taken; this leaves nothing
    // selected instead.
    list->setCurrentRow(-1);
}

void Dialog::listClear(int id) {
    if (auto* list = dynamic_cast<QListWidget*>(impl_->control(id))) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
}

int Dialog::listCount(int id) const {
    auto* list = dynamic_cast<QListWidget*>(impl_->control(id));
    return list == nullptr ? 0 : list->count();
}

std::u16string Dialog::listItem(int id, int index) const {
    auto* list = dynamic_cast<QListWidget*>(impl_->control(id));
    if (list == nullptr || index < 0 || index >= list->count())
        return {};
    return ToU16(list->item(index)->text());
}

int Dialog::listSelection(int id) const {
    auto* list = dynamic_cast<QListWidget*>(impl_->control(id));
    // In Qt the current item and the selected item are separate things; a row that is current but
    // not selected is reported as no selection.
    if (list == nullptr || list->currentItem() == nullptr || !list->currentItem()->isSelected())
        return -1;
    return list->currentRow();
}

void Dialog::listSelect(int id, int index) {
    auto* list = dynamic_cast<QListWidget*>(impl_->control(id));
    if (list == nullptr)
        return;
    const QSignalBlocker quiet(list);
    if (index < 0 || index >= list->count()) {
        list->setCurrentRow(-1);
        list->clearSelection();
    } else {
        list->setCurrentRow(index);
    }
}

int Dialog::comboAdd(int id, const std::u16string& text) {
    auto* combo = dynamic_cast<QComboBox*>(impl_->control(id));
    if (combo == nullptr)
        return -1;
    // Both are saved before inserting: a sorted insertion can shift the selected item, and Qt
    // selects the first item added to an empty combo box by itself.
    const int selected = combo->currentIndex();
    const QString selectedText = combo->currentText();
    const int at = InsertListItem(combo, -1, ToQString(text));
    // Adding keeps the selection where it was (or none), as the handheld's list did.
    const QSignalBlocker quiet(combo);
    // The old choice is found again by text, because its index may have changed. With equal texts
    // in the list, the first match becomes the selection.
    combo->setCurrentIndex(selected < 0 ? -1 : combo->findText(selectedText));
    return at;
}

void Dialog::comboClear(int id) {
    if (auto* combo = dynamic_cast<QComboBox*>(impl_->control(id))) {
        const QSignalBlocker quiet(combo);
        combo->clear();
    }
}

int Dialog::comboCount(int id) const {
    auto* combo = dynamic_cast<QComboBox*>(impl_->control(id));
    return combo == nullptr ? 0 : combo->count();
}

std::u16string Dialog::comboItem(int id, int index) const {
    auto* combo = dynamic_cast<QComboBox*>(impl_->control(id));
    if (combo == nullptr || index < 0 || index >= combo->count())
        return {};
    return ToU16(combo->itemText(index));
}

int Dialog::comboSelection(int id) const {
    auto* combo = dynamic_cast<QComboBox*>(impl_->control(id));
    return combo == nullptr ? -1 : combo->currentIndex();
}

void Dialog::comboSelect(int id, int index) {
    auto* combo = dynamic_cast<QComboBox*>(impl_->control(id));
    if (combo == nullptr)
        return;
    const QSignalBlocker quiet(combo);
    // An index of -1 means no selection in Qt, and any index out of range is mapped to it.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void Dialog::showControl(int id) {
    if (QWidget* c = impl_->control(id)) {
        c->show();
        c->update();
    }
}

void Dialog::hideControl(int id) {
    if (QWidget* c = impl_->control(id))
        c->hide();
}

bool Dialog::isControlShown(int id) const {
    QWidget* c = impl_->control(id);
    // isHidden() tells the control's own state; isVisible() would be false for all controls while
    // the screen itself is hidden.
    return c != nullptr && !c->isHidden();
}

void Dialog::enableControl(int id, bool enabled) {
    if (QWidget* c = impl_->control(id))
        c->setEnabled(enabled);
}

bool Dialog::isControlEnabled(int id) const {
    QWidget* c = impl_->control(id);
    return c != nullptr && c->isEnabled();
}

void Dialog::setFont(int id, const Font& font) {
    if (QWidget* c = impl_->control(id))
        SetControlFont(c, ToQFont(font));
}

void Dialog::moveControl(int id, int x, int y, int width, int height) {
    if (QWidget* c = impl_->control(id))
        c->setGeometry(x, y, width, height);
}

PixelRect Dialog::controlRect(int id) const {
    QWidget* c = impl_->control(id);
    if (c == nullptr)
        return {};
    const QRect g = c->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void Dialog::repaintControl(int id) {
    if (QWidget* c = impl_->control(id))
        c->update();
}

int Dialog::unitsToPixelsX(int units) const {
    // Rounds to the nearest pixel, halves away from zero, in 64 bits to avoid overflow. At baseX
    // 5, 10 units are 50 quarters, or 12.5 px: (50 + 2) / 4 = 13, and -10 units give -13.
    const int64_t scaled = int64_t{units} * impl_->baseX;
    return static_cast<int>(scaled >= 0 ? (scaled + 2) / 4 : (scaled - 2) / 4);
}

int Dialog::unitsToPixelsY(int units) const {
    // The same rounding in eighths: 5 units at baseY 12 make 60, and (60 + 4) / 8 = 8 for 7.5 px.
    const int64_t scaled = int64_t{units} * impl_->baseY;
    return static_cast<int>(scaled >= 0 ? (scaled + 4) / 8 : (scaled - 4) / 8);
}

// ---- timers ----

void Dialog::startTimer(int timerId, int periodMs) {
    // destroy() has stopped the timers, so a destroyed screen must not start new ones.
    if (exists())
        Services::timers().start(*this, timerId, periodMs);
}

void Dialog::stopTimer(int timerId) {
    if (Services::installed())
        Services::timers().stop(*this, timerId);
}

void Dialog::onTimerExpired(int timerId) {
    // An expiry that arrives after the window is gone is dropped, so handlers do not run for a
    // destroyed screen.
    if (exists())
        deliver({MessageKind::Timer, timerId});
}

// ---- shell ----

void Dialog::hideTitleOkButton() {
    if (DialogWidget* w = widget())
        w->doneButton = false;
    impl_->notifyDevice();
}

void Dialog::setUpFullScreen(bool doneButton) {
    DialogWidget* w = widget();
    if (w == nullptr)
        return;
    w->doneButton = doneButton;
    // A panel keeps its place inside its host; only a top-level screen is resized.
    if (impl_->host == nullptr)
        w->setGeometry(DeviceWindow::ClientArea);
    impl_->notifyDevice();
}

void Dialog::createCommandBar(const resources::MenuBar* menu, const resources::ToolBar* tools) {
    DialogWidget* w = widget();
    if (w == nullptr)
        return;
    delete w->commandBar.data();
    // The callback holds a guarded pointer, so a command arriving after the screen's widget is
    // gone is dropped instead of reaching a deleted object.
    QPointer<DialogWidget> target = w;
    auto sink = [target](int command) {
        if (command == resources::commands::TouchLock) {
            DeviceWindow& window = DeviceWindow::instance();
            window.setTouchLocked(!window.isTouchLocked());
        } else if (target) {
            target->deliver({MessageKind::Command, command});
        }
    };
    w->commandBar =
        new CommandBarWidget(menu, tools, sink, DeviceWindow::instance().commandBarArea());
    w->commandBar->setAccessibleName(QString::fromUtf8(impl_->layout.title) + " command bar");
    // A new bar starts shown, even if showCommandBar(false) had hidden the one it replaces.
    w->commandBarShown = true;
    impl_->notifyDevice();
}

void Dialog::showCommandBar(bool shown) {
    if (DialogWidget* w = widget())
        w->commandBarShown = shown;
    impl_->notifyDevice();
}

bool Dialog::hasCommandBar() const {
    return widget() != nullptr && widget()->commandBar;
}

bool Dialog::isCommandBarShown() const {
    return hasCommandBar() && widget()->commandBarShown;
}

void Dialog::checkMenuItem(int command, bool checked) {
    if (hasCommandBar())
        static_cast<CommandBarWidget*>(widget()->commandBar.data())
            ->setItemChecked(command, checked);
}

bool Dialog::isMenuItemChecked(int command) const {
    return hasCommandBar() &&
           static_cast<CommandBarWidget*>(widget()->commandBar.data())->isItemChecked(command);
}

void Dialog::enableMenuItem(int command, bool enabled) {
    if (hasCommandBar())
        static_cast<CommandBarWidget*>(widget()->commandBar.data())
            ->setItemEnabled(command, enabled);
}

// ---- accessibility ----

namespace {

void AddTapAction(DialogWidget* w, const QString& name, const Message& tap) {
    if (w == nullptr)
        return;
    // Names are unique in the list: a known name gets the new message in place and keeps its
    // position.
    for (DialogWidget::TapAction& action : w->tapActions) {
        if (action.name == name) {
            action.message = tap;
            return;
        }
    }
    w->tapActions.push_back({name, tap});
}

}  // namespace

void Dialog::addTapAction(const std::u16string& name, int x, int y) {
    AddTapAction(widget(), ToQString(name), {MessageKind::Tap, AnyId, x, y});
}

void Dialog::addControlTapAction(const std::u16string& name, int id) {
    AddTapAction(widget(), ToQString(name), {MessageKind::ControlTap, id});
}

bool Dialog::takes(MessageKind kind, int id) const {
    const MessageMapBase* map = messageMap();
    return map != nullptr && map->binds(kind, id);
}

// ---- messages ----

bool Dialog::deliver(const Message& message) {
    // The map comes first, so an entry of the screen overrides the default handling of the same
    // message.
    if (const MessageMapBase* map = messageMap(); map != nullptr && map->dispatch(*this, message))
        return true;
    // Commands and timers count as taken even when the default handler drops them; for example, an
    // unbound command 7 does nothing but returns true. Other kinds without an entry return false.
    switch (message.kind) {
        case MessageKind::Command:
            defaultCommand(message.id);
            return true;
        case MessageKind::Timer:
            defaultTimer(message.id);
            return true;
        default:
            return false;
    }
}

void Dialog::defaultCommand(int commandId) {
    if (commandId != OkCommand && commandId != 2)
        return;
    // The command id becomes the modal result. During onInit() no loop exists yet, so endModal()
    // stores it and runModal() returns without ever showing the screen.
    if (impl_->loop != nullptr || impl_->initialising)
        endModal(commandId);
    else
        hide();
}

void Dialog::defaultTimer(int) {}

ControlColours Dialog::colours(int) {
    return {};
}

}  // namespace marvenna::platform
