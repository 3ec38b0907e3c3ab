// How the user works the map: the pointer modes (Zoom, Drag, Dist) with the mode button,
// the pointer press, move and release, the coordinate readout, "ONLINE"/"LOCAL", the way
// back, the OK key's swap with the HSI, and the colours of the controls.

#include "core/Coordinates.h"
#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "map/MapScreen.h"
#include "platform/widgets/DialogImage.h"
#include "platform/drawing/NightPalette.h"
#include "platform/widgets/RectangleTracker.h"
#include "platform/widgets/Shell.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"

namespace marvenna {

namespace ids = resources::mapscreen;

namespace {

// Half the arm of a distance cross [px].
constexpr int CrossArm = 5;

// colours() pairs each of these with the palette brush of the same name, so a change here needs
// the matching brush changed too.
constexpr platform::ColourRef Green = platform::MakeColour(0, 255, 0);
constexpr platform::ColourRef Orange = platform::MakeColour(253, 148, 39);
constexpr platform::ColourRef Red = platform::MakeColour(255, 0, 0);
constexpr platform::ColourRef White = platform::MakeColour(255, 255, 255);

// Draws with whatever pen the caller has selected. The drawing position is left at the foot of the
// vertical arm, so a caller that goes on with a line has to call moveTo() first.
void Cross(platform::Surface& s, map::PixelPoint p) {
    s.moveTo(p.x - CrossArm, p.y);
    s.lineTo(p.x + CrossArm, p.y);
    s.moveTo(p.x, p.y - CrossArm);
    s.lineTo(p.x, p.y + CrossArm);
}

}  // namespace

// ---- modes ----

void MapScreen::chooseMode(map::PointerMode mode) {
    // Setting the caption below also wipes a distance that measure() has written on the same
    // button, even when the mode chosen is the one already active.
    pointer.choose(mode);
    const char16_t* text = mode == map::PointerMode::Zoom   ? u"Zoom"
                           : mode == map::PointerMode::Drag ? u"Drag"
                                                            : u"Dist";
    setText(ids::ModeButton, text);
}

void MapScreen::onZoomMode() {
    chooseMode(map::PointerMode::Zoom);
}
void MapScreen::onDragMode() {
    chooseMode(map::PointerMode::Drag);
}
void MapScreen::onDistMode() {
    chooseMode(map::PointerMode::Dist);
}

void MapScreen::onModeButton() {
    // Toggles between Zoom and Drag only. In Dist mode the button does nothing, so the distance
    // shown on it survives a tap; the mode is left through chooseMode() from elsewhere.
    if (pointer.mode == map::PointerMode::Drag)
        chooseMode(map::PointerMode::Zoom);
    else if (pointer.mode == map::PointerMode::Zoom)
        chooseMode(map::PointerMode::Drag);
}

void MapScreen::onOnlineButton() {
    setOnline(!online);
}

// Draws at once through redraw(), unlike the menu handlers, which ask for a repaint when the
// screen is visible.
void MapScreen::onToolViewAll() {
    viewAllMap();
    redraw();
}

// ---- the pointer ----

void MapScreen::onPress(int x, int y) {
    if (cancelBuildAt(y))
        return;
    if (!online && geoView) {
        showPosition(positionAt({x, y}));
    }
    const map::PressAction action = map::Press(pointer, {x, y}, track_.loaded() || geoView);
    switch (action) {
        case map::PressAction::DistFirst:
        case map::PressAction::DistSecond:
            drawDistMarks(action);
            if (action == map::PressAction::DistSecond)
                measure();
            break;
        case map::PressAction::ZoomBand:
            band_->begin(*this, {x, y});
            break;
        case map::PressAction::DragStart:
        case map::PressAction::None:
            break;
    }
}

void MapScreen::onMove(int x, int y) {
    // The band comes first and returns, so the view stays put while a rectangle is being pulled
    // out over it.
    if (band_->active()) {
        band_->move({x, y});
        return;
    }
    // Only the current slot is placed on each step of the move; placeAll() follows in onRelease()
    // when Release() reports true.
    if (map::Move(pointer, view, {x, y})) {
        placeSlot(currentSlot);
        redraw();
    }
}

void MapScreen::onRelease(int x, int y) {
    if (band_->active()) {
        // Takes the band to the release point first, since the last move may have been reported
        // somewhere else.
        band_->move({x, y});
        const platform::Rect r = band_->end();
        // The view is replaced only on true. The map scales go along because the zoom has to keep
        // the proportion between the two axes.
        if (map::FinishZoom(pointer, view, {r.left, r.top, r.right, r.bottom}, mapScaleX,
                            mapScaleY)) {
            placeAll();
            redraw();
        }
    }
    // Not an alternative to the band branch: the pointer state is told of the release after a zoom
    // as well.
    if (map::Release(pointer)) {
        placeAll();
        redraw();
    }
}

// The Dist marks go straight onto the window, not into the area's surface, so that they
// stay until the next redraw.
void MapScreen::drawDistMarks(map::PressAction action) {
    QImage* pixels = platform::WindowPixels(*this);
    if (pixels == nullptr)
        return;
    platform::Surface window(*pixels);
    window.selectPen(platform::Shown(palette.RedPen2.pen));
    if (action == map::PressAction::DistFirst) {
        Cross(window, pointer.pressPoint);
    } else {
        Cross(window, pointer.endPoint);
        window.moveTo(pointer.pressPoint.x, pointer.pressPoint.y);
        window.lineTo(pointer.endPoint.x, pointer.endPoint.y);
    }
    platform::DrawImage(*this, window.image(), 0, 0);
    windowMarked_ = true;
}

// The distance between the two points, through the navigation state like any other: the
// first point is the position until the next GGA, the second the target until a navigation
// panel sets another. Whoever shows the target is told, so that it names the point the HSI
// now steers to.
void MapScreen::measure() {
    const map::GeoPoint from = positionAt(pointer.pressPoint);
    const map::GeoPoint to = positionAt(pointer.endPoint);
    navState.fixColat = from.colat;
    navState.fixWest = from.west;
    navState.targetColat = to.colat;
    navState.targetWest = to.west;
    ComputeCourseDistance();
    setText(ids::ModeButton, FromWindows1252(map::DistanceText(navState.targetDistance)));
    if (targetDisplay_ != nullptr)
        targetDisplay_->showTarget(MeasuredTargetTitle);
}

// ---- leaving ----

void MapScreen::onReturn() {
    // Both are turned on before the screen is left; onOk() swaps to the HSI without touching them.
    platform::ShowTaskBar(true);
    platform::ShowStartIcon(true);
    GoBack(*this);
}

void MapScreen::onOk() {
    SwapScreen(*this, ScreenId::Hsi);
}

// ---- colours ----

platform::ControlColours MapScreen::colours(int controlId) {
    auto both = [](const Palette::BrushObject& b, platform::ColourRef c) {
        return platform::ControlColours{b.brush, {}, c};
    };
    switch (controlId) {
        case platform::BackgroundId:
            return {palette.BlueBrush.brush, {}, {}};
        case ids::OnlineButton:
            if (!online)
                return both(palette.RedBrush, Red);
            return geoView ? both(palette.GreenBrush, Green) : both(palette.OrangeBrush, Orange);
        case ids::SatellitesLabel:
            return shownSatellites != 0 ? both(palette.GreenBrush, Green)
                                        : both(palette.RedBrush, Red);
        case ids::LatitudeEdit:
            return latTextError ? both(palette.RedBrush, Red) : both(palette.WhiteBrush, White);
        case ids::LongitudeEdit:
            return lonTextError ? both(palette.RedBrush, Red) : both(palette.WhiteBrush, White);
        case ids::TopLeftButton:
            if (topLeft.set)
                return {palette.GreenBrush.brush, {}, {}};
            return {};
        case ids::BottomRightButton:
            if (bottomRight.set)
                return {palette.GreenBrush.brush, {}, {}};
            return {};
        default:
            return {};
    }
}

}  // namespace marvenna
