/*
 * Shows the handheld's display as one Qt widget and decides which screen, prompt, notice and bars
 * are seen on it. Calls that change what is up record their state and then call screensChanged,
 * which works out title, visibility and stacking afresh from the child widgets, prompts_ and
 * notice_. Four timers on the shared timers service come back through onTimerExpired: the notice's
 * end, the unlocking hold, the battery reading and the held frame. The touch lock stops the
 * pointer in an event filter on the native window, and frame pacing delays repaints in event().
 * Without the timers service, notices, unlocking by a hold, later battery readings and pacing are
 * left out.
 */
#include "platform/widgets/DeviceWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <vector>

#include "platform/drawing/NightPalette.h"
#include "platform/drawing/QtText.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/CommandBar.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/DialogWidget.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/PointerPixels.h"
#include "platform/widgets/Services.h"
#include "resources/Commands.h"

namespace marvenna::platform {

namespace {

DeviceWindow* g_current = nullptr;
std::vector<DeviceWindow*> g_windows;  // every one that exists

// The bars' day colours; every one is drawn in the shown scheme (NightPalette.h).
constexpr ColourRef CommandBarColour = MakeColour(0xD8, 0xD8, 0xD8);
constexpr ColourRef NoticeColour = MakeColour(0xFF, 0xE0, 0x66);  // light yellow on the blue
constexpr ColourRef IconGreen = MakeColour(0x2E, 0x7D, 0x32);
constexpr ColourRef ChargingGreen = MakeColour(0x4C, 0xD9, 0x64);  // the battery's, charging
constexpr ColourRef LowRed = MakeColour(0xFF, 0x52, 0x52);         // the battery's, 15 % or less
constexpr ColourRef IconRed = MakeColour(0xE5, 0x39, 0x35);

constexpr int StartIconSize = 20;  // [px]
// onTimerExpired tells this window's timers apart by these ids alone, so they must stay distinct.
constexpr int NoticeTimerId = 1;
constexpr int UnlockHoldTimerId = 2;
constexpr int BatteryTimerId = 3;
constexpr int FrameTimerId = 4;
constexpr int SymbolGap = 4;  // [px] between the task bar's symbols, and before the title's end

// The touch lock's symbol: a closed padlock, white on the task bar's blue. In the task bar it
// sits among the other symbols; over a full-screen screen (no task bar) it is a small badge
// of its own in the display's top right corner.
class LockSymbol final : public QWidget {
  public:
    static constexpr int BadgeWidth = 17;   // [px]
    static constexpr int BadgeHeight = 18;  // [px]
    LockSymbol(QWidget* parent, bool badge) : QWidget(parent), badge_(badge) {
        setAccessibleName("touch locked");
        setAccessibleDescription("hold the display for two seconds to unlock");
        if (badge)
            setFixedSize(BadgeWidth, BadgeHeight);
        else
            setFixedSize(11, DeviceWindow::TaskBarHeight);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (badge_)
            painter.fillRect(rect(), FillColour(TaskBarBlue));
        // The padlock is 11 x 14 pixels, centred in the widget: on the 17 x 18 badge it starts at
        // (3, 2), in the 11 x 26 task bar form at (0, 6).
        const int left = (width() - 11) / 2;
        const int top = (height() - 14) / 2;
        painter.setPen(QPen(InkColour(White), 2));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half of the ellipse; the two short lines below carry the shackle down
        // to the body.
        painter.drawArc(QRect(left + 2, top + 1, 7, 10), 0, 180 * 16);
        painter.drawLine(left + 2, top + 6, left + 2, top + 7);
        painter.drawLine(left + 9, top + 6, left + 9, top + 7);
        painter.fillRect(QRect(left, top + 7, 11, 7), InkColour(White));
        painter.fillRect(QRect(left + 5, top + 9, 1, 3), FillColour(TaskBarBlue));
    }

  private:
    bool badge_;
};

// The battery: its outline filled to the level, the percentage beside it; charging draws the
// filling green with a bolt across it, a low battery (15 % or less, not charging) red.
class BatterySymbol final : public QWidget {
  public:
    explicit BatterySymbol(QWidget* parent) : QWidget(parent) {
        setFixedSize(46, DeviceWindow::TaskBarHeight);
    }
    void setLevel(const BatteryLevel& level) {
        // watchBattery's timer brings the same level again and again; stopping here spares a
        // repaint and a repeated accessible name.
        if (level == level_)
            return;
        level_ = level;
        // The first arg fills %1 and leaves "%%2", of which the second arg replaces just "%2": 80
        // percent on the charger reads "battery 80 %, charging".
        setAccessibleName(QString("battery %1 %%2")
                              .arg(level.percent)
                              .arg(level.charging ? QStringLiteral(", charging") : QString()));
        update();
    }
    const BatteryLevel& level() const { return level_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect body(0, (height() - 10) / 2, 17, 10);
        painter.setPen(InkColour(White));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence the -1 on both.
        painter.drawRect(body.adjusted(0, 0, -1, -1));
        painter.fillRect(QRect(body.right() + 1, body.top() + 3, 2, 4), InkColour(White));
        const int room = body.width() - 4;
        // Rounded to the nearest pixel of the 13 inside the outline: 50 % gives (650 + 50) / 100 =
        // 7, 100 % gives 13, and 3 % gives 0, an empty outline.
        const int filled = (room * level_.percent + 50) / 100;
        const QColor fill = InkColour(level_.charging        ? ChargingGreen
                                      : level_.percent <= 15 ? LowRed
                                                             : White);
        painter.fillRect(QRect(body.left() + 2, body.top() + 2, filled, body.height() - 4), fill);
        if (level_.charging) {
            // A bolt over the filling, in the task bar's blue.
            const QPoint c = body.center();
            const QPoint bolt[] = {{c.x() + 1, body.top() + 1},
                                   {c.x() - 2, c.y() + 1},
                                   {c.x() + 1, c.y()},
                                   {c.x() - 1, body.bottom()}};
            painter.setPen(QPen(FillColour(TaskBarBlue), 1));
            painter.drawPolyline(bolt, 4);
        }
        QFont font("Tahoma");
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(InkColour(level_.charging ? ChargingGreen : White));
        painter.drawText(QRect(body.right() + 4, 0, width() - body.right() - 4, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QString("%1%").arg(level_.percent));
    }

  private:
    // -1 is no percentage, so the first real level differs from it and gets through setLevel's
    // early return.
    BatteryLevel level_{-1, false};
};

// The start icon: a compass rose in a circle.
void DrawStartIcon(QPainter& painter, const QRect& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(InkColour(White), 1));
    painter.setBrush(FillColour(IconGreen));
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    const QPointF c = QRectF(box).center();
    // The needle's half length: 7 pixels in the 20 pixel icon, which keeps its tips inside the
    // circle.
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

// The blue bar at the top. DeviceWindow::screensChanged hands it the screen and title to show; the
// bar keeps room for its symbols and turns a click on "ok" into a command for that screen. A
// notice hides the title without replacing it, so the title is back as soon as the notice is
// emptied.
class TaskBarWidget final : public QWidget {
  public:
    explicit TaskBarWidget(QWidget* parent) : QWidget(parent) {
        setAccessibleName("task bar");
        done_ = new QPushButton("ok", this);
        done_->setAccessibleName("ok");
        done_->setAccessibleDescription("id 1");
        // A tap on "ok" must not take the keyboard focus away from the screen's own control.
        done_->setFocusPolicy(Qt::NoFocus);
        done_->setGeometry(DeviceWindow::Width - 30, 3, 27, DeviceWindow::TaskBarHeight - 6);
        done_->hide();
        QObject::connect(done_, &QPushButton::clicked, this, [this] {
            // There is no target while a prompt is up or no screen is shown; a click then goes
            // nowhere.
            if (target_ != nullptr)
                target_->deliver({MessageKind::Command, OkCommand});
        });
        lock_ = new LockSymbol(this, false);
        lock_->hide();
        battery_ = new BatterySymbol(this);
        battery_->hide();
    }
    void setLocked(bool locked) {
        lock_->setVisible(locked);
        placeSymbols();
    }
    // isHidden asks for the symbol's own state, where isVisible would also be false whenever the
    // task bar itself is hidden. battery() relies on the same difference.
    bool isLockShown() const { return !lock_->isHidden(); }
    void setBattery(const std::optional<BatteryLevel>& level) {
        // With no level the old one stays stored in the hidden symbol; battery() looks at the
        // hiding first, so the stale value is not given out.
        if (level)
            battery_->setLevel(*level);
        battery_->setVisible(level.has_value());
        placeSymbols();
    }
    std::optional<BatteryLevel> battery() const {
        if (battery_->isHidden())
            return std::nullopt;
        return battery_->level();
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
    // Changing this does not repaint by itself; showStartIcon follows it with an update.
    bool startIcon = true;
    const QString& title() const { return title_; }
    const QString& shownText() const { return notice_.isEmpty() ? title_ : notice_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), FillColour(TaskBarBlue));
        int x = 4;
        if (startIcon) {
            DrawStartIcon(painter,
                          QRect(x, (height() - StartIconSize) / 2, StartIconSize, StartIconSize));
            x += StartIconSize + 6;
        }
        QFont font("Tahoma");
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        // The text ends before the symbols and the 34 pixels kept for "ok", whether or not that
        // button shows. With the start icon x is 30, so 240 - 30 - 34 leaves 176 pixels, and 126
        // once the battery takes its 50.
        const QRect room(x, 0, width() - x - 34 - symbolsWidth_, height());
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
    // Right to left, before the "ok" button's place: the padlock, then the battery.
    void placeSymbols() {
        const int end = DeviceWindow::Width - 34;
        int right = end;
        for (QWidget* symbol : {static_cast<QWidget*>(lock_), static_cast<QWidget*>(battery_)}) {
            if (symbol->isHidden())
                continue;
            right -= symbol->width();
            symbol->move(right, 0);
            right -= SymbolGap;
        }
        symbolsWidth_ = end - right;
        update();
    }

    QPushButton* done_;
    LockSymbol* lock_;
    BatterySymbol* battery_;
    int symbolsWidth_ = 0;
    // Not owned. screensChanged sets it anew, which is why it has to be called when a screen is
    // destroyed.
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
        for (int row = 0; row < 2; ++row)
            for (int key = body.left() + 2; key + 2 < body.right(); key += 3)
                painter.drawPoint(key, body.top() + 3 + row * 4);
        painter.drawLine(body.left() + 5, body.bottom() - 2, body.right() - 5, body.bottom() - 2);
    }
};

// The order of building matters: schemeChanged uses both bars, and screensChanged uses the bars,
// the badge and the input-panel button, so it comes last.
DeviceWindow::DeviceWindow() : previous_(g_current) {
    g_current = this;
    g_windows.push_back(this);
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
    lockBadge_ = new LockSymbol(this, true);
    lockBadge_->move(Width - LockSymbol::BadgeWidth, 0);
    lockBadge_->hide();

    commandBar_ = new QWidget(this);
    commandBar_->setAccessibleName("command bar");
    commandBar_->setGeometry(0, Height - CommandBarHeight, Width, CommandBarHeight);
    commandBar_->setAutoFillBackground(true);
    schemeChanged();

    inputPanelButton_ = new InputPanelButton(commandBar_);
    inputPanelButton_->setGeometry(Width - 28, 0, 28, CommandBarHeight);
    screensChanged();
}

DeviceWindow::~DeviceWindow() {
    // This may run screensChanged, which needs the child widgets; they are still alive here, since
    // QWidget's own destructor deletes them after this body.
    clearNotice();
    // The timers service knows this window as a client and must not call it once it is gone.
    if (Services::installed())
        Services::timers().stopAll(*this);
    // Screens still on the display lose their windows with it; Dialog notices through its
    // guarded pointer.
    if (g_current == this)
        g_current = previous_;
    std::erase(g_windows, this);
}

DeviceWindow* DeviceWindow::current() {
    return g_current;
}

DeviceWindow& DeviceWindow::instance() {
    if (g_current == nullptr) {
        // The constructor sets g_current, so the return below has a window. Nobody holds this one:
        // with WA_DeleteOnClose, closing it deletes it.
        auto* window = new DeviceWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return *g_current;
}

void DeviceWindow::showTaskBar(bool shown) {
    // This is the wish, not what is seen: a prompt or a notice shows the bar even when the wish is
    // false, and isTaskBarShown answers with the wish.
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
bool DeviceWindow::isStartIconShown() const {
    return taskBar_->startIcon;
}

void DeviceWindow::showInputPanelButton(bool shown) {
    inputPanelButton_->setVisible(shown);
    screensChanged();
}
bool DeviceWindow::isInputPanelButtonShown() const {
    // The button lives inside the command bar, and screensChanged asks this to decide whether to
    // show that bar. isVisible would be false for as long as the bar is hidden, and the bar would
    // then stay hidden.
    return !inputPanelButton_->isHidden();
}

QWidget* DeviceWindow::taskBar() const {
    return taskBar_;
}

Dialog* DeviceWindow::activeScreen() const {
    // Qt keeps sibling widgets in stacking order and raise() moves one to the end, so the search
    // from the back finds the topmost. The bars and other children that are no DialogWidget are
    // passed over, so raising them does not change the active screen.
    const QObjectList& stack = children();  // bottom to top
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
    // The focus is noted before anything is done to the prompt, because the setFocus below moves
    // it.
    prompts_.push_back({prompt, title, QApplication::focusWidget()});
    // Setting a parent hides a widget in Qt, so show() has to come after it.
    prompt->setParent(this);
    prompt->setGeometry(PromptArea);
    prompt->show();
    prompt->raise();
    prompt->setFocus(Qt::OtherFocusReason);
    screensChanged();
}

void DeviceWindow::endPrompt(QWidget* prompt) {
    for (auto it = prompts_.begin(); it != prompts_.end(); ++it) {
        if (it->widget != prompt)
            continue;
        // Copied out because erase destroys the entry. The entry goes before the prompt is hidden,
        // so whatever the hiding sets off no longer finds it among the prompts. A prompt that is
        // not in the list changes nothing.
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
    // A prompt widget destroyed without endPrompt leaves an entry with a null pointer; such
    // entries are skipped here.
    for (auto it = prompts_.rbegin(); it != prompts_.rend(); ++it) {
        if (it->widget)
            return it->widget.data();
    }
    return nullptr;
}

void DeviceWindow::showNotice(const QString& text) {
    // Without the timers service nothing would take the notice down again, so it is not put up.
    if (!Services::installed() || text.isEmpty())
        return;
    notice_ = text;
    Services::timers().start(*this, NoticeTimerId, NoticeMs);
    taskBar_->setNotice(notice_);
    screensChanged();
}

void DeviceWindow::clearNotice() {
    if (notice_.isEmpty())
        return;
    // Emptied before screensChanged, which reads notice_ to decide whether a full-screen screen
    // keeps the task bar.
    notice_.clear();
    if (Services::installed())
        Services::timers().stop(*this, NoticeTimerId);
    taskBar_->setNotice(QString());
    screensChanged();
}

void DeviceWindow::onTimerExpired(int timerId) {
    if (timerId == NoticeTimerId) {
        clearNotice();
    } else if (timerId == UnlockHoldTimerId) {
        // Timers go on expiring until stopped, as the battery's does after a single start, so a
        // wait meant to happen once ends itself here.
        Services::timers().stop(*this, UnlockHoldTimerId);
        if (touchLocked_ && holding_) {
            // The finger is still down at this moment. With the lock off the filter would let its
            // release through to the widget beneath, so the flag keeps the filter working until
            // that release has come.
            swallowRelease_ = true;
            setTouchLocked(false);
        }
    } else if (timerId == BatteryTimerId) {
        refreshBattery();
    } else if (timerId == FrameTimerId) {
        paintHeldFrame();
    }
}

// Qt's repaint manager asks for a repaint of the window by an update request to it, posted
// when the first widget becomes dirty (or sent at once for QWidget::repaint); it posts no
// other while widgets stay dirty, and its answer to the request paints every dirty widget
// and flushes the window's backing store to the display. A request held here leaves the
// widgets dirty; paintHeldFrame answers it later with the request Qt would have handled.
bool DeviceWindow::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        if (holdFrame())
            return true;
        DialogWidget::drawAllPending();  // before Qt takes the dirty widgets
    }
    return QWidget::event(event);
}

void DeviceWindow::setFramePacing(bool on) {
    framePacing_ = on;
    // A frame already held is painted now instead of waiting for its timer.
    if (!on)
        paintHeldFrame();
}

bool DeviceWindow::holdFrame() {
    if (!framePacing_ || !Services::installed())
        return false;
    if (frameHeld_)
        return true;  // the frame timer does it
    const int64_t now = Services::timers().nowMs();
    const int64_t since = now - lastFrameMs_;
    // Painted at once when no frame was yet timed on this clock, when the period is over, or when
    // the clock went backwards. With the last frame at 1000 ms, a request at 1050 paints; one at
    // 1015 is held and its timer set to 40 - 15 = 25 ms, which ends at 1040.
    if (!frameDone_ || since >= MinFramePeriodMs || since < 0) {
        frameDone_ = true;
        lastFrameMs_ = now;
        return false;
    }
    frameHeld_ = true;
    Services::timers().start(*this, FrameTimerId, static_cast<int>(MinFramePeriodMs - since));
    return true;
}

void DeviceWindow::paintHeldFrame() {
    if (!frameHeld_)
        return;
    frameHeld_ = false;
    if (Services::installed()) {
        // The frame may be painted early, by setFramePacing or by a caller about to read the
        // pixels; its timer must then not fire too. The time noted next makes the following period
        // count from this paint.
        Services::timers().stop(*this, FrameTimerId);
        lastFrameMs_ = Services::timers().nowMs();
    }
    DialogWidget::drawAllPending();
    QEvent request(QEvent::UpdateRequest);
    // Goes straight to QWidget's handler: through this class's event() the request would meet
    // holdFrame again and could be held once more.
    QWidget::event(&request);
}

void DeviceWindow::timersChanging() {
    for (DeviceWindow* window : g_windows) {
        // Must run while the old service is still installed, so that the frame timer is stopped on
        // the service that started it. Clearing frameDone_ then makes the next repaint ignore the
        // old clock's time.
        window->paintHeldFrame();
        window->frameDone_ = false;
    }
}

void DeviceWindow::setTouchLocked(bool locked) {
    if (locked != touchLocked_) {
        touchLocked_ = locked;
        holding_ = false;
        if (Services::installed())
            Services::timers().stop(*this, UnlockHoldTimerId);
        if (locked) {
            swallowRelease_ = false;
            // A widget has no native window until it is first shown or created, and the filter
            // needs one to sit on.
            if (windowHandle() == nullptr)
                create();
            // The filter sits on the native window, where pointer events arrive before Qt hands
            // them to the widgets. It stays there after unlocking, so it is installed again just
            // when the native window is a different one.
            if (filteredWindow_ != windowHandle()) {
                if (filteredWindow_)
                    filteredWindow_->removeEventFilter(this);
                filteredWindow_ = windowHandle();
                filteredWindow_->installEventFilter(this);
            }
        }
        taskBar_->setLocked(locked);
        screensChanged();
    }
    // Every command bar's item shows the state, also after the hold unlocked it.
    for (QObject* child : commandBar_->children()) {
        // Outside the block above, so a call that changes nothing still brings the check marks of
        // the command bars into line.
        if (auto* bar = dynamic_cast<CommandBarWidget*>(child))
            bar->setItemChecked(resources::commands::TouchLock, locked);
    }
}

bool DeviceWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter also works when unlocked as long as the unlocking hold's release is awaited;
    // otherwise events pass as usual.
    if (watched != filteredWindow_ || (!touchLocked_ && !swallowRelease_))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            // A further press during a hold, such as a second finger, does not start the two
            // seconds again.
            if (touchLocked_ && !holding_ && Services::installed()) {
                holding_ = true;
                Services::timers().start(*this, UnlockHoldTimerId, UnlockHoldMs);
            }
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletRelease:
            // Let go too early, at 1500 ms say, the hold is dropped and the next press starts from
            // zero. After a full hold setTouchLocked has already cleared holding_, and this
            // release just ends the swallowing.
            if (holding_) {
                holding_ = false;
                Services::timers().stop(*this, UnlockHoldTimerId);
            }
            swallowRelease_ = false;
            return true;
        case QEvent::MouseMove:
        case QEvent::TouchUpdate:
        case QEvent::TabletMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;  // a gloved finger slides while it holds: the hold goes on
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void DeviceWindow::watchBattery(const std::filesystem::path& root) {
    batteryRoot_ = root;
    // Read first, because the choice below between starting and stopping the timer looks at what
    // the task bar now shows. The stop matters when an earlier call with another folder had
    // started it.
    refreshBattery();
    // A system without a battery at the start gets none later: no timer wakes for nothing.
    // One that had a battery goes on looking (a pack taken out and put back).
    if (Services::installed()) {
        if (taskBar_->battery())
            Services::timers().start(*this, BatteryTimerId, BatteryRefreshMs);
        else
            Services::timers().stop(*this, BatteryTimerId);
    }
}

void DeviceWindow::refreshBattery() {
    const std::optional<BatteryLevel> level = ReadBatteryLevel(batteryRoot_);
    if (level != taskBar_->battery())
        taskBar_->setBattery(level);
}

std::optional<BatteryLevel> DeviceWindow::batteryLevel() const {
    return taskBar_->battery();
}

QString DeviceWindow::taskBarText() const {
    return taskBar_->shownText();
}

bool DeviceWindow::isPrompt(const QWidget* widget) const {
    for (const Prompt& p : prompts_) {
        // The null test keeps a null `widget` from matching the entry of a destroyed prompt.
        if (p.widget != nullptr && p.widget == widget)
            return true;
    }
    return false;
}

void DeviceWindow::screensChanged() {
    if (QWidget* prompt = topPrompt()) {
        QString title;
        for (const Prompt& p : prompts_) {
            if (p.widget == prompt)
                title = p.title;
        }
        taskBar_->setScreen(nullptr, title, false);
        // Blanks the bar's text but leaves notice_ alone, so a notice whose time is not over shows
        // again when the prompt ends.
        taskBar_->setNotice(QString());
        taskBar_->show();
        taskBar_->raise();
        lockBadge_->hide();
        commandBar_->hide();
        for (const Prompt& p : prompts_) {
            if (p.widget)
                p.widget->raise();
        }
        return;
    }
    // A notice shows also over a full-screen screen; the touch lock's padlock there shows as
    // a badge of its own, not covering the screen's top row with a whole task bar.
    const bool taskBarShown = taskBarWanted_ || !notice_.isEmpty();
    taskBar_->setVisible(taskBarShown);
    lockBadge_->setVisible(touchLocked_ && !taskBarShown);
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
        if (screen == nullptr || !screen->commandBar)
            continue;
        const bool show = screen == activeWidget && screen->commandBarShown;
        // The button keeps its 28 pixels of width even when hidden, so a screen's command bar is
        // 212 pixels wide in either case.
        screen->commandBar->setGeometry(0, 0, Width - inputPanelButton_->width(), CommandBarHeight);
        screen->commandBar->setVisible(show);
        barShown = barShown || show;
    }
    commandBar_->setVisible(barShown || isInputPanelButtonShown());
    // Screens are siblings of the bars and may have been raised above them; the badge comes last
    // so that nothing covers it.
    taskBar_->raise();
    commandBar_->raise();
    lockBadge_->raise();
}

void DeviceWindow::schemeChanged() {
    QPalette bar = commandBar_->palette();
    // The palette stores the colour as worked out now, so it has to be set again for each scheme.
    // The task bar asks for its colours while painting, and an update is enough for it.
    bar.setColor(QPalette::Window, FillColour(CommandBarColour));
    commandBar_->setPalette(bar);
    taskBar_->update();
    commandBar_->update();
}

}  // namespace marvenna::platform
