/*
 * Paints the map area from back to front, each layer over what the former ones left on the same
 * surface. DrawMapArea runs the whole sequence: DrawMapBackground first, then the track,
 * waypoints, team, scale bar and position marker, with GeoToArea turning positions into area
 * pixels. The track can also be drawn in steps, its progress kept by the caller in a TrackStroke.
 * The waypoint layer is written once and takes the drawing of its numbers as a parameter, either
 * straight text or pictures kept by TextPictures.
 */
#include "map/MapLayers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/NavState.h"
#include "platform/drawing/NightPalette.h"

namespace marvenna::map {

namespace {

using platform::Point;

constexpr int MarkerLength = 30;        // [px] from the tip to the rear corners
constexpr double MarkerHalfAngle = 14;  // [deg] either side of the course
constexpr int EndRadius = 2;            // [px] of the end-of-track circle
constexpr int EndTopRow = 2;            // the circle only from this row down

constexpr size_t MaxTextPictures = 32768;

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

// A `source` takes precedence, so `image` is not looked at when both are set.
void DrawSlotPicture(platform::Surface& area, const SlotPicture& p) {
    if (p.source != nullptr) {
        p.source->draw(area, p.dstRect, p.srcRect);
        return;
    }
    if (p.image == nullptr || p.image->isEmpty())
        return;
    area.stretch(p.dstRect.x, p.dstRect.y, p.dstRect.width, p.dstRect.height, *p.image, p.srcRect.x,
                 p.srcRect.y, p.srcRect.width, p.srcRect.height);
}

// The blue lines come second and cut through the red ones next to the centre; the centre pixel
// (120, 120) itself stays red.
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

namespace {

// True when every point of the chunk projects outside the area: the projection is monotone
// in each coordinate, so the box's corners bound every point's pixel.
bool ChunkOutside(const MapView& view, const TrackChunk& c) {
    if (!c.finite || !std::isfinite(view.viewLeft) || !std::isfinite(view.viewTop) ||
        !std::isfinite(view.degPerScreenX) || !std::isfinite(view.degPerScreenY) ||
        view.degPerScreenX == 0 || view.degPerScreenY == 0) {
        return false;
    }
    // Either corner may land on the smaller pixel, depending on the signs of the view's scale,
    // hence the min and max on both axes.
    const PixelPoint a = GeoToArea(view, c.minColat, c.minWest);
    const PixelPoint b = GeoToArea(view, c.maxColat, c.maxWest);
    return std::max(a.x, b.x) < 0 || std::min(a.x, b.x) >= AreaSize || std::max(a.y, b.y) < 0 ||
           std::min(a.y, b.y) >= AreaSize;
}

}  // namespace

// Continues a line only over the same view and the same earlier points, to which points were at
// most added. For a replaced track or a moved view the caller must start with a new TrackStroke,
// or old and new pixels would be joined.
void ContinueTrack(platform::Surface& area, const MapLook& look, const MapView& view,
                   std::span<const TrackPoint> points, std::span<const TrackChunk> chunks,
                   TrackStroke& stroke) {
    const size_t n = points.size();
    if (stroke.next >= n)
        return;
    // The points divided by the chunk size, rounded up: two full chunks and one more point need
    // three boxes. Any other count means the boxes belong to other points, and they are left
    // unused.
    const bool useChunks = chunks.size() == (n + TrackChunkPoints - 1) / TrackChunkPoints;
    // The end of the chunk that starts at `i` when it lies wholly outside, else `i`: its points
    // would lift the pen and leave `previous` at its last point's pixel, and nothing else.
    const auto passOutside = [&](size_t i) {
        // A box covers a whole chunk, so only a chunk's first point can start a skip. A stroke
        // taken up in mid-chunk projects point by point to the next boundary.
        if (!useChunks || i % TrackChunkPoints != 0 ||
            !ChunkOutside(view, chunks[i / TrackChunkPoints])) {
            return i;
        }
        const size_t end = std::min(n, i + TrackChunkPoints);
        stroke.previous = GeoToArea(view, points[end - 1].colat, points[end - 1].west);
        stroke.penDown = false;
        return end;
    };
    area.selectPen(look.trackPen);
    size_t i = stroke.next;
    if (i == 0) {
        i = passOutside(0);
        // Still 0 means the first chunk was not skipped. The first point then only sets the start,
        // as there is nothing to draw a line from yet.
        if (i == 0) {
            stroke.previous = GeoToArea(view, points[0].colat, points[0].west);
            stroke.penDown = Inside(stroke.previous);
            i = 1;
        }
    }
    // The surface's pen position may have moved since the last step, so the line is taken up again
    // at the stored pixel.
    if (stroke.penDown)
        area.moveTo(stroke.previous.x, stroke.previous.y);
    while (i < n) {
        const size_t passed = passOutside(i);
        if (passed != i) {
            i = passed;
            continue;
        }
        const PixelPoint p = GeoToArea(view, points[i].colat, points[i].west);
        ++i;
        // Points falling on one pixel draw nothing and leave the pen as it is.
        if (p == stroke.previous)
            continue;
        stroke.previous = p;
        // The step out of the area is not drawn, nor is the step back in. For pixels (230, 10),
        // (245, 10), (235, 12) the line stops at 230, the pen lifts, and a new line starts at 235.
        if (!Inside(p)) {
            stroke.penDown = false;
        } else if (!stroke.penDown) {
            area.moveTo(p.x, p.y);
            stroke.penDown = true;
        } else {
            area.lineTo(p.x, p.y);
        }
    }
    stroke.next = n;
}

void DrawTrackEnd(platform::Surface& area, const MapLook& look, PixelPoint last) {
    if (last.x >= 0 && last.x < AreaSize && last.y >= EndTopRow && last.y < AreaSize) {
        area.selectPen(look.trackEndPen);
        area.ellipse(
            {last.x - EndRadius, last.y - EndRadius, last.x + EndRadius, last.y + EndRadius});
    }
}

void DrawTrack(platform::Surface& area, const MapLook& look, const MapView& view,
               std::span<const TrackPoint> points, std::span<const TrackChunk> chunks) {
    if (points.empty())
        return;
    TrackStroke stroke;
    ContinueTrack(area, look, view, points, chunks, stroke);
    // `previous` is the last point's pixel even when its chunk was skipped or it repeated the
    // pixel before, so the circle lands on the track's end.
    DrawTrackEnd(area, look, stroke.previous);
}

namespace {

// The waypoint layer with the numbers drawn by `number(area, text, box)`.
template <typename Number>
void DrawWaypointLayer(platform::Surface& area, const MapLook& look, const MapView& view,
                       Route& route, const Waypoint* current, Number&& number) {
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
        // Compared by address: `current` must point at the route's own waypoint, as an equal copy
        // would not be highlighted. Null highlights none.
        const bool isCurrent = &w == current;
        if (isCurrent) {
            area.selectPen(look.currentWaypointRim);
            area.selectBrush(look.currentWaypointDisc);
            area.setTextBackground(look.currentWaypointDisc.colour);
            area.setTextColour(look.currentWaypointNumber);
        }
        area.ellipse({w.mapX - WaypointRadius, w.mapY - WaypointRadius, w.mapX + WaypointRadius,
                      w.mapY + WaypointRadius});
        const std::string digits = std::to_string(w.index + 1);
        const std::u16string text(digits.begin(), digits.end());
        // The box has no width, so the text is centred on mapX: a number 14 pixels wide at mapX
        // 100 starts at column 93.
        number(area, text,
               platform::Rect{w.mapX, w.mapY - WaypointNumberRise, w.mapX,
                              w.mapY - WaypointNumberRise});
        // Back to the common style, since pens, brushes and text colours persist on the surface
        // and would colour the discs that follow.
        if (isCurrent) {
            area.selectPen(look.waypointRim);
            area.selectBrush(look.waypointDisc);
            area.setTextBackground(look.waypointDisc.colour);
            area.setTextColour(look.waypointNumber);
        }
    }
    area.setTextColour(textBefore);
}

}  // namespace

// Tries (1, 254, 0), (3, 252, 1), (5, 250, 2) and so on. The first 128 candidates all differ, so
// with two colours in use the third at the latest is free and the loop ends.
platform::ColourRef UnusedColour(std::initializer_list<platform::ColourRef> used) {
    for (int k = 1;; k += 2) {
        const platform::ColourRef c = platform::MakeColour(
            static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k / 2));
        if (std::find(used.begin(), used.end(), c) == used.end())
            return c;
    }
}

void DrawWaypoints(platform::Surface& area, const MapLook& look, const MapView& view, Route& route,
                   const Waypoint* current) {
    DrawWaypointLayer(area, look, view, route, current,
                      [](platform::Surface& s, std::u16string_view text,
                         const platform::Rect& box) { s.drawTextInBox(text, box); });
}

void DrawWaypointsWith(platform::Surface& area, const MapLook& look, const MapView& view,
                       Route& route, const Waypoint* current, TextPictures& numbers) {
    DrawWaypointLayer(area, look, view, route, current,
                      [&numbers](platform::Surface& s, std::u16string_view text,
                                 const platform::Rect& box) { numbers.draw(s, text, box); });
}

int TextPictures::draw(platform::Surface& area, std::u16string_view text,
                       const platform::Rect& box) {
    // The setters return the former value, so each setting is read by changing it and putting it
    // straight back; the surface ends up as it came.
    const platform::ColourRef ink = area.setTextColour(0);
    area.setTextColour(ink);
    const platform::ColourRef back = area.setTextBackground(0);
    area.setTextBackground(back);
    const platform::BackgroundMode mode = area.setBackgroundMode(platform::BackgroundMode::Opaque);
    area.setBackgroundMode(mode);
    const platform::Font font = area.font();
    const bool opaque = mode == platform::BackgroundMode::Opaque;
    // In transparent mode the background colour does not show, so 0 stands in for it and one
    // picture serves whatever background is set.
    Key key{std::u16string(text), font.face, font.pixelHeight, font.bold, ink,
            opaque ? back : 0,    opaque};
    auto found = pictures_.find(key);
    if (found == pictures_.end()) {
        // The text drawn on a ground of a colour it does not use, with room around its cell
        // for glyphs that reach past it (more room while they reach the canvas's edge), then
        // cut to the pixels it set.
        Picture p;
        p.key = UnusedColour({ink, back});
        const int cell = area.fontCellHeight();
        const int width = area.textWidth(text);
        int room = std::max(2, cell / 4);
        int left = 0, top = 0, right = 0, bottom = 0;
        platform::Surface canvas;
        // Draws, measures, and doubles the room while the glyphs touch an edge, where they may
        // have been cut off. With a cell of 16 the room goes 4, 8, 16 and so on; once it is above
        // 64 the result is taken as it is, which bounds the loop.
        for (;;) {
            canvas = platform::Surface(width + 2 * room, cell + 2 * room);
            canvas.fillRect({0, 0, canvas.width(), canvas.height()}, platform::Brush{p.key});
            canvas.selectFont(font);
            canvas.setTextColour(ink);
            canvas.setTextBackground(back);
            canvas.setBackgroundMode(mode);
            p.width = canvas.drawTextInBox(text, {room, room, room + width, room});
            // Starts inside out, with right and bottom as exclusive ends. A text that sets no
            // pixel, such as a space, leaves right at 0, and its picture stays empty.
            left = canvas.width(), top = canvas.height(), right = 0, bottom = 0;
            for (int y = 0; y < canvas.height(); ++y) {
                for (int x = 0; x < canvas.width(); ++x) {
                    if (canvas.pixel(x, y) == p.key)
                        continue;
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
            const bool touches =
                right > left &&
                (left == 0 || top == 0 || right == canvas.width() || bottom == canvas.height());
            if (!touches || room > 4 * cell)
                break;
            room *= 2;
        }
        if (right > left && bottom > top) {
            p.pixels = platform::Surface(right - left, bottom - top);
            p.pixels.copy(0, 0, right - left, bottom - top, canvas, left, top);
        }
        // Offsets from the text's cell, which starts at (room, room) on the canvas. With a room of
        // 4, a leftmost pixel in column 3 gives -1: the glyph reaches one pixel out of its cell.
        p.left = left - room;
        p.top = top - room;
        // A bounded store: a route's numbers in its few colours stay, an endless run of
        // others starts it afresh.
        if (pictures_.size() >= MaxTextPictures)
            pictures_.clear();
        // Inserted after the clearing above, which would have invalidated `found`. `key` and `p`
        // are moved from, so the picture is read through `found` below.
        found = pictures_.emplace(std::move(key), std::move(p)).first;
    }
    const Picture& p = found->second;
    if (!p.pixels.isEmpty()) {
        // Centres by the full text width, not the cut picture's, whose own offset is added
        // afterwards. Box 100 to 100, width 14 and left -1 put the picture at column 92.
        const int x = box.left + (box.right - box.left - p.width) / 2;
        area.copyTransparent(x + p.left, box.top + p.top, p.pixels.width(), p.pixels.height(),
                             p.pixels, 0, 0, p.key);
    }
    return p.width;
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
    // The bar's row is 233 and the ticks rise to 229; one row stays free above them. A cell of 12
    // thus puts the label's top at 216 and its exclusive bottom at 228.
    const int labelTop = ScaleBarRow - ScaleBarTick - 1 - cell;
    drawn.label = {ScaleBarLeft, labelTop, ScaleBarLeft + textWidth, labelTop + cell};
    // Wide enough for the longer of bar and label, as a short bar may carry a long label.
    drawn.box = {ScaleBarMargin, labelTop - ScaleBarPadding + 1,
                 std::max(right + 1, drawn.label.right) + ScaleBarPadding,
                 AreaSize - ScaleBarMargin};
    area.fillRect(drawn.box, look.scaleGround);

    const platform::Pen before = area.selectPen({look.scaleInk, 1});
    // right + 1 here and ScaleBarRow + 2 below lie one past the last pixel wanted, so the bar
    // covers column `right` and the ticks reach its lower row.
    for (int y : {ScaleBarRow, ScaleBarRow + 1}) Line(area, ScaleBarLeft, y, right + 1, y);
    for (int x : {ScaleBarLeft, right})
        Line(area, x, ScaleBarRow - ScaleBarTick, x, ScaleBarRow + 2);
    area.selectPen(before);

    const platform::ColourRef ink = area.setTextColour(look.scaleInk);
    // The label goes straight onto the box just filled; mode and colour are put back afterwards.
    const platform::BackgroundMode mode =
        area.setBackgroundMode(platform::BackgroundMode::Transparent);
    area.drawTextInBox(bar->label, drawn.label);
    area.setBackgroundMode(mode);
    area.setTextColour(ink);
    return drawn;
}

// Course 0 points up: the rear corners fall some 29 rows below the tip and 7 columns to either
// side. The minus before the cosine turns north into decreasing y, as rows count downwards.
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

// The current image comes after the secondary one and covers it where they overlap. The dimming
// changes pixels already drawn, so it must come before the cross, which keeps its own colours.
void DrawMapBackground(platform::Surface& area, const AreaInputs& in) {
    DrawGround(area, in.look);
    DrawSlotPicture(area, in.secondary);
    DrawSlotPicture(area, in.current);
    if (in.nightChart)
        platform::DimAsNightChart(area, {0, 0, area.width(), area.height()});
    if (in.calibrating)
        DrawCalibrationCross(area, in.look);
}

// The order decides what hides what: the marker comes last, so neither the scale bar nor the team
// covers the own position. A layer whose input is absent is skipped and leaves the others as they
// are.
std::optional<DrawnScaleBar> DrawMapArea(platform::Surface& area, const AreaInputs& in) {
    DrawMapBackground(area, in);
    if (!in.track.empty())
        DrawTrack(area, in.look, in.view, in.track, in.trackChunks);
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
