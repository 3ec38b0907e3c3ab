#include "map/MapScreen.h"

#include "core/Coordinates.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "platform/DialogImage.h"
#include "platform/io/Files.h"
#include "platform/ImageLoader.h"
#include "platform/MessageMap.h"
#include "platform/RectangleTracker.h"
#include "platform/io/Registry.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "resources/Commands.h"
#include "resources/Layout.h"
#include "resources/Menus.h"
#include "resources/ToolBars.h"
#include "shell/base/Palette.h"

namespace marvenna {

namespace ids = resources::mapscreen;
namespace cmd = resources::commands;

namespace {

constexpr const char16_t* MapConnectValue = u"MapConnect";
constexpr const char16_t* IsMapLoadedValue = u"IsMapLoaded";
constexpr const char16_t* MapPathValue = u"MapPath";
constexpr const char16_t* MapNameValue = u"MapName";

constexpr const char16_t* ImageFilter = u".BMP, .JPEG, .GIF|*.BMP,*.JPEG,*.GIF||";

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
        OnCommand(cmd::TrackLoad, &MapScreen::onTrackLoad),
        OnCommand(cmd::TrackClose, &MapScreen::onTrackClose),
        OnCommand(cmd::TrackViewAll, &MapScreen::onTrackViewAll),
        OnCommand(cmd::TrackImportGpx, &MapScreen::onTrackImportGpx),
        OnCommand(cmd::TrackExportGpx, &MapScreen::onTrackExportGpx),
        OnCommand(cmd::NextWaypoint, &MapScreen::onNextWaypoint),
        OnCommand(cmd::PreviousWaypoint, &MapScreen::onPreviousWaypoint),
        OnCommand(cmd::WaypointViewAll, &MapScreen::onWaypointViewAll),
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

map::MapLook MapScreen::look() const {
    map::MapLook l;
    l.ground = palette.GreyBrush.brush;
    l.crossRed = palette.RedPen1.pen;
    l.crossBlue = palette.BluePen1.pen;
    l.trackPen = palette.OrangePen3.pen;
    l.trackEndPen = palette.RedPen2.pen;
    l.markerPen = palette.OrangePen3.pen;
    l.markerBrush = palette.BlueBrush.brush;
    l.waypointLine = palette.BluePen3.pen;
    l.waypointRim = palette.RedPen2.pen;
    l.waypointDisc = palette.BlueBrush.brush;
    l.currentWaypointRim = palette.OrangePen3.pen;
    l.currentWaypointDisc = palette.GreenBrush.brush;
    return l;
}

void MapScreen::setMapNameLabel(const std::u16string& text) {
    setText(ids::MapNameLabel, text);
}

void MapScreen::repaintOnlineButton() {
    repaintControl(ids::OnlineButton);
}

// ---- slots ----

bool MapScreen::loadSlot(const std::u16string& path, MapSlot& slot) {
    unloadSlot(slot);
    geoView = false;
    const std::string file = ToUtf8(path);
    platform::ImageLoader loader;
    std::optional<platform::Surface> image = loader.load(file);
    if (!image)
        return false;
    slot.image = std::move(*image);
    map::SlotGeometry& g = slot.geometry;
    g.width = slot.image.width();
    g.height = slot.image.height();

    // Others may read the calibration meanwhile, but no writer of ours may hold it; a name
    // that is no regular file (a FIFO, a device) counts as missing.
    const std::string calibration = map::CalibrationFileName(file);
    platform::File opened;
    if (!opened.open(calibration, platform::FileMode::Read, platform::FileSharing::Shared)) {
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
    if (!slot.loaded())
        return;
    slot.image = platform::Surface();
    slot.geometry.name.clear();
}

// ---- Map menu ----

void MapScreen::onMapLoad() {
    const platform::FileChoice choice = platform::Services::prompts().openFile(ImageFilter, u"");
    if (!choice.chosen)
        return;
    unloadSlot(*secondarySlot);
    mapPath = FolderOf(choice.path);
    mapName = choice.name.empty() ? FileNameOf(choice.path) : choice.name;
    if (loadSlot(choice.path, *currentSlot))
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
    platform::RegistryKey key;
    if (!key.open()) {
        platform::Services::prompts().messageBox(u"can't set preferences! ", u"Error",
                                                 platform::BoxStyle::OkForeground);
        return;
    }
    key.writeNumber(IsMapLoadedValue, mapLoaded ? 1 : 0);
    key.writeString(MapPathValue, mapPath);
    key.writeString(MapNameValue, mapName);
    key.close();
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
    setOnline(loadSlot(mapPath + mapName, *currentSlot));
    if (currentSlot->loaded())
        mapLoaded = true;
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
    // Crossed into the adjoining map: it becomes the current one.
    std::swap(currentSlot, secondarySlot);
    mapName = currentSlot->geometry.name;
    setMapNameLabel(mapName);
    mapScaleX = currentSlot->geometry.degPerPixelX;
    mapScaleY = currentSlot->geometry.degPerPixelY;
    return currentSlot;
}

// ---- drawing ----

void MapScreen::drawArea() {
    map::AreaInputs in;
    in.look = look();
    in.view = view;
    if (secondarySlot->loaded()) {
        in.secondary = {&secondarySlot->image, secondarySlot->geometry.srcRect,
                        secondarySlot->geometry.dstRect};
    }
    if (currentSlot->loaded()) {
        in.current = {&currentSlot->image, currentSlot->geometry.srcRect,
                      currentSlot->geometry.dstRect};
    }
    in.calibrating = calibrating;
    in.track = track_.points;
    in.marker = online && geoView && navState.satsInUse != 0;
    in.fix = {navState.fixColat, navState.fixWest};
    in.course = navState.courseOverGround;
    if (waypointsShown && follower_ != nullptr) {
        FollowedRoute& followed = follower_->followedRoute();
        in.waypoints = &followed.route;
        in.currentWaypoint = followed.current;
    }
    map::DrawMapArea(area_, in);
}

void MapScreen::redraw() {
    drawArea();
    platform::DrawImage(*this, area_.image(), 0, map::AreaTop);
}

void MapScreen::update(SentenceCode code) {
    if (!isVisible() || code != SentenceCode::Gga)
        return;
    setInt(ids::SatellitesLabel, navState.satsInUse);
    repaintControl(ids::SatellitesLabel);
    if (navState.satsInUse == 0 || !online)
        return;
    char dms[DmsTextRoom];
    setText(ids::LongitudeEdit, FromWindows1252(FormatDmsLon(navState.fixWest, dms, sizeof dms)));
    setText(ids::LatitudeEdit, FromWindows1252(FormatDmsLat(navState.fixColat, dms, sizeof dms)));
    if (!geoView)
        return;
    map::PixelPoint p = map::GeoToArea(view, navState.fixColat, navState.fixWest);
    if (map::NeedsRecentring(p)) {
        map::Recentre(view, p);
        placeSlot(currentSlot);
        p = {map::AreaCentre, map::AreaCentre};
    }
    placeSlot(adjoiningSlot(p.x, p.y));
    redraw();
}

void MapScreen::onPaint() {
    const platform::PixelRect r = rect();
    if (r.y == 0)
        redraw();
    // Full screen: the task bar goes, the window takes its rows and keeps its bottom edge.
    platform::ShowTaskBar(false);
    platform::ShowStartIcon(false);
    if (r.y != 0)
        move(r.x, 0, r.width, r.y + r.height);
}

}  // namespace marvenna
