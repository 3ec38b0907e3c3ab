/*
 * Redraws the map area only as far as its inputs changed, judged by comparing them with copies
 * stored at the last drawing. compose first runs updateTrack and updateWaypoints, which raise a
 * version number when their layer's pixels change or the layer drops out. It then compares these
 * versions and the other stored inputs to decide whether scene_ still holds. scene_ never contains
 * the position marker, so it can restore the pixels under an old one. A new input that affects the
 * background must be both stored in drawBackground and compared in compose, or its changes leave
 * stale pixels.
 */
#include "map/AreaComposer.h"

#include <algorithm>
#include <cstring>

namespace marvenna::map {

namespace {

constexpr platform::Rect WholeArea{0, 0, AreaSize, AreaSize};

// Faces compare by their characters, case included, so two Font values filled separately can still
// be equal.
bool SameFont(const platform::Font& a, const platform::Font& b) {
    return std::strcmp(a.face, b.face) == 0 && a.pixelHeight == b.pixelHeight && a.bold == b.bold;
}

// The four-iterator std::equal compares the lengths too, so a marker added or removed counts as a
// change, and so does a new order.
bool SameTeam(std::span<const TeamMarker> a, std::span<const TeamMarker> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TeamMarker& x, const TeamMarker& y) {
                          return x.x == y.x && x.y == y.y && x.label == y.label &&
                                 x.stale == y.stale && x.followed == y.followed;
                      });
}

// The pixels the marker can cover: its corners' box with the rim's width around it.
platform::Rect MarkerBox(const std::array<platform::Point, 3>& corners) {
    platform::Rect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const platform::Point& c : corners) {
        box.left = std::min(box.left, c.x);
        box.top = std::min(box.top, c.y);
        box.right = std::max(box.right, c.x);
        box.bottom = std::max(box.bottom, c.y);
    }
    // Right and bottom lie one past the last pixel, hence 3 there against 2 at left and top:
    // corners from x 50 to 60 give 48 to 63, which covers pixels 48 to 62.
    return {std::max(box.left - 2, 0), std::max(box.top - 2, 0), std::min(box.right + 3, AreaSize),
            std::min(box.bottom + 3, AreaSize)};
}

// An inverted rectangle counts as empty. MarkerBox gives one for a marker wholly off the area:
// corners from x -20 to -10 give left 0 and right -7.
bool IsEmpty(const platform::Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// An empty operand is left out, since its coordinates would stretch the box: {0, 0, 0, 0} with
// {48, 48, 63, 63} gives the second, not a box from the origin.
platform::Rect Union(const platform::Rect& a, const platform::Rect& b) {
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool SameSlot(const SlotPicture& a, const SlotPicture& b) {
    return a.image == b.image && a.source == b.source && a.srcRect == b.srcRect &&
           a.dstRect == b.dstRect;
}

}  // namespace

AreaComposer::AreaComposer()
    : trackLayer_(AreaSize, AreaSize),
      waypointLayer_(AreaSize, AreaSize),
      scene_(AreaSize, AreaSize) {}

void AreaComposer::updateTrack(const AreaInputs& in) {
    if (in.track.empty()) {
        // The version rises only on the call that loses the track. Raising it on each call without
        // a track would make compose redraw the background every time.
        if (trackValid_) {
            trackValid_ = false;
            ++trackVersion_;
        }
        return;
    }
    // stroke_.next tells how far the line has been drawn. With next at 100, a track of 100 points
    // leaves the layer alone, 120 points append to it, and 80 points mean the track was cut, so it
    // is drawn from the start.
    const bool same = trackValid_ && in.trackGeneration == trackGeneration_ &&
                      in.view == trackView_ && in.look.trackPen == trackPen_ &&
                      in.track.size() >= stroke_.next;
    if (!same) {
        // The key must differ from the pen's colour, or the transparent copy in drawBackground
        // would leave out the line itself.
        trackKey_ = UnusedColour({in.look.trackPen.colour});
        trackLayer_.fillRect(WholeArea, platform::Brush{trackKey_});
        stroke_ = {};
        ContinueTrack(trackLayer_, in.look, in.view, in.track, in.trackChunks, stroke_);
        trackValid_ = true;
        trackGeneration_ = in.trackGeneration;
        trackView_ = in.view;
        trackPen_ = in.look.trackPen;
        ++trackVersion_;
        ++counts_.trackRedraws;
    } else if (in.track.size() > stroke_.next) {
        // The same track grown: only its new points, from where the line stopped.
        ContinueTrack(trackLayer_, in.look, in.view, in.track, in.trackChunks, stroke_);
        ++trackVersion_;
        ++counts_.trackAppends;
    }
}

void AreaComposer::updateWaypoints(const AreaInputs& in, const platform::Font& font,
                                   platform::BackgroundMode mode) {
    if (in.waypoints == nullptr) {
        if (waypointsValid_) {
            waypointsValid_ = false;
            ++waypointVersion_;
        }
        return;
    }
    Route& route = *in.waypoints;
    const int32_t count = route.count();
    int32_t current = -1;
    // The current waypoint is compared by its position in the route; -1 stands both for none and
    // for one the route does not hold.
    for (int32_t i = 0; i < count && in.currentWaypoint != nullptr; ++i) {
        if (route.at(i) == in.currentWaypoint) {
            current = i;
            break;
        }
    }
    bool same = waypointsValid_ && in.view == waypointView_ && in.look == waypointLook_ &&
                SameFont(font, waypointFont_) && mode == waypointMode_ && route.loop == loop_ &&
                current == currentWaypoint_ && static_cast<size_t>(count) == waypointShots_.size();
    // same is already false when the count differs from the number of shots, which keeps this
    // index within waypointShots_.
    for (int32_t i = 0; same && i < count; ++i) {
        const Waypoint& w = *route.at(i);
        same = waypointShots_[static_cast<size_t>(i)] ==
               WaypointShot{w.latitude, w.longitude, w.index, w.mapX, w.mapY};
    }
    if (same)
        return;
    const MapLook& l = in.look;
    waypointKey_ = UnusedColour({l.waypointLine.colour, l.waypointRim.colour, l.waypointDisc.colour,
                                 l.currentWaypointRim.colour, l.currentWaypointDisc.colour,
                                 l.waypointNumber, l.currentWaypointNumber});
    waypointLayer_.fillRect(WholeArea, platform::Brush{waypointKey_});
    waypointLayer_.selectFont(font);
    waypointLayer_.setBackgroundMode(mode);
    DrawWaypointsWith(waypointLayer_, l, in.view, route, in.currentWaypoint, numbers_);
    waypointShots_.resize(static_cast<size_t>(count));
    // The shots are taken after the drawing because it writes mapX and mapY. Taken before, they
    // would hold the old positions and could force a redraw at the next call. Comparing them also
    // means that mapX or mapY changed elsewhere brings a redraw that writes them again.
    for (int32_t i = 0; i < count; ++i) {
        const Waypoint& w = *route.at(i);
        waypointShots_[static_cast<size_t>(i)] = {w.latitude, w.longitude, w.index, w.mapX, w.mapY};
    }
    waypointsValid_ = true;
    waypointView_ = in.view;
    waypointLook_ = l;
    waypointFont_ = font;
    waypointMode_ = mode;
    loop_ = route.loop;
    currentWaypoint_ = current;
    ++waypointVersion_;
    ++counts_.waypointRedraws;
}

void AreaComposer::drawBackground(const AreaInputs& in, const platform::Font& font,
                                  platform::BackgroundMode mode) {
    scene_.selectFont(font);
    scene_.setBackgroundMode(mode);
    DrawMapBackground(scene_, in);
    if (trackValid_) {
        scene_.copyTransparent(0, 0, AreaSize, AreaSize, trackLayer_, 0, 0, trackKey_);
        // The end mark goes into the scene and not into trackLayer_: the layer is appended to, so
        // a mark drawn there would stay behind at each former end.
        DrawTrackEnd(scene_, in.look, stroke_.previous);
    }
    if (waypointsValid_)
        scene_.copyTransparent(0, 0, AreaSize, AreaSize, waypointLayer_, 0, 0, waypointKey_);
    if (!in.team.empty())
        DrawTeamMarkers(scene_, in.team);
    // Cleared first, so that scaleBar() gives nothing when this background has no bar.
    scaleBar_.reset();
    if (in.scaleBar)
        scaleBar_ = DrawScaleBar(scene_, in.look, in.view, in.scaleUnits, in.toEarth);

    sceneValid_ = true;
    sceneView_ = in.view;
    sceneLook_ = in.look;
    sceneSecondary_ = in.secondary;
    sceneCurrent_ = in.current;
    scenePictures_ = in.pictureGeneration;
    sceneCalibrating_ = in.calibrating;
    sceneNightChart_ = in.nightChart;
    sceneTrackVersion_ = trackVersion_;
    sceneWaypointVersion_ = waypointVersion_;
    // in.team is a view of the caller's data, so the markers themselves are copied for the next
    // comparison.
    sceneTeam_.assign(in.team.begin(), in.team.end());
    sceneScaleBar_ = in.scaleBar;
    sceneUnits_ = in.scaleUnits;
    sceneFont_ = font;
    sceneMode_ = mode;
    ++counts_.backgrounds;
}

platform::Rect AreaComposer::compose(platform::Surface& area, const AreaInputs& in) {
    const platform::Font font = area.font();
    // Setting a mode returns the one before it, which is how the current mode is learnt; the next
    // line puts it back.
    const platform::BackgroundMode mode = area.setBackgroundMode(platform::BackgroundMode::Opaque);
    area.setBackgroundMode(mode);
    updateTrack(in);
    updateWaypoints(in, font, mode);

    std::optional<std::array<platform::Point, 3>> marker;
    // The corners are what gets compared later, so a new fix or course that gives the same three
    // corners draws nothing.
    if (in.marker)
        marker = MarkerCorners(GeoToArea(in.view, in.fix.colat, in.fix.west), in.course);

    const bool sameBackground =
        sceneValid_ && sceneTrackVersion_ == trackVersion_ &&
        sceneWaypointVersion_ == waypointVersion_ && in.view == sceneView_ &&
        in.look == sceneLook_ && SameSlot(in.secondary, sceneSecondary_) &&
        SameSlot(in.current, sceneCurrent_) && in.pictureGeneration == scenePictures_ &&
        in.calibrating == sceneCalibrating_ && in.nightChart == sceneNightChart_ &&
        SameTeam(in.team, sceneTeam_) && in.scaleBar == sceneScaleBar_ &&
        in.scaleUnits == sceneUnits_ && SameFont(font, sceneFont_) && mode == sceneMode_;
    if (sameBackground) {
        if (marker == marker_) {
            ++counts_.unchanged;
            return {};
        }
        // Only the marker moved: the background back under the old one, the new one over it.
        platform::Rect changed;
        // Restoring comes before drawing because the two places usually overlap; the other way
        // round would wipe part of the new marker.
        if (marker_) {
            changed = MarkerBox(*marker_);
            area.copy(changed.left, changed.top, changed.width(), changed.height(), scene_,
                      changed.left, changed.top);
        }
        if (marker) {
            DrawPositionMarker(area, in.look, GeoToArea(in.view, in.fix.colat, in.fix.west),
                               in.course);
            changed = Union(changed, MarkerBox(*marker));
        }
        marker_ = marker;
        ++counts_.markerOnly;
        return changed;
    }
    drawBackground(in, font, mode);
    area.copy(0, 0, AreaSize, AreaSize, scene_, 0, 0);
    if (marker)
        DrawPositionMarker(area, in.look, GeoToArea(in.view, in.fix.colat, in.fix.west), in.course);
    marker_ = marker;
    return WholeArea;
}

}  // namespace marvenna::map
