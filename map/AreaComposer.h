#pragma once
// The map area as DrawMapArea draws it, composed from pictures kept between drawings, so
// that a fix costs what changed and not the size of the user's data. The track's line and the
// waypoints are each drawn once per view into a picture of their own (a track that grew draws
// only its new part); the ground, the images, the cross, those two pictures, the track's end,
// the team and the scale bar make the composed background; the position marker is drawn over
// a copy of it, and when nothing but the marker moved, only the pixels under the old marker
// are taken back from the background before the new one is drawn. Every drawing gives the
// pixels of DrawMapArea with the same inputs. User-interface thread only; the waypoints' and
// the scale bar's texts need a QGuiApplication, as the layers do.

#include <cstdint>
#include <optional>
#include <vector>

#include "map/MapLayers.h"

namespace marvenna::map {

class AreaComposer {
  public:
    AreaComposer();

    // Draws `in` into `area` (AreaSize x AreaSize) with the pixels DrawMapArea(area, in)
    // gives, `area`'s font and background mode as it has them; writes the waypoints' mapX
    // and mapY as DrawMapArea does. Gives the rectangle of `area` whose pixels may have
    // changed: empty when nothing did (the same inputs as the last call), the marker's old and
    // new places when only the marker moved, else the whole area. `area` must hold what the
    // last call left in it.
    platform::Rect compose(platform::Surface& area, const AreaInputs& in);
    // The scale bar as the last composition drew it.
    const std::optional<DrawnScaleBar>& scaleBar() const { return scaleBar_; }
    // The next composition draws the background anew (the layers' pictures are kept while
    // they are valid).
    void invalidate() { sceneValid_ = false; }

    // What the compositions drew, for tests and benchmarks: the track's line in steps, the
    // waypoint layer, the background.
    struct Counts {
        uint64_t trackRedraws = 0;  // the line drawn from its first point
        uint64_t trackAppends = 0;  // only the points added since
        uint64_t waypointRedraws = 0;
        uint64_t backgrounds = 0;
        uint64_t markerOnly = 0;  // the marker alone moved
        uint64_t unchanged = 0;   // nothing to draw
    };
    const Counts& counts() const { return counts_; }
    size_t numberPictures() const { return numbers_.size(); }

  private:
    // Each brings its picture up to `in` and counts a version when its pixels changed.
    void updateTrack(const AreaInputs& in);
    void updateWaypoints(const AreaInputs& in, const platform::Font& font,
                         platform::BackgroundMode mode);
    void drawBackground(const AreaInputs& in, const platform::Font& font,
                        platform::BackgroundMode mode);

    // The track's line on the key colour.
    platform::Surface trackLayer_;
    platform::ColourRef trackKey_ = 0;
    bool trackValid_ = false;
    uint64_t trackVersion_ = 0;
    uint64_t trackGeneration_ = 0;
    MapView trackView_;
    platform::Pen trackPen_;
    TrackStroke stroke_;

    // The waypoints on the key colour, and what they were drawn from.
    struct WaypointShot {
        double latitude = 0.0;
        double longitude = 0.0;
        int32_t index = 0;
        int32_t mapX = 0;
        int32_t mapY = 0;
        friend bool operator==(const WaypointShot&, const WaypointShot&) = default;
    };
    platform::Surface waypointLayer_;
    platform::ColourRef waypointKey_ = 0;
    bool waypointsValid_ = false;
    uint64_t waypointVersion_ = 0;
    std::vector<WaypointShot> waypointShots_;
    int32_t currentWaypoint_ = -1;
    bool loop_ = false;
    MapView waypointView_;
    MapLook waypointLook_;
    platform::Font waypointFont_;
    platform::BackgroundMode waypointMode_ = platform::BackgroundMode::Opaque;
    TextPictures numbers_;

    // The background, and what it was drawn from.
    platform::Surface scene_;
    bool sceneValid_ = false;
    MapView sceneView_;
    MapLook sceneLook_;
    SlotPicture sceneSecondary_;
    SlotPicture sceneCurrent_;
    uint64_t scenePictures_ = 0;
    bool sceneCalibrating_ = false;
    bool sceneNightChart_ = false;
    uint64_t sceneTrackVersion_ = 0;
    uint64_t sceneWaypointVersion_ = 0;
    std::vector<TeamMarker> sceneTeam_;
    bool sceneScaleBar_ = false;
    ScaleUnits sceneUnits_;
    platform::Font sceneFont_;
    platform::BackgroundMode sceneMode_ = platform::BackgroundMode::Opaque;
    std::optional<DrawnScaleBar> scaleBar_;

    // The marker as drawn over the background.
    std::optional<std::array<platform::Point, 3>> marker_;
    Counts counts_;
};

}  // namespace marvenna::map
