#include "map/MapScreen.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/Coordinates.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "map/ChartFiles.h"
#include "map/MbTiles.h"
#include "map/TileSetImageSource.h"
#include "platform/widgets/DialogImage.h"
#include "platform/io/Files.h"
#include "platform/drawing/ImageLoader.h"
#include "platform/widgets/MessageMap.h"
#include "platform/drawing/NightPalette.h"
#include "platform/widgets/RectangleTracker.h"
#include "platform/io/Registry.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/SettingsSave.h"
#include "platform/widgets/Shell.h"
#include "resources/Commands.h"
#include "resources/Layout.h"
#include "resources/Menus.h"
#include "resources/ToolBars.h"
#include "screenbase/Palette.h"
#include "screenbase/ShownPositions.h"

namespace marvenna {

namespace ids = resources::mapscreen;
namespace cmd = resources::commands;

namespace {

constexpr const char16_t* MapConnectValue = u"MapConnect";
constexpr const char16_t* IsMapLoadedValue = u"IsMapLoaded";
constexpr const char16_t* MapPathValue = u"MapPath";
constexpr const char16_t* MapNameValue = u"MapName";

// BMP, JPEG and GIF as the handheld offered them, and the extensions most scans carry
// besides (a scanner's ".jpg", ".png" and ".tif") in the same entry; offline tile sets in an
// entry of their own after it.
constexpr const char16_t* ImageFilter =
    u".BMP, .JPEG, .GIF|*.BMP,*.JPEG,*.GIF,*.jpg,*.png,*.tif|.MBTILES tile sets|*.mbtiles||";

// Shared by all screens of the run and created at first use, so it can be set before any screen
// exists. The reference lets setRunDefaultMap write to it.
std::u16string& RunDefaultMap() {
    static std::u16string path;
    return path;
}

// The folder of a full path with its trailing "/", and the file name after it.
std::u16string FolderOf(const std::u16string& path) {
    // Without a slash the folder is empty and the name is the whole path, so folder plus name
    // always gives the path back.
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}
std::u16string FileNameOf(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

int64_t& WholeDecodeMaxPixels() {
    static int64_t pixels = map::WholeDecodeMaxPixels;
    return pixels;
}

// [px] the longest side of the scaled decode a large image is shown from where its tiles
// cannot be built.
constexpr int ScaledDecodeSide = 2048;

std::string CacheHome() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    return map::PyramidCacheFolder(std::getenv("XDG_CACHE_HOME"), home);
}

// The scaled decode of a large image whose tiles cannot be built, and what to tell the user.
std::optional<MapPicture> ScaledPicture(const std::string& file, const std::string& why,
                                        std::string& reason) {
    std::unique_ptr<map::ScaledImageSource> scaled =
        map::ScaledImageSource::open(file, ScaledDecodeSide, reason);
    if (!scaled)
        return std::nullopt;
    const int shown = std::max(scaled->scaled().width(), 1);
    const int ratio = std::max(1, (scaled->width() + shown - 1) / shown);
    MapPicture picture;
    picture.notice = u"The tiles of this large map cannot be built:\n" + WideFileName(why) +
                     u"\nIt is shown at 1:" + WideFileName(std::to_string(ratio)) +
                     u" of its pixels.";
    picture.source = std::move(scaled);
    reason.clear();
    return picture;
}

}  // namespace

MapScreen::MapScreen()
    : Dialog(resources::MapLayout),
      currentSlot(&slots_[0]),
      secondarySlot(&slots_[1]),
      band_(std::make_unique<platform::RectangleTracker>()) {}

MapScreen::~MapScreen() = default;

void MapScreen::setRunDefaultMap(const std::u16string& path) {
    RunDefaultMap() = path;
}

const platform::MessageMapBase* MapScreen::messageMap() const {
    using namespace platform;
    static const MessageMap<MapScreen> map{
        OnCommand(cmd::MapLoad, &MapScreen::onMapLoad),
        OnCommand(cmd::MapClose, &MapScreen::onMapClose),
        OnCommand(cmd::MapViewAll, &MapScreen::onMapViewAll),
        OnCommand(cmd::MapCalibrate, &MapScreen::onCalibrate),
        OnCommand(cmd::MapAddPoint, &MapScreen::onAddPoint),
        OnCommand(cmd::MapFitPoints, &MapScreen::onFitPoints),
        OnCommand(cmd::TrackLoad, &MapScreen::onTrackLoad),
        OnCommand(cmd::TrackClose, &MapScreen::onTrackClose),
        OnCommand(cmd::TrackViewAll, &MapScreen::onTrackViewAll),
        OnCommand(cmd::TrackImportGpx, &MapScreen::onTrackImportGpx),
        OnCommand(cmd::TrackExportGpx, &MapScreen::onTrackExportGpx),
        OnCommand(cmd::TrackProfile, &MapScreen::onTrackProfile),
        OnCommand(cmd::NextWaypoint, &MapScreen::onNextWaypoint),
        OnCommand(cmd::PreviousWaypoint, &MapScreen::onPreviousWaypoint),
        OnCommand(cmd::WaypointViewAll, &MapScreen::onWaypointViewAll),
        OnCommand(cmd::WaypointTeam, &MapScreen::onTeam),
        OnCommand(cmd::ZoomMode, &MapScreen::onZoomMode),
        OnCommand(cmd::DragMode, &MapScreen::onDragMode),
        OnCommand(cmd::DistMode, &MapScreen::onDistMode),
        OnCommand(cmd::ViewAll, &MapScreen::onToolViewAll),
        OnCommand(cmd::Return, &MapScreen::onReturn),
        OnCommand(OkCommand, &MapScreen::onOk),
        OnCommand(ids::TopLeftButton, &MapScreen::onTopLeft),
        OnCommand(ids::BottomRightButton, &MapScreen::onBottomRight),
        OnCommand(ids::CalibrateButton, &MapScreen::onCalibrationOk),
        OnCommand(ids::ModeButton, &MapScreen::onModeButton),
        OnCommand(ids::OnlineButton, &MapScreen::onOnlineButton),
        OnTimer(BuildTimerId, &MapScreen::onBuildTimer),
        OnTap(&MapScreen::onPress),
        OnPointerMove(&MapScreen::onMove),
        OnPointerRelease(&MapScreen::onRelease),
    };
    return &map;
}

void MapScreen::onInit() {
    hideTitleOkButton();
    createCommandBar(&resources::MenuBarOf(resources::menus::MapMenuBar),
                     &resources::ToolBarOf(resources::toolbars::MapToolBar));
    area_ = platform::Surface(map::AreaSize, map::AreaSize);
    view = map::MapView{};
    setOnline(false);
    chooseMode(map::PointerMode::Drag);
    setMapNameLabel(u"");
    hook_ = gps::ScopedHook(gps::updateFanOut, gps::UpdateHookSlot::Map,
                            [this](SentenceCode code, const char*) { update(code); });
}

// In the shown scheme: by night the overlays' pens and texts are the night palette's inks,
// their brushes its fills (the ground is dimmed with the images instead).
map::MapLook MapScreen::look() const {
    using platform::Shown;
    using platform::ShownInk;
    map::MapLook l;
    l.ground = palette.GreyBrush.brush;
    l.crossRed = Shown(palette.RedPen1.pen);
    l.crossBlue = Shown(palette.BluePen1.pen);
    l.trackPen = Shown(palette.OrangePen3.pen);
    l.trackEndPen = Shown(palette.RedPen2.pen);
    l.markerPen = Shown(palette.OrangePen3.pen);
    l.markerBrush = Shown(palette.BlueBrush.brush);
    l.waypointLine = Shown(palette.BluePen3.pen);
    l.waypointRim = Shown(palette.RedPen2.pen);
    l.waypointDisc = Shown(palette.BlueBrush.brush);
    l.currentWaypointRim = Shown(palette.OrangePen3.pen);
    l.currentWaypointDisc = Shown(palette.GreenBrush.brush);
    l.waypointNumber = ShownInk(palette.WhiteBrush.brush.colour);
    l.currentWaypointNumber = ShownInk(palette.BlackBrush.brush.colour);
    l.scaleInk = ShownInk(l.scaleInk);
    l.scaleGround = Shown(l.scaleGround);
    return l;
}

void MapScreen::setMapNameLabel(const std::u16string& text) {
    setText(ids::MapNameLabel, text);
}

void MapScreen::repaintOnlineButton() {
    repaintControl(ids::OnlineButton);
}

// ---- slots ----

std::string MapScreen::userCalibrationFile(const std::u16string& imagePath) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    const std::string folder = map::UserCalibrationFolder(std::getenv("XDG_DATA_HOME"), home);
    if (folder.empty())
        return {};
    return map::UserCalibrationFileName(folder, map::CanonicalImagePath(ToUtf8(imagePath)));
}

std::optional<MapPicture> MapScreen::decodeImage(const std::u16string& path, std::string& reason) {
    std::string file = ToUtf8(path);
    // An offline tile set: drawn from its tiles, never decoded whole.
    if (map::IsTileSetName(file)) {
        std::unique_ptr<map::TileSet> set = map::TileSet::Open(file, reason);
        if (!set)
            return std::nullopt;
        reason.clear();
        return MapPicture{platform::Surface(),
                          std::make_unique<map::TileSetImageSource>(std::move(set)), u""};
    }
    // A KML or KMZ names or holds its image.
    if (map::NamesItsImage(file)) {
        const map::ChartFile chart = map::ReadChart(file);
        if (!chart.georeference) {
            reason = chart.message;
            return std::nullopt;
        }
        file = chart.imagePath;
    }
    // A large image is drawn from its tiles, never decoded whole.
    const std::optional<map::ImageSize> size = map::ImageFileSize(file);
    if (size && int64_t{size->width} * size->height > WholeDecodeMaxPixels() &&
        (map::ReadsInStrips(file) || map::DecodesWholeWithinLimit(file))) {
        const std::string folder = CacheHome();
        std::string why = "no cache folder (neither XDG_CACHE_HOME nor HOME)";
        std::unique_ptr<map::PyramidImageSource> pyramid =
            folder.empty() ? nullptr : map::PyramidImageSource::open(file, folder, why);
        if (pyramid)
            return MapPicture{{}, std::move(pyramid), {}};
        return ScaledPicture(file, why, reason);
    }
    std::optional<platform::Surface> image = map::DecodeWholeImage(file, reason);
    if (!image)
        return std::nullopt;
    return MapPicture{std::move(*image), nullptr, {}};
}

void MapScreen::setWholeDecodeMaxPixels(int64_t pixels) {
    WholeDecodeMaxPixels() = pixels;
}

void MapScreen::showNotice(const std::u16string& notice) {
    if (!notice.empty()) {
        platform::Services::prompts().messageBox(notice, u"Map", platform::BoxStyle::OkInformation);
    }
}

// ---- large images ----

map::PyramidImageSource* MapScreen::buildingSource(const MapSlot& slot) {
    auto* pyramid = dynamic_cast<map::PyramidImageSource*>(slot.source.get());
    return pyramid != nullptr && pyramid->building() ? pyramid : nullptr;
}

bool MapScreen::building() const {
    return buildingSource(slots_[0]) != nullptr || buildingSource(slots_[1]) != nullptr;
}

void MapScreen::watchBuilds() {
    if (building())
        startTimer(BuildTimerId, BuildTimerMs);
}

void MapScreen::onBuildTimer() {
    for (MapSlot& slot : slots_) {
        map::PyramidImageSource* pyramid = buildingSource(slot);
        if (pyramid == nullptr || !pyramid->buildEnded())
            continue;
        std::string reason;
        if (pyramid->finish(reason) || reason == "cancelled")
            continue;
        // The build failed (the cache filled up, the image is damaged further down): shown
        // from a scaled decode instead, and the user told so.
        std::string unshown;
        std::optional<MapPicture> scaled = ScaledPicture(ToUtf8(slot.file), reason, unshown);
        if (scaled) {
            slot.source = std::move(scaled->source);
            showNotice(scaled->notice);
        } else {
            reportUnshownImage(slot.file, unshown);
        }
    }
    if (!building())
        stopTimer(BuildTimerId);
    if (isVisible())
        redraw();
}

bool MapScreen::cancelBuildAt(int y) {
    if (!building() || y < map::AreaTop || y >= map::AreaTop + BuildBarHeight)
        return false;
    for (MapSlot& slot : slots_) {
        if (map::PyramidImageSource* pyramid = buildingSource(slot))
            pyramid->cancelBuild();
    }
    return true;
}

void MapScreen::drawBuildBar() {
    int permille = 1000;
    for (const MapSlot& slot : slots_) {
        if (const map::PyramidImageSource* pyramid = buildingSource(slot))
            permille = std::min(permille, pyramid->buildPermille());
    }
    const int right = map::AreaSize;
    area_.fillRect({0, 0, right, BuildBarHeight}, palette.WhiteBrush.brush);
    area_.fillRect({0, 0, right * permille / 1000, BuildBarHeight}, palette.GreenBrush.brush);
    area_.fillRect({0, BuildBarHeight - 1, right, BuildBarHeight}, palette.BlackBrush.brush);
    area_.setBackgroundMode(platform::BackgroundMode::Transparent);
    area_.setTextColour(palette.BlackBrush.brush.colour);
    area_.drawTextInBox(
        u"Building tiles " + WideFileName(std::to_string(permille / 10)) + u"% - tap to cancel",
        {0, 2, right, BuildBarHeight});
    area_.setBackgroundMode(platform::BackgroundMode::Opaque);
}

void MapScreen::reportUnshownImage(const std::u16string& path, const std::string& reason) {
    platform::Services::prompts().messageBox(u"Unable to show the map image\n" +
                                                 ShownFileName(path) + u"\n" +
                                                 ShownFileName(WideFileName(reason)),
                                             u"Error", platform::BoxStyle::OkForeground);
}

bool MapScreen::loadSlot(const std::u16string& path, MapSlot& slot) {
    unloadSlot(slot);
    geoView = false;
    std::string reason;
    std::optional<MapPicture> image = decodeImage(path, reason);
    if (!image)
        return false;
    const bool complete = takeImage(path, std::move(*image), slot);
    watchBuilds();
    return complete;
}

bool MapScreen::takeImage(const std::u16string& path, MapPicture picture, MapSlot& slot) {
    unloadSlot(slot);
    ++pictureGeneration_;
    geoView = false;
    slot.image = std::move(picture.image);
    slot.source = std::move(picture.source);
    slot.file = path;
    map::SlotGeometry& g = slot.geometry;
    g.width = slot.width();
    g.height = slot.height();

    // The user's own copy first (saved there when the image's folder took no file, and
    // newer than any file beside the image), else the file beside the image. Others may
    // read the calibration meanwhile, but no writer of ours may hold it; a name that is no
    // regular file (a FIFO, a device) counts as missing.
    const std::string user = userCalibrationFile(path);
    const std::string beside = map::CalibrationFileName(ToUtf8(path));
    LineFile lines;
    if ((user.empty() || platform::OpenLines(user, lines) != 0) &&
        platform::OpenLines(beside, lines) != 0) {
        // No ".cal": the calibration of another tool beside the image, if any.
        const std::string file = ToUtf8(path);
        // A tile set carries its georeference (Web Mercator from its bounds and levels); its
        // neighbours are the tile sets beside it that reach across its edges.
        if (const auto* tiles = dynamic_cast<const map::TileSetImageSource*>(slot.source.get())) {
            slot.georeference = tiles->tileSet().georeference();
            slot.georeference->boxEdges(g);
            g.name = FileNameOf(path);
            const std::array<std::string, 4> neighbours = map::AdjoiningTileSets(
                ToUtf8(FolderOf(path)), ToUtf8(FileNameOf(path)), slot.georeference->box());
            for (int e = 0; e < map::EdgeCount; ++e)
                g.edges[e].neighbourName = WideFileName(neighbours[e]);
            geoView = true;
            return true;
        }
        map::ChartFile chart =
            map::NamesItsImage(file) ? map::ReadChart(file) : map::FindChart(file);
        if (chart.georeference && chart.georeference->width() == g.width &&
            chart.georeference->height() == g.height) {
            slot.georeference = chart.georeference;
            slot.georeference->boxEdges(g);
            g.name = FileNameOf(path);
            geoView = true;
            return true;
        }
        if (chart.georeference) {
            chart.message = chart.sourcePath + ": made for an image of " +
                            std::to_string(chart.georeference->width()) + " x " +
                            std::to_string(chart.georeference->height()) + " pixels";
        }
        if (!chart.message.empty()) {
            platform::Services::prompts().messageBox(WideFileName(chart.message), u"Error",
                                                     platform::BoxStyle::OkInformation);
        }
        closeTrack();
        map::SetPixelCalibration(g);
        return false;
    }
    const map::CalibrationRead read = map::ReadCalibration(lines, g);
    setMapNameLabel(currentSlot->geometry.name);
    lines.close();
    if (!read.complete())
        return false;
    geoView = true;
    return true;
}

void MapScreen::unloadSlot(MapSlot& slot) {
    ++pictureGeneration_;
    slot.georeference.reset();
    if (!slot.loaded())
        return;
    slot.image = platform::Surface();
    slot.source.reset();
    slot.geometry.name.clear();
    slot.file.clear();
}

// ---- Map menu ----

void MapScreen::onMapLoad() {
    const platform::FileChoice choice = platform::Services::prompts().openFile(ImageFilter, u"");
    if (!choice.chosen)
        return;
    openMap(choice.path, choice.name);
}

void MapScreen::openMap(const std::u16string& path, const std::u16string& name) {
    // An image that cannot be shown changes nothing: the former map, its name and the
    // stored settings stay, and the user learns which file and why.
    std::string reason;
    std::optional<MapPicture> image = decodeImage(path, reason);
    if (!image) {
        reportUnshownImage(path, reason);
        return;
    }
    const std::u16string notice = image->notice;
    unloadSlot(*secondarySlot);
    mapPath = FolderOf(path);
    mapName = name.empty() ? FileNameOf(path) : name;
    if (takeImage(path, std::move(*image), *currentSlot))
        setOnline(true);
    if (currentSlot->loaded()) {
        mapLoaded = true;
        if (!geoView)
            currentSlot->geometry.name = mapName;
        setMapNameLabel(mapName);
    }
    saveMapSettings();
    watchBuilds();
    onMapViewAll();
    showNotice(notice);
}

void MapScreen::onMapClose() {
    unloadSlot(*secondarySlot);
    unloadSlot(*currentSlot);
    mapLoaded = false;
    setMapNameLabel(u"");
    saveMapSettings();
    // A loaded track or shown waypoints still need the geographic view after the map is gone.
    if (!track_.loaded() && !waypointsShown)
        geoView = false;
    repaintOnlineButton();
    // The paint that the closing menu brings about draws the area.
    if (isVisible())
        repaint();
}

void MapScreen::onMapViewAll() {
    viewAllMap();
    if (isVisible())
        repaint();
}

void MapScreen::viewAllMap() {
    // With no map the view is left alone, so a track or waypoints keep their place.
    if (!currentSlot->loaded())
        return;
    map::SlotGeometry& c = currentSlot->geometry;
    view = map::ViewAll(c);
    mapScaleX = c.degPerPixelX;
    mapScaleY = c.degPerPixelY;
}

// ---- settings ----

void MapScreen::saveMapSettings() {
    // A value that did not reach the file is said like a key that did not open: the map
    // would otherwise come back as another one at the next start without a word.
    platform::SettingsSave save;
    save.number(IsMapLoadedValue, mapLoaded ? 1 : 0)
        .text(MapPathValue, mapPath)
        .text(MapNameValue, mapName)
        .finish();
}

void MapScreen::loadMapSettings() {
    platform::RegistryKey key;
    bool stored = false;
    if (key.open()) {
        mapConnect = key.readNumber(MapConnectValue).value_or(0) != 0;
        stored = key.readNumber(IsMapLoadedValue).value_or(0) != 0;
        if (stored) {
            mapPath = key.readString(MapPathValue).value_or(u"");
            mapName = key.readString(MapNameValue).value_or(u"");
        }
        key.close();
    }
    if (!stored) {
        // The run's own map (the demo's), when the settings hold none: shown, not stored.
        if (RunDefaultMap().empty())
            return;
        mapPath = FolderOf(RunDefaultMap());
        mapName = FileNameOf(RunDefaultMap());
    }
    const std::u16string path = mapPath + mapName;
    std::string reason;
    std::optional<MapPicture> image = decodeImage(path, reason);
    if (image) {
        const std::u16string notice = image->notice;
        setOnline(takeImage(path, std::move(*image), *currentSlot));
        mapLoaded = true;
        watchBuilds();
        showNotice(notice);
    } else {
        // The settings keep naming it: a card that is not mounted now may be next time.
        setOnline(false);
        reportUnshownImage(path, reason);
    }
    setMapNameLabel(mapName);
    viewAllMap();
}

// ---- view ----

void MapScreen::setOnline(bool on) {
    online = on;
    setText(ids::OnlineButton, on ? u"ONLINE" : u"LOCAL");
    repaintOnlineButton();
}

bool MapScreen::placeSlot(MapSlot* slot) {
    if (slot == nullptr || !slot->loaded())
        return false;
    // Both slots are placed at the current slot's degrees per pixel, so that an adjoining image is
    // drawn to the same scale as its neighbour.
    map::PlaceSlot(slot->geometry, view, currentSlot->geometry.degPerPixelX,
                   currentSlot->geometry.degPerPixelY);
    return true;
}

void MapScreen::placeAll() {
    // The secondary slot is considered only once the current one is placed, as its scale and edges
    // decide where the other belongs.
    if (placeSlot(currentSlot))
        placeSlot(adjoiningSlot(map::AreaCentre, map::AreaCentre));
}

MapSlot* MapScreen::adjoiningSlot(int x, int y) {
    // An unloaded current slot keeps the neighbours of the map it held: none is followed.
    if (!mapConnect || !currentSlot->loaded())
        return nullptr;
    const std::optional<map::Edge> edge = map::ChooseAdjoiningEdge(currentSlot->geometry, x, y);
    if (!edge)
        return nullptr;
    const map::SlotEdge chosen = currentSlot->geometry.edge(*edge);
    if (chosen.neighbourName.empty())
        return secondarySlot;
    if (!map::SameMapName(secondarySlot->geometry.name, chosen.neighbourName)) {
        // A neighbour is a file in the map's own folder, nowhere else.
        if (!map::IsPlainFileName(chosen.neighbourName) ||
            !loadSlot(mapPath + chosen.neighbourName, *secondarySlot)) {
            unloadSlot(*secondarySlot);
            return nullptr;
        }
    }
    if (chosen.edgeDistance >= 0)
        return secondarySlot;
    // Crossed into the adjoining map: it becomes the current one. `mapName` is its file (a
    // neighbour lies in the map's folder), which calibration writes beside and the settings
    // store; the label shows its display name.
    std::swap(currentSlot, secondarySlot);
    mapName = FileNameOf(currentSlot->file);
    setMapNameLabel(currentSlot->geometry.name);
    mapScaleX = currentSlot->geometry.degPerPixelX;
    mapScaleY = currentSlot->geometry.degPerPixelY;
    return currentSlot;
}

// ---- drawing ----

map::AreaInputs MapScreen::areaInputs() {
    map::AreaInputs in;
    in.look = look();
    in.view = view;
    in.nightChart = platform::IsNight();
    if (secondarySlot->loaded()) {
        in.secondary = {&secondarySlot->image, secondarySlot->geometry.srcRect,
                        secondarySlot->geometry.dstRect, secondarySlot->source.get()};
    }
    if (currentSlot->loaded()) {
        in.current = {&currentSlot->image, currentSlot->geometry.srcRect,
                      currentSlot->geometry.dstRect, currentSlot->source.get()};
    }
    in.calibrating = calibrating;
    in.track = track_.points;
    in.trackChunks = track_.chunks;
    in.trackGeneration = track_.generation;
    in.pictureGeneration = pictureGeneration_;
    in.marker = online && geoView && navState.satsInUse != 0;
    in.fix = fixInView();
    in.course = navState.courseOverGround;
    if (waypointsShown && follower_ != nullptr) {
        FollowedRoute& followed = follower_->followedRoute();
        in.waypoints = &followed.route;
        in.currentWaypoint = followed.current;
    }
    teamMarkers_.clear();
    if (team_ != nullptr && geoView) {
        for (const map::TeamPosition& m : team_->teamPositions()) {
            const map::GeoPoint v = inView({m.colat, m.west});
            const map::PixelPoint p = map::GeoToArea(view, v.colat, v.west);
            teamMarkers_.push_back({p.x, p.y, m.label, m.stale, m.followed});
        }
        in.team = teamMarkers_;
    }
    in.scaleBar = geoView;
    in.scaleUnits = scaleUnits_;
    // A chart of another projection: its bar is measured between the earth's positions.
    if (currentSlot->loaded() && currentSlot->georeference) {
        const MapSlot& c = *currentSlot;
        in.toEarth = [&c](const map::GeoPoint& v, map::GeoPoint& position) {
            return map::FromViewSpace(&*c.georeference, c.geometry, v, position);
        };
    }
    return in;
}

platform::Rect MapScreen::drawArea() {
    // While a pyramid is built its overview fills in under the same inputs, and the bar lies
    // over the composition: the background is drawn anew, and once more when the bar goes.
    const bool building = this->building();
    if (building || buildBarShown_)
        composer_.invalidate();
    platform::Rect changed = composer_.compose(area_, areaInputs());
    scaleBar_ = composer_.scaleBar();
    if (building) {
        drawBuildBar();
        changed = {0, 0, map::AreaSize, map::AreaSize};
    }
    buildBarShown_ = building;
    rebuildDamaged();
    return changed;
}

void MapScreen::rebuildDamaged() {
    for (MapSlot& slot : slots_) {
        auto* pyramid = dynamic_cast<map::PyramidImageSource*>(slot.source.get());
        if (pyramid == nullptr || !pyramid->damaged())
            continue;
        // Its file is gone already: opened again, the pyramid is built anew while the
        // overview shows.
        std::string why;
        std::unique_ptr<map::PyramidImageSource> again =
            map::PyramidImageSource::open(pyramid->imagePath(), CacheHome(), why);
        if (again && again->width() == slot.geometry.width &&
            again->height() == slot.geometry.height) {
            slot.source = std::move(again);
            watchBuilds();
        }
    }
}

void MapScreen::setUnits(bool feet, bool nauticalMiles) {
    scaleUnits_ = {nauticalMiles, feet};
}

void MapScreen::showPosition(map::GeoPoint position) {
    shownPosition = position;
    shownTexts = ShowPosition(position.colat, position.west);
    setText(ids::LongitudeEdit, shownTexts.eastWest);
    setText(ids::LatitudeEdit, shownTexts.northSouth);
}

void MapScreen::showCoordinateFormat() {
    if (!calibrating && shownPosition && getText(ids::LatitudeEdit) == shownTexts.northSouth &&
        getText(ids::LongitudeEdit) == shownTexts.eastWest)
        showPosition(*shownPosition);
}

void MapScreen::redraw(bool whole) {
    platform::Rect changed = drawArea();
    // The Dist marks and the zoom band lie on the window itself: a copy takes them away whole,
    // as it always did.
    if (whole || windowMarked_ || band_->active())
        changed = {0, 0, map::AreaSize, map::AreaSize};
    windowMarked_ = false;
    if (changed.width() <= 0 || changed.height() <= 0)
        return;
    platform::DrawImagePart(*this, area_.image(), changed.left, changed.top, changed.width(),
                            changed.height(), changed.left, map::AreaTop + changed.top);
    if (areaCopied_)
        areaCopied_(changed);
}

void MapScreen::update(SentenceCode code) {
    if (!isVisible() || code != SentenceCode::Gga)
        return;
    shownSatellites = navState.satsInUse;
    setInt(ids::SatellitesLabel, shownSatellites);
    repaintControl(ids::SatellitesLabel);
    if (navState.satsInUse == 0 || !online)
        return;
    // While calibrating, the fields hold what the user types for the reference points.
    if (!calibrating) {
        showPosition({navState.fixColat, navState.fixWest});
    }
    if (!geoView)
        return;
    const map::GeoPoint f = fixInView();
    map::PixelPoint p = map::GeoToArea(view, f.colat, f.west);
    if (map::NeedsRecentring(p)) {
        map::Recentre(view, p);
        placeSlot(currentSlot);
        p = {map::AreaCentre, map::AreaCentre};
    }
    placeSlot(adjoiningSlot(p.x, p.y));
    redraw();
}

map::GeoPoint MapScreen::fixInView() const {
    return inView({navState.fixColat, navState.fixWest});
}

map::GeoPoint MapScreen::inView(map::GeoPoint fix) const {
    const MapSlot& c = *currentSlot;
    map::GeoPoint v = fix;
    if (c.loaded() && c.georeference && !map::ToViewSpace(&*c.georeference, c.geometry, fix, v)) {
        v = fix;
    }
    return v;
}

map::GeoPoint MapScreen::positionAt(map::PixelPoint window) const {
    const map::GeoPoint v = map::WindowToGeo(view, window);
    const MapSlot& c = *currentSlot;
    map::GeoPoint position = v;
    if (c.loaded() && c.georeference &&
        !map::FromViewSpace(&*c.georeference, c.geometry, v, position)) {
        position = v;
    }
    return position;
}

void MapScreen::showTeamChange() {
    if (isVisible()) repaint();
}

void MapScreen::onTeam() {
    if (team_ == nullptr) return;
    team_->chooseTeamTarget();
    if (isVisible()) repaint();
}

void MapScreen::onPaint() {
    const platform::PixelRect r = rect();
    if (r.y == 0) {
        // A paint follows whatever changed the screen: everything drawn anew from the layers'
        // pictures (those that are still valid) and copied whole.
        composer_.invalidate();
        redraw(true);
    }
    // Full screen: the task bar goes, the window takes its rows and keeps its bottom edge.
    platform::ShowTaskBar(false);
    platform::ShowStartIcon(false);
    if (r.y != 0)
        move(r.x, 0, r.width, r.y + r.height);
}

}  // namespace marvenna
