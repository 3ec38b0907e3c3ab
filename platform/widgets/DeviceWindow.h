#pragma once
// The one program window: the handheld's 240 x 320 display with its task bar (top, the
// active screen's title and the start icon), the client area where screens live, and the
// command bar (bottom, the active screen's menu and tool bar buttons, the input-panel
// button). The active screen is the topmost shown top-level screen.
//
// For the application and tests (Qt). Screens use Shell.h and Dialog.h.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/widgets/Battery.h"
#include "platform/widgets/Timers.h"

namespace marvenna::platform {

class Dialog;
class TaskBarWidget;

class DeviceWindow final : public QWidget, private TimerClient {
  public:
    static constexpr int Width = 240;            // [px]
    static constexpr int Height = 320;           // [px]
    static constexpr int TaskBarHeight = 26;     // [px]
    static constexpr int CommandBarHeight = 26;  // [px]
    static constexpr QRect ClientArea{0, TaskBarHeight, Width,
                                      Height - TaskBarHeight - CommandBarHeight};
    // Where an in-window prompt lives: everything below the task bar.
    static constexpr QRect PromptArea{0, TaskBarHeight, Width, Height - TaskBarHeight};

    DeviceWindow();
    ~DeviceWindow() override;

    // The window of the process: the one constructed last that still exists; instance()
    // builds and shows one when there is none (tests that never build their own).
    static DeviceWindow* current();
    static DeviceWindow& instance();

    void showTaskBar(bool shown);
    bool isTaskBarShown() const;
    void showStartIcon(bool shown);
    bool isStartIconShown() const;
    void showInputPanelButton(bool shown);
    bool isInputPanelButtonShown() const;

    // The topmost shown top-level screen, or null.
    Dialog* activeScreen() const;
    QWidget* commandBarArea() const { return commandBar_; }
    QWidget* taskBar() const;
    // Called by Dialog whenever a screen is shown, hidden, retitled or destroyed.
    void screensChanged();
    // The shown scheme changed (ShowNight): the bars take its colours.
    void schemeChanged();

    // In-window prompts (file chooser, message box), children of this window. While one is
    // up the task bar is shown with its title and without the "ok" button, the command bar
    // is hidden, and the prompt covers everything else, so nothing beneath it can be tapped.
    // Prompts nest: the last one begun is on top and has the focus; ending it gives the
    // focus back to where it was.
    void beginPrompt(QWidget* prompt, const QString& title);
    void endPrompt(QWidget* prompt);
    QWidget* topPrompt() const;
    // Whether `widget` is one of the prompts now up.
    bool isPrompt(const QWidget* widget) const;

    // A short notice in the task bar (what was just saved), in place of the title for
    // NoticeMs on the timers service; the task bar shows meanwhile, also over a full-screen
    // screen. A new notice replaces the one up and starts the time again. Without the timers
    // service nothing is shown.
    static constexpr int NoticeMs = 3000;  // [ms]
    void showNotice(const QString& text);
    void clearNotice();
    QString notice() const { return notice_; }
    // What the task bar reads now: a prompt's title, else the notice, else the active
    // screen's title.
    QString taskBarText() const;

    // The touch lock: while on, no press, move, release or touch of the pointer reaches
    // anything in the window (keys still act, and so do a screen reader's actions, which
    // come through the accessibility interface, not the pointer), and a padlock shows in the
    // task bar (where a full-screen screen hides the task bar: in the display's top right
    // corner). Holding the pointer down anywhere on the display for UnlockHoldMs (on the
    // timers service) unlocks it; that press and its release reach nothing either. The
    // command bars' TouchLock item toggles it and carries its check mark.
    static constexpr int UnlockHoldMs = 2000;  // [ms]
    void setTouchLocked(bool locked);
    bool isTouchLocked() const { return touchLocked_; }

    // The battery level in the task bar: read from `root` (a folder laid out as
    // /sys/class/power_supply) now and every BatteryRefreshMs on the timers service. Where
    // the folder holds no battery nothing shows and no timer runs.
    static constexpr int BatteryRefreshMs = 60000;  // [ms]
    void watchBattery(const std::filesystem::path& root);
    std::optional<BatteryLevel> batteryLevel() const;

    // Frame pacing, while on: the display is repainted at most once every MinFramePeriodMs
    // on the timers service. A repaint asked for MinFramePeriodMs or more after the last one
    // is done at once, in the same pass of the event loop; one asked for sooner is held and
    // done MinFramePeriodMs after the last, one repaint then for everything asked meanwhile
    // (the widgets' latest state). Off (as a window starts), or without the timers service,
    // every repaint is done at once. Grabs of widgets (QWidget::grab) render the widgets
    // themselves and are never held. Start-up turns it on for the program (PaceFrames).
    static constexpr int MinFramePeriodMs = 40;  // [ms], at most 25 frames a second
    void setFramePacing(bool on);
    bool isFramePacing() const { return framePacing_; }
    // Whether a repaint is held now.
    bool isFrameHeld() const { return frameHeld_; }
    // Does the held repaint now, if any (before the display's pixels are read).
    void paintHeldFrame();
    // The timers service is about to go or change: every window does its held repaint now
    // and forgets the time of its last one (the next clock has its own times).
    static void timersChanging();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onTimerExpired(int timerId) override;
    void refreshBattery();
    // Whether the update request now at the window is to be held (it then is).
    bool holdFrame();

    TaskBarWidget* taskBar_;
    QWidget* lockBadge_;  // the padlock where the task bar is hidden
    QWidget* commandBar_;
    QWidget* inputPanelButton_;
    DeviceWindow* previous_;
    bool taskBarWanted_ = true;
    QString notice_;
    bool touchLocked_ = false;
    bool holding_ = false;         // a press on the locked display is down
    bool swallowRelease_ = false;  // the unlocking hold's release is still to come
    QPointer<QWindow> filteredWindow_;
    bool framePacing_ = false;
    bool frameHeld_ = false;
    bool frameDone_ = false;   // a frame was painted on the present timers service
    int64_t lastFrameMs_ = 0;  // when, on its clock
    std::filesystem::path batteryRoot_;
    struct Prompt {
        QPointer<QWidget> widget;
        QString title;
        QPointer<QWidget> focusBefore;
    };
    std::vector<Prompt> prompts_;
};

}  // namespace marvenna::platform
