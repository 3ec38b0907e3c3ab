#include "navigation/NavigateScreen.h"

#include <algorithm>

#include "core/GreatCircle.h"
#include "gps/UpdateFanOut.h"
#include "navigation/ButtonGlue.h"
#include "platform/widgets/MessageMap.h"
#include "resources/NavigateLayout.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"

namespace marvenna {

namespace ids = resources::navigatescreen;

namespace {

// The mode buttons of the top row, painted with their button brushes (the platform keeps a
// host's own controls in front of its open panel).
constexpr int ModeButtons[] = {ids::ObsButton, ids::GlideSlopeButton, ids::GoToButton,
                               ids::TrackButton, ids::RouteButton};

// Height of the top row [dialog units of this screen]: the mode buttons' bottom edge.
constexpr int TopRowHeight = 16;
// Every mode panel leaves this much room above its group frame [dialog units of the panel].
constexpr int PanelTopMargin = 8;
// ... and ends its group frame here [dialog units of the panel] (go-to, OBS, glide slope).
constexpr int PanelFrameBottom = 64;

}  // namespace

// The five modes: the button that toggles each one's panel, the panel, the mode's flags and
// brushes, the panels its opening closes (in this order), and whether its panel covers
// "Main" too.
struct NavigateScreen::ModeEntry {
    Mode mode;
    int button;
    ScreenId panel;
    bool NavModes::*on;
    bool NavModes::*shown;
    platform::Brush NavModes::*buttonBrush;
    platform::Brush NavModes::*stateBrush;
    Mode closes[4];
    int closeCount;
    bool hidesMain;
};

const NavigateScreen::ModeEntry NavigateScreen::Modes[ModeCount] = {
    {Mode::GoTo, ids::GoToButton, ScreenId::GoTo, &NavModes::navOn,
     &NavModes::goToShown, &NavModes::goToButtonBrush, &NavModes::goToStateBrush,
     {Mode::GlideSlope, Mode::Obs, Mode::Track, Mode::Route}, 4, false},
    {Mode::GlideSlope, ids::GlideSlopeButton, ScreenId::GlideSlope, &NavModes::gsOn,
     &NavModes::glideSlopeShown, &NavModes::glideSlopeButtonBrush,
     &NavModes::glideSlopeStateBrush, {Mode::GoTo, Mode::Obs}, 2, false},
    {Mode::Obs, ids::ObsButton, ScreenId::Obs, &NavModes::obsOn, &NavModes::obsShown,
     &NavModes::obsButtonBrush, &NavModes::obsStateBrush,
     {Mode::GoTo, Mode::GlideSlope}, 2, false},
    {Mode::Track, ids::TrackButton, ScreenId::Track, &NavModes::trackOn,
     &NavModes::trackShown, &NavModes::trackButtonBrush,
     &NavModes::trackStateBrush, {Mode::GoTo, Mode::Route}, 2, true},
    {Mode::Route, ids::RouteButton, ScreenId::Route, &NavModes::routeOn,
     &NavModes::routeShown, &NavModes::routeButtonBrush,
     &NavModes::routeStateBrush, {Mode::GoTo, Mode::Track}, 2, true},
};

NavigateScreen::NavigateScreen(NavModes& modes)
    : Dialog(resources::NavigateLayout), modes_(modes) {
    resetState();
    hook_ = gps::ScopedHook(gps::updateFanOut, gps::UpdateHookSlot::Navigate,
                            [this](SentenceCode code, const char*) { update(code); });
}

NavigateScreen::~NavigateScreen() = default;

const platform::MessageMapBase* NavigateScreen::messageMap() const {
    using namespace platform;
    static const MessageMap<NavigateScreen> map{
        OnCommand(ids::GoToButton, &NavigateScreen::onGoTo),
        OnCommand(ids::GlideSlopeButton, &NavigateScreen::onGlideSlope),
        OnCommand(ids::ObsButton, &NavigateScreen::onObs),
        OnCommand(ids::TrackButton, &NavigateScreen::onTrack),
        OnCommand(ids::RouteButton, &NavigateScreen::onRoute),
        OnCommand(ids::MapButton, &NavigateScreen::onMap),
        OnCommand(ids::HsiButton, &NavigateScreen::onHsi),
        OnCommand(ids::BackButton, &NavigateScreen::onMain),
        OnCommand(OkCommand, &NavigateScreen::onOk),
    };
    return &map;
}

void NavigateScreen::resetState() {
    const platform::Brush red = palette.RedBrush.brush;
    for (const ModeEntry& m : Modes) {
        modes_.*m.on = false;
        modes_.*m.shown = false;
        modes_.*m.buttonBrush = red;
        modes_.*m.stateBrush = red;
    }
}

void NavigateScreen::onInit() {
    resetState();
    hideTitleOkButton();
    mainHome_ = controlRect(ids::BackButton);
}

platform::ControlColours NavigateScreen::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    for (const ModeEntry& m : Modes) {
        if (controlId == m.button) return {modes_.*m.buttonBrush, {}, {}};
    }
    return {};
}

void NavigateScreen::showPanel(platform::Dialog* panel) {
    if (panel == nullptr) return;
    // The panel's empty margin lies behind the top row, its frame starts below the row.
    const platform::PixelRect r = panel->rect();
    const int top = unitsToPixelsY(TopRowHeight) - panel->unitsToPixelsY(PanelTopMargin);
    panel->move(0, top, r.width, r.height);
    panel->show();
    // A panel that leaves "Main" shown may reach further down than the row of "MAP" and
    // "HSI" it stands for (its font measures larger than this screen's): "Main" then moves
    // below the panel's frame, in front of the empty margin there, as far as the screen has
    // room.
    if (isControlShown(ids::BackButton)) {
        const platform::PixelRect main = controlRect(ids::BackButton);
        const int frameBottom = top + panel->unitsToPixelsY(PanelFrameBottom) + 1;
        const int lowest = rect().height - main.height;
        const int y = std::min(std::max(main.y, frameBottom), lowest);
        if (y != main.y) moveControl(ids::BackButton, main.x, y, main.width, main.height);
    }
}

void NavigateScreen::hidePanel(platform::Dialog* panel) {
    if (panel != nullptr) panel->hide();
    // "Main" goes back to its place once no panel needs it moved.
    const platform::PixelRect main = controlRect(ids::BackButton);
    if (!(main == mainHome_)) {
        moveControl(ids::BackButton, mainHome_.x, mainHome_.y, mainHome_.width, mainHome_.height);
    }
}

void NavigateScreen::showMapAndHsi(bool shown) {
    for (int id : {ids::HsiButton, ids::MapButton}) {
        if (shown) showControl(id);
        else hideControl(id);
    }
}

const NavigateScreen::ModeEntry& NavigateScreen::entryOf(Mode mode) {
    return Modes[static_cast<size_t>(mode)];
}

void NavigateScreen::showMode(Mode mode, bool show) {
    const ModeEntry& m = entryOf(mode);
    if (show) {
        for (int i = 0; i < m.closeCount; ++i) showMode(m.closes[i], false);
        if (m.hidesMain) hideControl(ids::BackButton);
        showMapAndHsi(false);
        modes_.*m.buttonBrush = palette.YellowBrush.brush;
        showPanel(ScreenOf(m.panel));
        modes_.*m.shown = true;
    } else {
        hidePanel(ScreenOf(m.panel));
        if (m.hidesMain) showControl(ids::BackButton);
        showMapAndHsi(true);
        modes_.*m.shown = false;
        modes_.*m.buttonBrush = modes_.*m.stateBrush;
    }
    refreshModeButtons();
}

void NavigateScreen::showGoTo(bool show) { showMode(Mode::GoTo, show); }
void NavigateScreen::showGlideSlope(bool show) { showMode(Mode::GlideSlope, show); }
void NavigateScreen::showObs(bool show) { showMode(Mode::Obs, show); }
void NavigateScreen::showTrack(bool show) { showMode(Mode::Track, show); }
void NavigateScreen::showRoute(bool show) { showMode(Mode::Route, show); }

void NavigateScreen::refreshModeButtons() {
    repaintControl(ids::GoToButton);
    if (modes_.navOn && (modes_.goToShown || modes_.obsShown || modes_.glideSlopeShown)) {
        hideControl(ids::RouteButton);
        hideControl(ids::TrackButton);
        showControl(ids::ObsButton);
        showControl(ids::GlideSlopeButton);
    } else {
        hideControl(ids::GlideSlopeButton);
        hideControl(ids::ObsButton);
        showControl(ids::TrackButton);
        showControl(ids::RouteButton);
    }
    for (int id : ModeButtons) repaintControl(id);
}

void NavigateScreen::hideObsButton() { hideControl(ids::ObsButton); }
void NavigateScreen::hideGlideSlopeButton() { hideControl(ids::GlideSlopeButton); }

void NavigateScreen::update(SentenceCode code) {
    if (code == SentenceCode::Gga) ComputeCourseDistance();
}

void NavigateScreen::onTrack() { if (!modes_.routeOn) showTrack(!modes_.trackShown); }

void NavigateScreen::onRoute() { if (!modes_.trackOn) showRoute(!modes_.routeShown); }

void NavigateScreen::onMap() { OpenScreen(*this, ScreenId::Map); }

void NavigateScreen::onHsi() { OpenScreen(*this, ScreenId::Hsi); }

void NavigateScreen::onMain() { GoBack(*this); }

}  // namespace marvenna
