#pragma once
// The moving map (dialog 143): a map image with its calibration in the 240 x 240 map area
// below the row of controls, the position marker, the loaded track, the calibration cross;
// the Map and Trk menus, the pointer modes of the tool bar, the "ONLINE"/"LOCAL" switch and
// the interactive calibration. The math and the file formats are the map model's (MapView.h,
// SlotGeometry.h, CalibrationFile.h, MapTrack.h, PointerModes.h), the drawing its layers
// (MapLayers.h); this class is the glue. See map/README.md for the coordinate spaces.
//
// Split by concern: MapScreen.cpp (slots, settings, view, redraw, update hook, paint),
// MapScreenCalibration.cpp (Map > Calibrate, "T L", "B R", "OK"), MapScreenInteraction.cpp (modes,
// pointer, return, the OK key, colours), MapScreenTrack.cpp (the track and waypoint overlays).
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "map/AreaComposer.h"
#include "map/CalibrationFile.h"
#include "map/Georeference.h"
#include "map/MapImageSource.h"
#include "map/TilePyramid.h"
#include "map/MapLayers.h"
#include "map/MapTrack.h"
#include "map/MapView.h"
#include "map/PointerModes.h"
#include "map/SlotGeometry.h"
#include "gpx/TrackStats.h"
#include "map/PointCalibration.h"
#include "map/TeamLayer.h"
#include "map/TargetDisplay.h"
#include "map/WaypointOverlay.h"
#include "platform/widgets/Dialog.h"
#include "platform/drawing/Surface.h"
#include "resources/MapLayout.h"
#include "screenbase/ShownPositions.h"

namespace marvenna {

namespace platform {
class RectangleTracker;
}

// A map image as opened: held whole in `image` (an image up to the size the map decodes
// whole), or drawn by `source` (a tile pyramid, a tile set), never both.
struct MapPicture {
    platform::Surface image;
    std::unique_ptr<map::MapImageSource> source;
    // What the user is told on Map > Load and at start-up besides (a large image shown from a
    // scaled decode); "" when nothing.
    std::u16string notice;
    int width() const { return source ? source->width() : image.width(); }
    int height() const { return source ? source->height() : image.height(); }
};

// One map image with its calibration; loaded when `image` holds pixels or `source` is set.
// `georeference`: the calibration of another tool (no ".cal" beside the image); `geometry`
// then holds its box.
struct MapSlot {
    platform::Surface image;
    std::unique_ptr<map::MapImageSource> source;
    map::SlotGeometry geometry;
    std::optional<map::Georeference> georeference;
    // The image's file as loaded (full path); empty when none. The geometry's `name` is the
    // map's display name, which a calibration file may set to anything.
    std::u16string file;
    bool loaded() const { return !image.isEmpty() || source != nullptr; }
    int width() const { return source ? source->width() : image.width(); }
    int height() const { return source ? source->height() : image.height(); }
};

class MapScreen : public platform::Dialog, public map::TrackOwner, public map::WaypointDisplay {
  public:
    MapScreen();
    ~MapScreen() override;

    // ---- slots and settings ----
    // Loads the image at `path` and its calibration file into `slot`; true when the
    // calibration is complete. No image: false, the slot stays empty, nothing is reported
    // (the adjoining maps' step). Map > Load and the start-up restore decode first and report
    // an image that cannot be shown (decodeImage, reportUnshownImage).
    bool loadSlot(const std::u16string& path, MapSlot& slot);
    void unloadSlot(MapSlot& slot);
    void saveMapSettings();
    // Start-up: "MapConnect", and the map last loaded with Map > Load.
    void loadMapSettings();
    // For this run only (`--demo`): the map shown when the settings hold none; nothing is
    // stored unless the user loads or calibrates a map.
    static void setRunDefaultMap(const std::u16string& path);
    // [px] images of more pixels are shown from their tile pyramid (TilePyramid.h); tests
    // lower it to take that path with small images.
    static void setWholeDecodeMaxPixels(int64_t pixels);

    // ---- large images ----
    // The build of a pyramid shown as a bar over the top of the map area; a tap on the bar
    // cancels it. The bar's height [px] in the area.
    static constexpr int BuildBarHeight = 18;
    static constexpr int BuildTimerId = 1;
    static constexpr int BuildTimerMs = 250;
    // The slot's pyramid while it is being built, else null.
    static map::PyramidImageSource* buildingSource(const MapSlot& slot);
    bool building() const;

    // ---- view and drawing ----
    void setOnline(bool on);
    bool placeSlot(MapSlot* slot);
    void placeAll();
    // The adjoining-map step for the area point (x, y): the slot to place, or null.
    MapSlot* adjoiningSlot(int x, int y);
    void viewAllMap();
    // Brings the off-screen surface up to date and copies what changed of it to (0, 54):
    // nothing when nothing changed, the marker's old and new places when only the marker
    // moved (map/AreaComposer.h); the whole area when `whole`.
    void redraw(bool whole = false);
    // Only the drawing into the surface (benchmarks, tests): the rectangle of the area that
    // changed (empty: none).
    platform::Rect drawArea();
    // What a drawing of the area takes now (DrawMapArea of these gives the area's pixels).
    map::AreaInputs areaInputs();
    // Told of every copy of the area's pixels to the window, with the area's rectangle copied.
    void watchAreaCopies(std::function<void(const platform::Rect&)> copied) {
        areaCopied_ = std::move(copied);
    }
    const map::AreaComposer& composer() const { return composer_; }
    const platform::Surface& area() const { return area_; }
    // The scale bar of the last drawing; none while the view is not geographic.
    const std::optional<map::DrawnScaleBar>& drawnScaleBar() const { return scaleBar_; }
    // The display units of distance (display setup: "DistNM", "AltFeet"), for the scale bar:
    // kilometres or nautical miles, and below one of them metres or feet. The next drawing
    // uses them.
    void setUnits(bool feet, bool nauticalMiles);
    // Shows the E/W and N/S fields' position again in the chosen coordinate format
    // (screenbase/ShownPositions.h), after the display setup changed it. While calibrating,
    // and where the user has typed into them since, the fields are the user's and stay.
    void showCoordinateFormat();
    map::ScaleUnits scaleUnits() const { return scaleUnits_; }
    // The update hook of the fan-out and of trace replay.
    void update(SentenceCode code);

    // ---- the track overlay ----
    // One more point at the end of the loaded track (the same track, grown): the next drawing
    // adds its part of the line.
    void appendTrackPoint(const TrackPoint& point) { track_.append(point); }
    bool loadTrack(const std::u16string& path, const std::u16string& fileName) override;
    void closeTrack() override;
    void viewAllTrack();
    int trackCount() const override { return track_.count(); }
    std::span<const TrackPoint> trackPoints() const override { return track_.points; }
    uint64_t trackGeneration() const override { return track_.generation; }
    void watchTrack(std::function<void()> changed) override { trackChanged_ = std::move(changed); }
    const map::TrackSource& trackSource() const { return *this; }
    map::TrackOwner& trackOwner() { return *this; }

    // ---- the waypoint overlay ----
    // Route following, whose route the waypoint layer draws while `waypointsShown` (start-up
    // wires it; null: no waypoints are ever drawn). It must outlive its use here.
    void setWaypointFollower(map::WaypointFollower* follower) { follower_ = follower; }
    void showWaypoints() override;
    void hideWaypoints() override;
    // Wpt > View all: the route's view box with square degrees, while the waypoints are shown.
    void viewAllWaypoints();
    map::WaypointDisplay& waypointDisplay() { return *this; }

    // ---- the team ----
    // The team's members drawn on the map and Wpt > Team... (start-up wires it; null: no
    // team is drawn, and the menu says the sharing is off). It must outlive its use here.
    void setTeamView(map::TeamView* team) { team_ = team; }
    // The team changed: the map shows it at once when it is shown.
    void showTeamChange();

    // ---- the measured target ----
    // Told of every Dist measurement, whose second point becomes the go-to target (start-up
    // wires the Go-To panel; null: nobody). It must outlive its use here.
    void setTargetDisplay(map::TargetDisplay* display) { targetDisplay_ = display; }
    // The title the measured point is shown under.
    static constexpr const char16_t* MeasuredTargetTitle = u"Dist";
    // Trk > Profile...'s picture [px].
    static constexpr int ProfileWidth = 220;
    static constexpr int ProfileHeight = 130;

    // ---- state ----
    MapSlot* currentSlot;
    MapSlot* secondarySlot;
    std::u16string mapPath;  // folder of the image of Map > Load, with its trailing "/"
    std::u16string mapName;  // file name of that image (of the current one, after crossing)
    bool mapLoaded = false;
    bool mapConnect = false;
    bool geoView = false;
    bool calibrating = false;
    map::ReferencePoint topLeft;
    map::ReferencePoint bottomRight;
    // The position the E/W and N/S fields were last filled with (fix, pointer, typed reference
    // point) and the texts they got.
    std::optional<map::GeoPoint> shownPosition;
    ShownPosition shownTexts;
    bool latTextError = false;
    bool lonTextError = false;
    map::MapView view;
    double mapScaleX = 1.0;
    double mapScaleY = 1.0;
    bool online = false;
    map::PointerState pointer;
    map::MapView trackView() const { return track_.view; }
    bool waypointsShown = false;  // the followed route's waypoints are drawn
    // The satellites-in-use count the satellites box shows: its text and its colour (green
    // when not 0, red at 0) both come from it, so that they always agree.
    int32_t shownSatellites = 0;

  protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;
    void onPaint() override;

  private:
    // Writes `position` into the E/W and N/S fields in the chosen format.
    void showPosition(map::GeoPoint position);
    map::MapLook look() const;
    // The fix in the current slot's view space, and a window point's position
    // (Georeference.h: ToViewSpace, FromViewSpace).
    map::GeoPoint fixInView() const;
    // A position in the view's space (through the chart's georeference, where it has one).
    map::GeoPoint inView(map::GeoPoint position) const;
    map::GeoPoint positionAt(map::PixelPoint window) const;
    void setMapNameLabel(const std::u16string& text);
    // The image at `path`, or nullopt with the loader's reason.
    static std::optional<MapPicture> decodeImage(const std::u16string& path, std::string& reason);
    // The box naming an image that cannot be shown and the reason.
    static void reportUnshownImage(const std::u16string& path, const std::string& reason);
    // The calibration file of the image at `imagePath` in the user's own folder
    // (CalibrationFile.h); "" when the user has no such folder.
    static std::string userCalibrationFile(const std::u16string& imagePath);
    // Writes the calibration of the current slot; when the image's folder takes no file,
    // says why and offers the user's own folder. True when a file holds it now.
    bool writeCalibration(const std::string& text);
    // loadSlot with the image decoded: `slot` takes it and its calibration file.
    bool takeImage(const std::u16string& path, MapPicture picture, MapSlot& slot);
    void repaintOnlineButton();
    // The build's timer: ends what has ended, redraws the bar.
    void onBuildTimer();
    void watchBuilds();
    void drawBuildBar();
    // A pyramid whose tiles were found damaged while drawing is built anew.
    void rebuildDamaged();
    // A tap at window row `y` on the bar: cancels the builds.
    bool cancelBuildAt(int y);
    static void showNotice(const std::u16string& notice);

    // Map menu.
    void onMapLoad();
    // Map > Load's work for the image at `path` (also after a fit of points is saved).
    void openMap(const std::u16string& path, const std::u16string& name);
    void onAddPoint();
    void onFitPoints();
    bool typedPointUnderCross(map::ReferencePoint& point);
    void onMapClose();
    void onMapViewAll();
    // Calibration (MapScreenCalibration.cpp).
    void onCalibrate();
    void onTopLeft();
    void onBottomRight();
    void takeReferencePoint(map::ReferencePoint& point, int buttonId);
    void onCalibrationOk();
    // Interaction (MapScreenInteraction.cpp).
    void chooseMode(map::PointerMode mode);
    void onZoomMode();
    void onDragMode();
    void onDistMode();
    void onModeButton();
    void onOnlineButton();
    void onToolViewAll();
    void onReturn();
    void onOk();
    void onPress(int x, int y);
    void onMove(int x, int y);
    void onRelease(int x, int y);
    void measure();
    void drawDistMarks(map::PressAction action);
    // Track (MapScreenTrack.cpp).
    void onTrackLoad();
    void onTrackClose();
    void onTrackViewAll();
    void onTrackImportGpx();
    void onTrackExportGpx();
    void onTrackProfile();
    std::vector<std::u16string> profileLines(const gpx::TrackFigures& figures) const;
    void onNextWaypoint();
    void onPreviousWaypoint();
    void onWaypointViewAll();
    void onTeam();
    void notifyTrackChanged();

    MapSlot slots_[2];
    platform::Surface area_;
    map::AreaComposer composer_;
    uint64_t pictureGeneration_ = 0;  // counts the slots' images replaced
    bool windowMarked_ = false;       // the Dist marks are on the window: the next copy is whole
    std::function<void(const platform::Rect&)> areaCopied_;
    map::MapTrack track_;
    std::u16string trackPath_;  // the loaded track's file, for its export
    std::function<void()> trackChanged_;
    map::WaypointFollower* follower_ = nullptr;
    map::TeamView* team_ = nullptr;
    map::PointCalibration points_;  // Map > Add point, Fit points...
    std::vector<map::TeamMarker> teamMarkers_;  // of the last redraw
    map::TargetDisplay* targetDisplay_ = nullptr;
    std::unique_ptr<platform::RectangleTracker> band_;
    map::ScaleUnits scaleUnits_;
    std::optional<map::DrawnScaleBar> scaleBar_;
    bool buildBarShown_ = false;  // the last drawing drew the build's bar
    gps::ScopedHook hook_;        // the Map slot: empty until the default map is set up
};

}  // namespace marvenna
