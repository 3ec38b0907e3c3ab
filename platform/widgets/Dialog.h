#pragma once
// The base of every screen and panel: a window built from a layout resource, with its
// controls, its message map, its colour request, its timers and its command bar.
//
// No Qt type appears here: a screen class includes this header (and MessageMap.h) and
// works with control ids, std::u16string and plain numbers. Everything runs on the
// user-interface thread.
//
// Life of a screen:
//   1. construction builds the window and every control of the layout, hidden;
//   2. create() runs the platform's default initialisation, then the screen's onInit();
//      runModal() does so itself for a screen that was not created yet;
//   3. show()/hide() as often as needed;
//   4. destroy() (or the destructor) removes the window; destroying a host also destroys
//      its panels. Every operation on a destroyed screen does nothing and reads as empty.
//
// Coordinates: [px] of the 240 x 320 display. A top-level screen's rect() is in display
// coordinates; a panel's in its host's client coordinates. Control rects and tap positions
// are client coordinates of the screen the control belongs to.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drawing/Colour.h"
#include "platform/widgets/Timers.h"
#include "resources/Layout.h"

namespace marvenna::platform {

class MessageMapBase;
struct Message;
enum class MessageKind : uint8_t;
class DialogWidget;

// The command of the OK key (Return/Enter) and of a title bar's "ok" button.
inline constexpr int OkCommand = 1;
// The id the colour request uses for the screen's own background.
inline constexpr int BackgroundId = 0;

// What a screen answers to the colour request of one control (or of its background). An
// empty field keeps the platform's colour for it.
struct ControlColours {
    std::optional<Brush> brush;               // fill of the control (a push button's face)
    std::optional<ColourRef> text;            // text colour
    std::optional<ColourRef> textBackground;  // colour right behind the text lines
    // The screen's own scheme gave these colours for the shown scheme (the HSI's day and
    // night): drawn as given. Otherwise they are day colours, drawn by night in the night
    // palette's fills and inks (NightPalette.h).
    bool ownScheme = false;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;  // [px]
    bool operator==(const PixelRect&) const = default;
};

class Dialog : public TimerClient {
  public:
    // A panel (host given) sits inside its host at the host's top-left corner, with the size
    // of its layout; a top-level screen (no host) fills the display's client area. `layout`
    // must outlive the screen (the resource tables are static).
    explicit Dialog(const resources::ScreenLayout& layout, Dialog* host = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // ---- the screen ----
    // Runs the default initialisation and onInit() once; later calls do nothing.
    void create();
    bool isCreated() const;
    // Removes the window and its controls; idempotent. Stops the screen's timers, ends a
    // modal run with 0, destroys the panels hosted here.
    void destroy();
    bool exists() const;

    int resourceId() const;
    Dialog* host() const;

    // Shows and raises the screen above its siblings; a top-level screen becomes the
    // active one (its title in the task bar, its command bar shown).
    void show();
    void hide();
    // True while the screen and every window around it are shown.
    bool isVisible() const;
    void setFocus();
    // True while the keyboard focus is on this screen or one of its controls (not on a
    // panel hosted by it).
    bool hasFocus() const;
    // Paints the whole screen anew: background (colour request with BackgroundId), then
    // onPaint(), then every control (each asks its colours again).
    void repaint();
    // Drawing put off to the next paint: `area` [px, client coords] is to be painted, and
    // onDrawPending() runs first, before the display's next frame (or a grab of the screen)
    // takes the screen's pixels. Changes faster than the frames then cost one drawing a
    // frame.
    void drawBeforePaint(const PixelRect& area);
    void move(int x, int y, int width, int height);  // [px], see the coordinates above
    PixelRect rect() const;

    // Shows the screen (creating it first if needed) and serves events until endModal();
    // returns the result given there. A screen already in a modal run returns -1 at once.
    int runModal();
    // Ends the modal run with `result` (also when called before runModal() starts, e.g. in
    // onInit(): the run then ends at once) and hides the screen.
    void endModal(int result);
    bool isInModalRun() const;

    void setTitle(const std::u16string& title);  // shown in the task bar while active
    std::u16string title() const;

    // ---- controls, by id; an unknown id does nothing and reads as empty/0/false ----
    bool hasControl(int id) const;
    void setText(int id, const std::u16string& text);
    std::u16string getText(int id) const;
    // Decimal; `isSigned` false writes `value` as unsigned 32-bit.
    void setInt(int id, int32_t value, bool isSigned = true);
    // Reads blanks, an optional sign ("-" only when signed) and digits, blanks. Anything
    // else, an empty text or a value out of range reads 0 with *ok false.
    int32_t getInt(int id, bool* ok = nullptr, bool isSigned = true) const;
    void setCheck(int id, bool checked);
    bool isChecked(int id) const;

    // List box. Indexes from 0; a sorted list inserts in case-blind alphabetical order.
    // Returns the index the item got, or -1.
    int listAdd(int id, const std::u16string& text);
    int listInsert(int id, int index, const std::u16string& text);  // -1: at the end
    // Adds every text of `texts` as listAdd does, in order; a list in its own order (not
    // sorted) takes them in one change, told to accessibility clients once, not per item.
    void listAddAll(int id, const std::vector<std::u16string>& texts);
    void listDelete(int id, int index);
    void listClear(int id);
    int listCount(int id) const;
    std::u16string listItem(int id, int index) const;
    int listSelection(int id) const;     // -1: none
    void listSelect(int id, int index);  // -1 or out of range: no selection; no notification

    // Drop-down list; the same rules.
    int comboAdd(int id, const std::u16string& text);
    void comboClear(int id);
    int comboCount(int id) const;
    std::u16string comboItem(int id, int index) const;
    int comboSelection(int id) const;     // -1: none
    void comboSelect(int id, int index);  // no notification

    // The control's own shown/enabled state (not whether its screen is shown).
    void showControl(int id);
    void hideControl(int id);
    bool isControlShown(int id) const;
    void enableControl(int id, bool enabled);
    bool isControlEnabled(int id) const;
    void setFont(int id, const Font& font);
    void moveControl(int id, int x, int y, int width, int height);  // [px], client coords
    PixelRect controlRect(int id) const;
    void repaintControl(int id);  // asks its colours again

    // Dialog units of this screen's font to [px].
    int unitsToPixelsX(int units) const;
    int unitsToPixelsY(int units) const;

    // ---- timers (through Services::timers()) ----
    void startTimer(int timerId, int periodMs);  // restarts a running id
    void stopTimer(int timerId);

    // ---- the handheld shell ----
    // No "ok" button in the title (task) bar and no close button added by the shell. A
    // screen has neither unless it asks for setUpFullScreen(true).
    void hideTitleOkButton();
    // Pocket PC full-screen set-up: the screen fills the client area below the task bar;
    // with `doneButton` the task bar shows an "ok" button sending OkCommand while the screen
    // is active.
    void setUpFullScreen(bool doneButton);
    // The screen's command bar, shown in the display's bottom bar while this screen is the
    // active one: the menu buttons of `menu`, then the picture buttons of `tools`. Either
    // may be null; the resources must outlive the screen. Replaces an earlier command bar.
    // The TouchLock command is the display's (DeviceWindow::setTouchLocked), never the
    // screen's.
    void createCommandBar(const resources::MenuBar* menu, const resources::ToolBar* tools);
    void showCommandBar(bool shown);
    bool hasCommandBar() const;
    bool isCommandBarShown() const;
    void checkMenuItem(int command, bool checked);
    bool isMenuItemChecked(int command) const;
    void enableMenuItem(int command, bool enabled);

    // ---- accessibility ----
    // A named action for screen readers and UI tools that stands for one tap on the screen
    // at client position (x, y) [px], for taps that no control of their own receives (zones
    // of a picture). The action delivers the same tap message; registering a name again
    // moves it.
    void addTapAction(const std::u16string& name, int x, int y);
    // The same for a tap on control `id` (the control tap its message map binds).
    void addControlTapAction(const std::u16string& name, int id);
    // Whether the message map binds `kind` for `id` itself (not through an entry for any id).
    bool takes(MessageKind kind, int id) const;

    // ---- used by the platform (and tests); a screen rarely calls these ----
    // Hands one message to the message map, then to the default handlers. Returns whether
    // anything took it.
    bool deliver(const Message& message);
    void onTimerExpired(int timerId) final;
    DialogWidget* widget() const;  // null once destroyed

  protected:
    // The screen's own initialisation, run by create() after the platform's default one.
    virtual void onInit() {}
    // The screen's message map (see MessageMap.h); none by default.
    virtual const MessageMapBase* messageMap() const { return nullptr; }
    // A command no entry took. The default: OkCommand ends a modal run with 1 (or hides a
    // modeless screen); command 2 (cancel) likewise with 2; others are dropped.
    virtual void defaultCommand(int commandId);
    // A timer no entry took; dropped by default.
    virtual void defaultTimer(int timerId);
    // The colour request, asked before each paint of a control (`controlId`) or of the
    // background (BackgroundId). By default nothing: the platform's colours.
    virtual ControlColours colours(int controlId);
    // Called on every full repaint after the background; draw with drawImage() of
    // DialogImage.h.
    virtual void onPaint() {}
    // The drawing drawBeforePaint() put off, before the screen's next paint; draw with
    // drawImage() of DialogImage.h. Nothing by default.
    virtual void onDrawPending() {}
    // The shown scheme changed (ShowNight of Shell.h), before the screen is repainted: a
    // screen with colours of its own takes those of the new scheme. Nothing by default.
    virtual void onSchemeChanged() {}
    // The screen is being shown (by itself or with the host it sits on), before it paints.
    // Nothing by default.
    virtual void onShown() {}

  private:
    friend class DialogWidget;
    friend void ShowNight(bool night);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace marvenna::platform
