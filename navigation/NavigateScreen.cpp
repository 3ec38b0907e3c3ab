#include "navigation/NavigateScreen.h"

#include <algorithm>

#include "core/GreatCircle.h"
#include "gps/UpdateFanOut.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "navigation/ButtonGlue.h"
#include "navigation/GlideSlopePanel.h"
#include "navigation/GoToPanel.h"
#include "navigation/ObsPanel.h"
#include "navigation/RoutePanel.h"
#include "navigation/TrackPanel.h"
#include "platform/MessageMap.h"
#include "resources/NavigateLayout.h"
#include "shell/Palette.h"
#include "shell/ScreenStack.h"
#include "shell/Screens.h"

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

NavigateScreen::NavigateScreen() : Dialog(resources::NavigateLayout) {
    resetState();
    gps::updateFanOut.plug(gps::UpdateHookSlot::Navigate,
                           [this](SentenceCode code, const char*) { update(code); });
}

NavigateScreen::~NavigateScreen() { gps::updateFanOut.unplug(gps::UpdateHookSlot::Navigate); }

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
    navOn = gsOn = obsOn = trackOn = routeOn = false;
    goToShown = glideSlopeShown = obsShown = trackShown = routeShown = false;
    const platform::Brush red = palette.RedBrush.brush;
    goToButtonBrush = obsButtonBrush = glideSlopeButtonBrush = trackButtonBrush =
        routeButtonBrush = red;
    goToStateBrush = obsStateBrush = glideSlopeStateBrush = trackStateBrush = routeStateBrush =
        red;
}

void NavigateScreen::onInit() {
    resetState();
    hideTitleOkButton();
    mainHome_ = controlRect(ids::BackButton);
}

platform::ControlColours NavigateScreen::colours(int controlId) {
    switch (controlId) {
    case platform::BackgroundId: return {palette.BlueBrush.brush, {}, {}};
    case ids::GoToButton: return {goToButtonBrush, {}, {}};
    case ids::ObsButton: return {obsButtonBrush, {}, {}};
    case ids::GlideSlopeButton: return {glideSlopeButtonBrush, {}, {}};
    case ids::TrackButton: return {trackButtonBrush, {}, {}};
    case ids::RouteButton: return {routeButtonBrush, {}, {}};
    default: return {};
    }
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

void NavigateScreen::showGoTo(bool show) {
    if (show) {
        showGlideSlope(false);
        showObs(false);
        showTrack(false);
        showRoute(false);
        showMapAndHsi(false);
        goToButtonBrush = palette.YellowBrush.brush;
        showPanel(screens.goTo);
        goToShown = true;
    } else {
        hidePanel(screens.goTo);
        showMapAndHsi(true);
        goToShown = false;
        goToButtonBrush = goToStateBrush;
    }
    refreshModeButtons();
}

void NavigateScreen::showGlideSlope(bool show) {
    if (show) {
        showGoTo(false);
        showObs(false);
        glideSlopeButtonBrush = palette.YellowBrush.brush;
        showMapAndHsi(false);
        showPanel(screens.glideSlope);
        glideSlopeShown = true;
    } else {
        hidePanel(screens.glideSlope);
        showMapAndHsi(true);
        glideSlopeShown = false;
        glideSlopeButtonBrush = glideSlopeStateBrush;
    }
    refreshModeButtons();
}

void NavigateScreen::showObs(bool show) {
    if (show) {
        showGoTo(false);
        showGlideSlope(false);
        obsButtonBrush = palette.YellowBrush.brush;
        showMapAndHsi(false);
        showPanel(screens.obs);
        obsShown = true;
    } else {
        hidePanel(screens.obs);
        showMapAndHsi(true);
        obsShown = false;
        obsButtonBrush = obsStateBrush;
    }
    refreshModeButtons();
}

void NavigateScreen::showTrack(bool show) {
    if (show) {
        showGoTo(false);
        showRoute(false);
        hideControl(ids::BackButton);
        showMapAndHsi(false);
        trackButtonBrush = palette.YellowBrush.brush;
        showPanel(screens.track);
        trackShown = true;
    } else {
        hidePanel(screens.track);
        trackButtonBrush = trackStateBrush;
        showControl(ids::BackButton);
        showMapAndHsi(true);
        trackShown = false;
    }
    refreshModeButtons();
}

void NavigateScreen::showRoute(bool show) {
    if (show) {
        showGoTo(false);
        showTrack(false);
        hideControl(ids::BackButton);
        showMapAndHsi(false);
        routeButtonBrush = palette.YellowBrush.brush;
        showPanel(screens.route);
        routeShown = true;
    } else {
        hidePanel(screens.route);
        routeButtonBrush = routeStateBrush;
        showControl(ids::BackButton);
        showMapAndHsi(true);
        routeShown = false;
    }
    refreshModeButtons();
}

void NavigateScreen::refreshModeButtons() {
    repaintControl(ids::GoToButton);
    if (navOn && (goToShown || obsShown || glideSlopeShown)) {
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

void NavigateScreen::update(SentenceCode code) {
    if (code == SentenceCode::Gga) ComputeCourseDistance();
}

void NavigateScreen::onTrack() {
    if (!routeOn) showTrack(!trackShown);
}

void NavigateScreen::onRoute() {
    if (!trackOn) showRoute(!routeShown);
}

void NavigateScreen::onMap() {
    if (screens.map != nullptr) OpenScreen(*this, *screens.map);
}

void NavigateScreen::onHsi() {
    if (screens.hsi != nullptr) OpenScreen(*this, *screens.hsi);
}

void NavigateScreen::onMain() { GoBack(*this); }

}  // namespace marvenna
