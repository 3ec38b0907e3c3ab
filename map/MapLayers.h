#pragma once
// The layers of the map area, drawn into its 240 x 240 surface in this order by DrawMapArea:
// the grey ground, the secondary and the current image (each only its srcRect, stretched
// nearest-neighbour onto its dstRect, so the cost follows the area, not the image), the
// calibration cross, the track, (the waypoints, drawn by the route following's layer), the
// scale bar, and the position marker. Each layer is a function of (Surface&, look, inputs) that
// reads nothing global but DegToRad. User-interface thread only; needs no QGuiApplication.

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "core/TrackFile.h"
#include "map/MapImageSource.h"
#include "map/MapTrack.h"
#include "map/MapView.h"
#include "map/ScaleBar.h"
#include "map/SlotGeometry.h"
#include "map/TeamLayer.h"
#include "platform/drawing/Colour.h"
#include "platform/drawing/Surface.h"
#include "route/RouteModel.h"

namespace marvenna::map {

// The pens and brushes of the drawing, from the palette.
struct MapLook {
    platform::Brush ground;               // light grey (red 200, green 192, blue 192)
    platform::Pen crossRed;               // red, 1
    platform::Pen crossBlue;              // blue, 1
    platform::Pen trackPen;               // orange, 3
    platform::Pen trackEndPen;            // red, 2
    platform::Pen markerPen;              // orange, 3
    platform::Brush markerBrush;          // blue
    platform::Pen waypointLine;           // blue, 3: the route's line
    platform::Pen waypointRim;            // red, 2
    platform::Brush waypointDisc;         // blue; also the number's text background
    platform::Pen currentWaypointRim;     // orange, 3
    platform::Brush currentWaypointDisc;  // green; also its number's text background
    // The numbers' colours, each readable on its disc (at least 4.5:1): white on blue,
    // black on green.
    platform::ColourRef waypointNumber = 0;
    platform::ColourRef currentWaypointNumber = 0;
    // The scale bar: its ink (bar, ticks, label) on a box of its ground.
    platform::ColourRef scaleInk = platform::MakeColour(0, 0, 0);
    platform::Brush scaleGround{platform::MakeColour(255, 255, 255)};
    friend bool operator==(const MapLook&, const MapLook&) = default;
};

// One image with the rectangles it was last placed with; `image` null when not loaded. An
// image that is not held whole (a tile pyramid, a tile set) is drawn by its `source` instead.
struct SlotPicture {
    const platform::Surface* image = nullptr;
    PixelBox srcRect;
    PixelBox dstRect;
    MapImageSource* source = nullptr;
};

// Layer 1: the whole area in the ground brush.
void DrawGround(platform::Surface& area, const MapLook& look);
// Layers 2 and 3: srcRect of the image stretched onto dstRect; nothing for an empty
// picture or a rectangle of zero or negative size; only what lands inside the area. A
// picture with a `source` is drawn by it (MapImageSource::draw, the same rule).
void DrawSlotPicture(platform::Surface& area, const SlotPicture& picture);
// Layer 4: red lines through the centre (x 120, y 120), blue ones beside them (119, 121).
void DrawCalibrationCross(platform::Surface& area, const MapLook& look);
// Layer 5: the track with the track pen, lifted outside the area, repeated pixels skipped;
// a circle in the box (x - 2, y - 2, x + 2, y + 2) with the end pen and the surface's
// current brush at the last point when it lies in columns 0..239 and rows 2..239.
// `chunks`, the points' boxes (MapTrack's), let runs of points wholly outside the area pass
// unprojected, with the same pixels; without them (or when they do not match the points)
// every point is projected.
void DrawTrack(platform::Surface& area, const MapLook& look, const MapView& view,
               std::span<const TrackPoint> points, std::span<const TrackChunk> chunks = {});
// The track's line in steps, as DrawTrack draws it: the points from `stroke.next` on, so
// that a grown track draws only its new part over what the former steps drew; then the end
// circle (DrawTrackEnd at `stroke.previous`) completes what DrawTrack draws.
struct TrackStroke {
    size_t next = 0;       // the first point not drawn yet
    PixelPoint previous;   // where the last point drawn projects
    bool penDown = false;  // `previous` lies in the area and the line goes on from it
};
void ContinueTrack(platform::Surface& area, const MapLook& look, const MapView& view,
                   std::span<const TrackPoint> points, std::span<const TrackChunk> chunks,
                   TrackStroke& stroke);
void DrawTrackEnd(platform::Surface& area, const MapLook& look, PixelPoint last);
// Layer 6: the waypoints of `route`. Each one's projection is stored in its mapX and mapY;
// a blue line joins them in route order (back to the first when the route loops), untested
// against the area; then each is a disc in the box (x - 12, y - 12, x + 12, y + 12), blue
// with a red rim, `current` green with an orange rim, with its number (index + 1) centred on
// x, its top at y - 8, on the disc's colour, in the look's number colour for that disc.
// Needs a QGuiApplication (the numbers).
inline constexpr int WaypointRadius = 12;     // [px]
inline constexpr int WaypointNumberRise = 8;  // [px] from the centre up to the number's top
void DrawWaypoints(platform::Surface& area, const MapLook& look, const MapView& view, Route& route,
                   const Waypoint* current);

// The first of a fixed row of colours that is none of `used`: the colour of a picture's pixels
// that a copy leaves as they are (Surface::copyTransparent).
platform::ColourRef UnusedColour(std::initializer_list<platform::ColourRef> used);

// Texts drawn once and kept as pictures: draw() lays a text onto a surface with the pixels
// that surface's drawTextInBox would give (its font, text colour, text background and
// background mode), from a picture made at the first use of that text in that style.
class TextPictures {
  public:
    int draw(platform::Surface& area, std::u16string_view text, const platform::Rect& box);
    size_t size() const { return pictures_.size(); }

  private:
    struct Picture {
        platform::Surface pixels;     // the text's pixels, cut to what it covers
        platform::ColourRef key = 0;  // the colour of the pixels it leaves as they are
        int width = 0;                // the text's width [px]
        int left = 0;                 // where `pixels` lies from the text's cell [px]
        int top = 0;
    };
    using Key = std::tuple<std::u16string, std::string, int, bool, platform::ColourRef,
                           platform::ColourRef, bool>;
    std::map<Key, Picture> pictures_;
};
// DrawWaypoints with the numbers laid from `numbers`: the same pixels.
void DrawWaypointsWith(platform::Surface& area, const MapLook& look, const MapView& view,
                       Route& route, const Waypoint* current, TextPictures& numbers);
// Layer 7: the scale bar in the bottom-left corner: on a box of the look's ground, a bar of
// two rows from column `left` to column `left + lengthPx` (both ends included), a tick of one
// pixel up from each end, and the label above it, starting at the bar's left end. Drawn in
// the surface's current font. Needs a QGuiApplication (the label).
inline constexpr int ScaleBarMargin = 2;   // [px] from the area's edges to the box
inline constexpr int ScaleBarPadding = 3;  // [px] from the box to what it holds
inline constexpr int ScaleBarTick = 4;     // [px] the ticks rise above the bar
struct DrawnScaleBar {
    ScaleBar bar;
    int left = 0;          // area column of the bar's left end
    int row = 0;           // area row of the bar's upper row
    platform::Rect box;    // the ground behind it all
    platform::Rect label;  // the label's cell
};
// Where the bar's left end lies and the row of its upper row.
inline constexpr int ScaleBarLeft = ScaleBarMargin + ScaleBarPadding;
inline constexpr int ScaleBarRow = AreaSize - ScaleBarMargin - ScaleBarPadding - 2;
std::optional<DrawnScaleBar> DrawScaleBar(platform::Surface& area, const MapLook& look,
                                          const MapView& view, ScaleUnits units,
                                          const ViewToEarth& toEarth = {});

// Layer 8: the position marker, a triangle with its tip at `fix` and two corners 30 px
// behind it, 14 degrees either side of `course` [deg]; blue inside, orange rim of 3.
std::array<platform::Point, 3> MarkerCorners(PixelPoint fix, int course);
void DrawPositionMarker(platform::Surface& area, const MapLook& look, PixelPoint fix, int course);

// Everything one redraw needs.
struct AreaInputs {
    MapLook look;
    MapView view;
    SlotPicture secondary;
    SlotPicture current;
    bool calibrating = false;
    std::span<const TrackPoint> track;  // empty: no track loaded
    std::span<const TrackChunk> trackChunks;  // the track's boxes (may be empty)
    uint64_t trackGeneration = 0;  // MapTrack's: the track was replaced (else at most grown)
    // Changes whenever an image of the slots is replaced or changed (the pointers and
    // rectangles may stay the same).
    uint64_t pictureGeneration = 0;
    bool marker = false;                // online, geographic frame, satellites in use
    GeoPoint fix;
    int course = 0;              // [deg] course over ground
    Route* waypoints = nullptr;  // the followed route while its waypoints are shown
    const Waypoint* currentWaypoint = nullptr;
    std::span<const TeamMarker> team;  // the team's members, drawn before the marker
    bool scaleBar = false;  // the view is geographic: the bar is drawn where it can be
    ScaleUnits scaleUnits;
    ViewToEarth toEarth;  // the view's C/W to the earth's (empty: they are the earth's)
    // By night: the ground and the images dimmed as a chart by night (NightPalette.h), before
    // the layers above them, which the look then gives in the night palette.
    bool nightChart = false;
};
// Layers 1 to 4 of `in`: the ground, the images, the night dimming, the cross (what lies
// under the overlays).
void DrawMapBackground(platform::Surface& area, const AreaInputs& in);
// The layers in their order; the waypoint layer writes the waypoints' mapX and mapY. Gives
// the scale bar as drawn (none when not asked for or the view has no usable scale).
std::optional<DrawnScaleBar> DrawMapArea(platform::Surface& area, const AreaInputs& inputs);

}  // namespace marvenna::map
