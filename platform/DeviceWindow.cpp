/*
 * Draws a small device's display as one fixed-size window: a task bar on top, a command bar below,
 * and the screens and prompts between them as child widgets. The stacking order of the children
 * decides which screen is active. Methods that change a screen, prompt, bar or notice store the
 * new state and then call screensChanged(), which works out titles, visibility and order afresh.
 * Prompts form a stack of their own and take precedence over screens and notices. A notice
 * replaces the title until its timer expires or it is cleared.
 */
#include "platform/DeviceWindow.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "platform/Accessibility.h"
#include "platform/Dialog.h"
#include "platform/DialogWidget.h"
#include "platform/MessageMap.h"
#include "platform/NightPalette.h"
#include "platform/PointerPixels.h"
#include "platform/QtText.h"
#include "platform/Services.h"

namespace marvenna::platform {

namespace {

// The newest window; each one remembers its predecessor and puts it back when destroyed.
DeviceWindow* g_current = nullptr;

// The bars' day colours; every one is drawn in the shown scheme (NightPalette.h).
constexpr ColourRef TaskBarColour = MakeColour(0x10, 0x2C, 0x6C);
constexpr ColourRef CommandBarColour = MakeColour(0xD8, 0xD8, 0xD8);
constexpr ColourRef NoticeColour = MakeColour(0xFF, 0xE0, 0x66);  // light yellow on the blue
constexpr ColourRef Black = MakeColour(0, 0, 0);
constexpr ColourRef White = MakeColour(0xFF, 0xFF, 0xFF);
constexpr ColourRef IconGreen = MakeColour(0x2E, 0x7D, 0x32);
constexpr ColourRef IconRed = MakeColour(0xE5, 0x39, 0x35);

constexpr int StartIconSize = 20;  // [px]
constexpr int NoticeTimerId = 1;

// The start icon: a compass rose in a circle.
void DrawStartIcon(QPainter& painter, const QRect& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(InkColour(White), 1));
    painter.setBrush(FillColour(IconGreen));
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    const QPointF c = QRectF(box).center();
    // Leaves 3 px between the needle and the box. For the 20 px icon r is 10 - 3 = 7, so each half
    // of the needle is 7 px long and about 4.7 px wide at the centre.
    const qreal r = box.width() / 2.0 - 3;
    QPainterPath north;
    north.moveTo(c.x(), c.y() - r);
    north.lineTo(c.x() + r / 3, c.y());
    north.lineTo(c.x() - r / 3, c.y());
    north.closeSubpath();
    painter.fillPath(north, InkColour(IconRed));
    QPainterPath south;
    south.moveTo(c.x(), c.y() + r);
    south.lineTo(c.x() + r / 3, c.y());
    south.lineTo(c.x() - r / 3, c.y());
    south.closeSubpath();
    painter.fillPath(south, InkColour(White));
    painter.restore();
}

}  // namespace

// Paints the icon, the title or notice, and the "ok" button that closes the active screen's
// dialogue through a command. It holds a plain pointer to that screen, so setScreen() must be
// called again whenever the active screen changes.
class TaskBarWidget final : public QWidget {
public:
    explicit TaskBarWidget(QWidget* parent) : QWidget(parent) {
        setAccessibleName("task bar");
        done_ = new QPushButton("ok", this);
        done_->setAccessibleName("ok");
        done_->setAccessibleDescription("id 1");
        // A tap on "ok" must not pull the focus away from the field being edited.
        done_->setFocusPolicy(Qt::NoFocus);
        done_->setGeometry(DeviceWindow::Width - 30, 3, 27, DeviceWindow::TaskBarHeight - 6);
        done_->hide();
        QObject::connect(done_, &QPushButton::clicked, this, [this] {
            // The target is null while a prompt is up or no screen is active.
            if (target_ != nullptr) target_->deliver({MessageKind::Command, OkCommand});
        });
    }
    void setScreen(Dialog* screen, const QString& title, bool doneButton) {
        target_ = screen;
        title_ = title;
        done_->setVisible(doneButton);
        update();
    }
    // A notice in place of the title; empty: the title again.
    void setNotice(const QString& notice) {
        notice_ = notice;
        setAccessibleDescription(notice);
        update();
    }
    bool startIcon = true;
    const QString& title() const { return title_; }
    const QString& shownText() const { return notice_.isEmpty() ? title_ : notice_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), FillColour(TaskBarColour));
        int x = 4;
        if (startIcon) {
            DrawStartIcon(painter, QRect(x, (height() - StartIconSize) / 2, StartIconSize,
                                         StartIconSize));
            x += StartIconSize + 6;
        }
        QFont font("Tahoma");
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        // With the icon the text starts at x = 4 + 20 + 6 = 30. The 34 px kept free on the right
        // end the text 4 px before the "ok" button, whose left edge lies 30 px from the border.
        const QRect room(x, 0, width() - x - 34, height());
        if (notice_.isEmpty()) {
            painter.setPen(InkColour(White));
            painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, title_);
        } else {
            // A long file name loses its middle, never its end.
            painter.setPen(InkColour(NoticeColour));
            painter.drawText(
                room, Qt::AlignLeft | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(notice_, Qt::ElideMiddle, room.width()));
        }
    }

private:
    QPushButton* done_;
    Dialog* target_ = nullptr;
    QString title_;
    QString notice_;
};

// The input-panel button: a small keyboard picture; the program has no input panel, so
// a tap does nothing.
class InputPanelButton final : public QWidget {
public:
    explicit InputPanelButton(QWidget* parent) : QWidget(parent) {
        setAccessibleName("input panel");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect body(4, 7, width() - 8, height() - 14);
        painter.fillRect(body, FillColour(White));
        painter.setPen(InkColour(Black));
        painter.drawRect(body);
        // Two rows of dots stand for the keys. At the button's width of 28 the body runs from x =
        // 4 to 23, which gives dots at 6, 9, 12, 15 and 18.
        for (int row = 0; row < 2; ++row)
            for (int key = body.left() + 2; key + 2 < body.right(); key += 3)
                painter.drawPoint(key, body.top() + 3 + row * 4);
        painter.drawLine(body.left() + 5, body.bottom() - 2, body.right() - 5, body.bottom() - 2);
    }
};

DeviceWindow::DeviceWindow() : previous_(g_current) {
    g_current = this;
    InstallAccessibility();
    InstallWholePixelPointer();
    setWindowTitle("Marvenna");
    setFixedSize(Width, Height);
    setAccessibleName("Marvenna");
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::black);
    setPalette(background);
    setAutoFillBackground(true);

    taskBar_ = new TaskBarWidget(this);
    taskBar_->setGeometry(0, 0, Width, TaskBarHeight);

    commandBar_ = new QWidget(this);
    commandBar_->setAccessibleName("command bar");
    commandBar_->setGeometry(0, Height - CommandBarHeight, Width, CommandBarHeight);
    commandBar_->setAutoFillBackground(true);
    // Needs both bars to exist, as it sets the palette of one and repaints the other.
    schemeChanged();

    inputPanelButton_ = new InputPanelButton(commandBar_);
    inputPanelButton_->setGeometry(Width - 28, 0, 28, CommandBarHeight);
    // Comes last because it reads the input-panel button's width and visibility.
    screensChanged();
}

DeviceWindow::~DeviceWindow() {
    // Must run while the child widgets still exist, since it updates the task bar. It also stops
    // the timer, which would otherwise refer to a destroyed window.
    clearNotice();
    // Screens still on the display lose their windows with it; Dialog notices through its
    // guarded pointer.
    if (g_current == this) g_current = previous_;
}

DeviceWindow* DeviceWindow::current() { return g_current; }

// Creates the window on first use; the constructor itself sets g_current. Closing such a window
// deletes it, so a later call can build a new one and a reference should not be kept beyond that.
DeviceWindow& DeviceWindow::instance() {
    if (g_current == nullptr) {
        auto* window = new DeviceWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return *g_current;
}

void DeviceWindow::showTaskBar(bool shown) {
    // Only the wish is stored. The bar can still appear for a notice or a prompt, and
    // isTaskBarShown() goes on reporting the wish.
    taskBarWanted_ = shown;
    screensChanged();
}
bool DeviceWindow::isTaskBarShown() const {
    return taskBarWanted_;
}

void DeviceWindow::showStartIcon(bool shown) {
    taskBar_->startIcon = shown;
    taskBar_->update();
}
bool DeviceWindow::isStartIconShown() const { return taskBar_->startIcon; }

void DeviceWindow::showInputPanelButton(bool shown) {
    inputPanelButton_->setVisible(shown);
    screensChanged();
}
// Asks isHidden(), not isVisible(): the latter is false whenever the parent bar is hidden, and the
// bar, whose own visibility depends on this answer, could then stay hidden for good.
bool DeviceWindow::isInputPanelButtonShown() const { return !inputPanelButton_->isHidden(); }

QWidget* DeviceWindow::taskBar() const { return taskBar_; }

Dialog* DeviceWindow::activeScreen() const {
    const QObjectList& stack = children();  // bottom to top
    // Searched from the top down, so the first visible screen that still has an owner wins. The
    // bars and other widgets fail the cast and are passed over.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto* screen = dynamic_cast<DialogWidget*>(*it);
        if (screen != nullptr && !screen->isHidden() && screen->owner() != nullptr)
            return screen->owner();
    }
    return nullptr;
}

void DeviceWindow::beginPrompt(QWidget* prompt, const QString& title) {
    if (prompt == nullptr)
        return;
    // The focus is recorded before the prompt is shown, because the calls below move it.
    prompts_.push_back({prompt, title, QApplication::focusWidget()});
    prompt->setParent(this);
    prompt->setGeometry(PromptArea);
    prompt->show();
    prompt->raise();
    prompt->setFocus(Qt::OtherFocusReason);
    screensChanged();
}

void DeviceWindow::endPrompt(QWidget* prompt) {
    // Finds the prompt anywhere in the stack, so prompts need not end in the order they began. One
    // that is not listed changes nothing.
    for (auto it = prompts_.begin(); it != prompts_.end(); ++it) {
        if (it->widget != prompt)
            continue;
        // Copied before erase() destroys the entry. The guarded pointer is null if that widget has
        // gone in the meantime, and then no focus is restored.
        const QPointer<QWidget> focus = it->focusBefore;
        prompts_.erase(it);
        if (prompt != nullptr)
            prompt->hide();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        screensChanged();
        return;
    }
}

QWidget* DeviceWindow::topPrompt() const {
    // Newest first. A prompt destroyed without endPrompt() leaves an entry with a null pointer,
    // which is skipped.
    for (auto it = prompts_.rbegin(); it != prompts_.rend(); ++it) {
        if (it->widget)
            return it->widget.data();
    }
    return nullptr;
}

void DeviceWindow::showNotice(const QString& text) {
    // Without the timer service nothing would take the notice down again, so none is shown. Empty
    // text is refused because an empty notice_ means there is none.
    if (!Services::installed() || text.isEmpty())
        return;
    // Kept here as well as in the task bar: a prompt blanks the bar's copy, and screensChanged()
    // restores it from this one if the notice has not expired by the time the prompt ends.
    notice_ = text;
    Services::timers().start(*this, NoticeTimerId, NoticeMs);
    taskBar_->setNotice(notice_);
    screensChanged();
}

void DeviceWindow::clearNotice() {
    if (notice_.isEmpty())
        return;
    notice_.clear();
    // The services can be gone before the window is, as when it is destroyed at shutdown.
    if (Services::installed())
        Services::timers().stop(*this, NoticeTimerId);
    taskBar_->setNotice(QString());
    screensChanged();
}

void DeviceWindow::onTimerExpired(int timerId) {
    if (timerId == NoticeTimerId)
        clearNotice();
}

QString DeviceWindow::taskBarText() const {
    return taskBar_->shownText();
}

bool DeviceWindow::isPrompt(const QWidget* widget) const {
    for (const Prompt& p : prompts_) {
        // The null test keeps the entry of a destroyed prompt from matching a null argument.
        if (p.widget != nullptr && p.widget == widget)
            return true;
    }
    return false;
}

// Safe to repeat: everything is derived from the stored state, not from what the bars showed
// before. A live prompt takes the first branch and leaves the screens' own settings alone for when
// it ends.
void DeviceWindow::screensChanged() {
    if (QWidget* prompt = topPrompt()) {
        QString title;
        for (const Prompt& p : prompts_) {
            if (p.widget == prompt)
                title = p.title;
        }
        // No target and no "ok" in the bar: the prompt is answered through its own controls.
        taskBar_->setScreen(nullptr, title, false);
        taskBar_->setNotice(QString());
        taskBar_->show();
        taskBar_->raise();
        commandBar_->hide();
        // Raised from oldest to newest, so the latest prompt ends on top, above the task bar
        // raised just before.
        for (const Prompt& p : prompts_) {
            if (p.widget)
                p.widget->raise();
        }
        return;
    }
    // A notice brings the bar up even where the screen had it switched off, and the bar goes again
    // when the notice is cleared.
    taskBar_->setVisible(taskBarWanted_ || !notice_.isEmpty());
    taskBar_->setNotice(notice_);
    Dialog* active = activeScreen();
    DialogWidget* activeWidget = active != nullptr ? active->widget() : nullptr;
    QString title;
    if (active != nullptr)
        title = ToQString(active->title());
    taskBar_->setScreen(active, title, activeWidget != nullptr && activeWidget->doneButton);

    bool barShown = false;
    for (QObject* child : children()) {
        auto* screen = dynamic_cast<DialogWidget*>(child);
        if (screen == nullptr || !screen->commandBar) continue;
        // A covered screen's command bar is hidden even if that screen wants it, so at most the
        // active screen's bar is seen.
        const bool show = screen == activeWidget && screen->commandBarShown;
        screen->commandBar->setGeometry(0, 0, Width - inputPanelButton_->width(),
                                        CommandBarHeight);
        screen->commandBar->setVisible(show);
        barShown = barShown || show;
    }
    // The strip stays when either a screen's bar or the input-panel button needs it. With neither,
    // it is hidden and uncovers what lies beneath.
    commandBar_->setVisible(barShown || isInputPanelButtonShown());
    // Raising reorders children(), so it waits until the loop over them is done. The bars end
    // above the screens without affecting activeScreen(), which ignores them.
    taskBar_->raise();
    commandBar_->raise();
}

// The command bar's background sits in a palette and has to be replaced for a new scheme. The task
// bar picks its colours while painting, so a repaint is enough.
void DeviceWindow::schemeChanged() {
    QPalette bar = commandBar_->palette();
    bar.setColor(QPalette::Window, FillColour(CommandBarColour));
    commandBar_->setPalette(bar);
    taskBar_->update();
    commandBar_->update();
}

}  // namespace marvenna::platform
