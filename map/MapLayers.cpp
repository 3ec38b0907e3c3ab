#include "map/MapLayers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/NavState.h"
#include "platform/NightPalette.h"

namespace marvenna::map {

namespace {

using platform::Point;

constexpr int MarkerLength = 30;        // [px] from the tip to the rear corners
constexpr double MarkerHalfAngle = 14;  // [deg] either side of the course
constexpr int EndRadius = 2;            // [px] of the end-of-track circle
constexpr int EndTopRow = 2;            // the circle only from this row down

bool Inside(PixelPoint p) {
    return p.x >= 0 && p.x < AreaSize && p.y >= 0 && p.y < AreaSize;
}

void Line(platform::Surface& s, int x0, int y0, int x1, int y1) {
    s.moveTo(x0, y0);
    s.lineTo(x1, y1);
}

}  // namespace

void DrawGround(platform::Surface& area, const MapLook& look) {
    area.fillRect({0, 0, AreaSize, AreaSize}, look.ground);
}

void DrawSlotPicture(platform::Surface& area, const SlotPicture& p) {
    if (p.image == nullptr || p.image->isEmpty())
        return;
    area.stretch(p.dstRect.x, p.dstRect.y, p.dstRect.width, p.dstRect.height, *p.image, p.srcRect.x,
                 p.srcRect.y, p.srcRect.width, p.srcRect.height);
}

void DrawCalibrationCross(platform::Surface& area, const MapLook& look) {
    const int last = AreaSize - 1;
    area.selectPen(look.crossRed);
    Line(area, AreaCentre, 0, AreaCentre, last);
    Line(area, 0, AreaCentre, last, AreaCentre);
    area.selectPen(look.crossBlue);
    Line(area, AreaCentre - 1, 0, AreaCentre - 1, last);
    Line(area, 0, AreaCentre - 1, last, AreaCentre - 1);
    Line(area, AreaCentre + 1, 0, AreaCentre + 1, last);
    Line(area, 0, AreaCentre + 1, last, AreaCentre + 1);
}

void DrawTrack(platform::Surface& area, const MapLook& look, const MapView& view,
               std::span<const TrackPoint> points) {
    if (points.empty())
        return;
    area.selectPen(look.trackPen);
    PixelPoint previous = GeoToArea(view, points[0].colat, points[0].west);
    bool penDown = Inside(previous);
    if (penDown)
        area.moveTo(previous.x, previous.y);
    for (size_t i = 1; i < points.size(); ++i) {
        const PixelPoint p = GeoToArea(view, points[i].colat, points[i].west);
        if (p == previous)
            continue;
        previous = p;
        if (!Inside(p)) {
            penDown = false;
        } else if (!penDown) {
            area.moveTo(p.x, p.y);
            penDown = true;
        } else {
            area.lineTo(p.x, p.y);
        }
    }
    if (previous.x >= 0 && previous.x < AreaSize && previous.y >= EndTopRow &&
        previous.y < AreaSize) {
        area.selectPen(look.trackEndPen);
        area.ellipse({previous.x - EndRadius, previous.y - EndRadius, previous.x + EndRadius,
                      previous.y + EndRadius});
    }
}

void DrawWaypoints(platform::Surface& area, const MapLook& look, const MapView& view, Route& route,
                   const Waypoint* current) {
    const int32_t count = route.count();
    if (count == 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        Waypoint& w = *route.at(i);
        const PixelPoint p = GeoToArea(view, w.latitude, w.longitude);
        w.mapX = p.x;
        w.mapY = p.y;
    }
    const Waypoint& first = *route.first();
    area.selectPen(look.waypointLine);
    area.moveTo(first.mapX, first.mapY);
    for (int32_t i = 1; i < count; ++i) {
        const Waypoint& w = *route.at(i);
        area.lineTo(w.mapX, w.mapY);
    }
    if (route.loop)
        area.lineTo(first.mapX, first.mapY);

    area.setTextBackground(look.waypointDisc.colour);
    const platform::ColourRef textBefore = area.setTextColour(look.waypointNumber);
    area.selectPen(look.waypointRim);
    area.selectBrush(look.waypointDisc);
    for (int32_t i = 0; i < count; ++i) {
        const Waypoint& w = *route.at(i);
        const bool isCurrent = &w == current;
        if (isCurrent) {
            area.selectPen(look.currentWaypointRim);
            area.selectBrush(look.currentWaypointDisc);
            area.setTextBackground(look.currentWaypointDisc.colour);
            area.setTextColour(look.currentWaypointNumber);
        }
        area.ellipse({w.mapX - WaypointRadius, w.mapY - WaypointRadius, w.mapX + WaypointRadius,
                      w.mapY + WaypointRadius});
        const std::string number = std::to_string(w.index + 1);
        const std::u16string text(number.begin(), number.end());
        area.drawTextInBox(
            text, {w.mapX, w.mapY - WaypointNumberRise, w.mapX, w.mapY - WaypointNumberRise});
        if (isCurrent) {
            area.selectPen(look.waypointRim);
            area.selectBrush(look.waypointDisc);
            area.setTextBackground(look.waypointDisc.colour);
            area.setTextColour(look.waypointNumber);
        }
    }
    area.setTextColour(textBefore);
}

std::optional<DrawnScaleBar> DrawScaleBar(platform::Surface& area, const MapLook& look,
                                          const MapView& view, ScaleUnits units,
                                          const ViewToEarth& toEarth) {
    const std::optional<ScaleBar> bar =
        ChooseScaleBar(view, ScaleBarRow, ScaleBarLeft, units, toEarth);
    if (!bar)
        return std::nullopt;
    DrawnScaleBar drawn;
    drawn.bar = *bar;
    drawn.left = ScaleBarLeft;
    drawn.row = ScaleBarRow;
    const int right = ScaleBarLeft + bar->lengthPx;
    const int textWidth = area.textWidth(bar->label);
    const int cell = area.fontCellHeight();
    const int labelTop = ScaleBarRow - ScaleBarTick - 1 - cell;
    drawn.label = {ScaleBarLeft, labelTop, ScaleBarLeft + textWidth, labelTop + cell};
    drawn.box = {ScaleBarMargin, labelTop - ScaleBarPadding + 1,
                 std::max(right + 1, drawn.label.right) + ScaleBarPadding,
                 AreaSize - ScaleBarMargin};
    area.fillRect(drawn.box, look.scaleGround);

    const platform::Pen before = area.selectPen({look.scaleInk, 1});
    for (int y : {ScaleBarRow, ScaleBarRow + 1}) Line(area, ScaleBarLeft, y, right + 1, y);
    for (int x : {ScaleBarLeft, right})
        Line(area, x, ScaleBarRow - ScaleBarTick, x, ScaleBarRow + 2);
    area.selectPen(before);

    const platform::ColourRef ink = area.setTextColour(look.scaleInk);
    const platform::BackgroundMode mode =
        area.setBackgroundMode(platform::BackgroundMode::Transparent);
    area.drawTextInBox(bar->label, drawn.label);
    area.setBackgroundMode(mode);
    area.setTextColour(ink);
    return drawn;
}

std::array<Point, 3> MarkerCorners(PixelPoint fix, int course) {
    const double h = course * DegToRad;
    const double a = MarkerHalfAngle * DegToRad;
    const int x = fix.x, y = fix.y;
    return {Point{x, y},
            Point{x - TruncPixel(MarkerLength * std::sin(h + a)),
                  y - TruncPixel(-MarkerLength * std::cos(h + a))},
            Point{x - TruncPixel(MarkerLength * std::sin(h - a)),
                  y - TruncPixel(-MarkerLength * std::cos(h - a))}};
}

void DrawPositionMarker(platform::Surface& area, const MapLook& look, PixelPoint fix, int course) {
    const std::array<Point, 3> corners = MarkerCorners(fix, course);
    area.selectBrush(look.markerBrush);
    area.selectPen(look.markerPen);
    area.polygon(corners);
}

std::optional<DrawnScaleBar> DrawMapArea(platform::Surface& area, const AreaInputs& in) {
    DrawGround(area, in.look);
    DrawSlotPicture(area, in.secondary);
    DrawSlotPicture(area, in.current);
    if (in.nightChart)
        platform::DimAsNightChart(area, {0, 0, area.width(), area.height()});
    if (in.calibrating)
        DrawCalibrationCross(area, in.look);
    if (!in.track.empty())
        DrawTrack(area, in.look, in.view, in.track);
    if (in.waypoints != nullptr)
        DrawWaypoints(area, in.look, in.view, *in.waypoints, in.currentWaypoint);
    if (!in.team.empty())
        DrawTeamMarkers(area, in.team);
    std::optional<DrawnScaleBar> scale;
    if (in.scaleBar)
        scale = DrawScaleBar(area, in.look, in.view, in.scaleUnits, in.toEarth);
    if (in.marker) {
        DrawPositionMarker(area, in.look, GeoToArea(in.view, in.fix.colat, in.fix.west), in.course);
    }
    return scale;
}

}  // namespace marvenna::map
