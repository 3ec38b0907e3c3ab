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
#include "platform/DialogImage.h"
#include "platform/io/Files.h"
#include "platform/ImageLoader.h"
#include "platform/MessageMap.h"
#include "platform/NightPalette.h"
#include "platform/RectangleTracker.h"
#include "platform/io/Registry.h"
#include "platform/Services.h"
#include "platform/SettingsSave.h"
#include "platform/Shell.h"
#include "resources/Commands.h"
#include "resources/Layout.h"
#include "resources/Menus.h"
#include "resources/ToolBars.h"
#include "shell/base/Palette.h"
#include "shell/base/ShownPositions.h"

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

std::u16string& RunDefaultMap() {
    static std::u16string path;
    return path;
}

// The folder of a full path with its trailing "/", and the file name after it.
std::u16string FolderOf(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}
std::u16string FileNameOf(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A TIFF's pixels, which the image loader does not decode; nullopt for any other file.
std::optional<platform::Surface> LoadTiff(const std::string& path) {
    {
        platform::File f;
        unsigned char magic[4] = {};
        if (!f.open(path, platform::FileMode::Read, platform::FileSharing::Shared) ||
            f.read(magic, sizeof magic) != 4 ||
            !((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42) ||
              (magic[0] == 'M' && magic[1] == 'M' && magic[3] == 42))) {
            return std::nullopt;
        }
    }
    std::string bytes, error;
    if (!map::ReadWholeFile(path, size_t{1} << 31, bytes, error))
        return std::nullopt;
    map::MemorySource source(bytes);
    const std::optional<map::TiffPixels> pixels = map::DecodeTiff(source, error);
    if (!pixels)
        return std::nullopt;
    return platform::Surface::FromArgb32(pixels->width, pixels->height, pixels->argb);
}

}  // namespace

MapScreen::MapScreen()
    : Dialog(resources::MapLayout),
      currentSlot(&slots_[0]),
      secondarySlot(&slots_[1]),
      band_(std::make_unique<platform::RectangleTracker>()) {}

MapScreen::~MapScreen() {
    if (hookPlugged_)
        gps::updateFanOut.unplug(gps::UpdateHookSlot::Map);
}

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
    gps::updateFanOut.plug(gps::UpdateHookSlot::Map,
                           [this](SentenceCode code, const char*) { update(code); });
    hookPlugged_ = true;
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
                          std::make_unique<map::TileSetImageSource>(std::move(set))};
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
    platform::ImageLoader loader;
    std::optional<platform::Surface> image = loader.load(file);
    reason = loader.lastError();
    if (!image) {
        std::optional<platform::Surface> tiff = LoadTiff(file);
        if (tiff) {
            reason.clear();
            return MapPicture{std::move(*tiff), nullptr};
        }
        return std::nullopt;
    }
    return MapPicture{std::move(*image), nullptr};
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
    return takeImage(path, std::move(*image), slot);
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
    platform::File opened;
    if ((user.empty() ||
         !opened.open(user, platform::FileMode::Read, platform::FileSharing::Shared)) &&
        !opened.open(beside, platform::FileMode::Read, platform::FileSharing::Shared)) {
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
    LineFile lines;
    lines.adopt(opened.release());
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
    onMapViewAll();
}

void MapScreen::onMapClose() {
    unloadSlot(*secondarySlot);
    unloadSlot(*currentSlot);
    mapLoaded = false;
    setMapNameLabel(u"");
    saveMapSettings();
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
    if (!currentSlot->loaded())
        return;
    map::SlotGeometry& c = currentSlot->geometry;
    view = map::ViewAll(c);
    mapScaleX = c.degPerPixelX;
    mapScaleY = c.degPerPixelY;
}

// ---- settings ----

void MapScreen::saveMapSettings() {
    // Not stored (a read-only file, for one): the map shown still holds for this run.
    platform::SaveSettings([this](platform::RegistryKey& key) {
        bool written = key.writeNumber(IsMapLoadedValue, mapLoaded ? 1 : 0);
        written = key.writeString(MapPathValue, mapPath) && written;
        written = key.writeString(MapNameValue, mapName) && written;
        return written;
    });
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
        setOnline(takeImage(path, std::move(*image), *currentSlot));
        mapLoaded = true;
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
    map::PlaceSlot(slot->geometry, view, currentSlot->geometry.degPerPixelX,
                   currentSlot->geometry.degPerPixelY);
    return true;
}

void MapScreen::placeAll() {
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
    const platform::Rect changed = composer_.compose(area_, areaInputs());
    scaleBar_ = composer_.scaleBar();
    return changed;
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
