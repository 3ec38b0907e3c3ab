// The track overlay: Trk > Load, loadTrack with its three messages, Trk > Close and
// Trk > View all; the waypoint overlay of route following: showing and hiding the waypoints,
// and the Wpt menu.

#include "core/Windows1252.h"
#include "gpx/GpxConvert.h"
#include "map/MapScreen.h"
#include "platform/Services.h"
#include "platform/Shell.h"

namespace marvenna {

namespace {
constexpr const char16_t* GpxFilter = u"GPX|*.gpx||";
}  // namespace

void MapScreen::onTrackLoad() {
    const platform::FileChoice choice =
        platform::Services::prompts().openFile(u"TRACK|*.trk||", u"");
    if (choice.chosen)
        loadTrack(choice.path, choice.name);
}

bool MapScreen::loadTrack(const std::u16string& path, const std::u16string& fileName) {
    closeTrack();
    platform::SetBusyCursor(true);
    const map::TrackReadResult result = map::ReadTrackFile(ToUtf8(path), track_);
    platform::SetBusyCursor(false);
    // Before any message box: its modal run goes on hearing sentences.
    notifyTrackChanged();
    platform::Prompts& prompts = platform::Services::prompts();
    switch (result) {
        case map::TrackReadResult::CannotOpen:
            prompts.messageBox(u"Unable to open the file", fileName,
                               platform::BoxStyle::OkForeground);
            return false;
        case map::TrackReadResult::TooFewPoints:
            prompts.messageBox(u"empty file or to few data", u"Error",
                               platform::BoxStyle::OkForeground);
            return false;
        case map::TrackReadResult::NoMemory:
            prompts.messageBox(u"Low on Memory", u"Error", platform::BoxStyle::OkForeground);
            return false;
        case map::TrackReadResult::Loaded:
            break;
    }
    trackPath_ = path;
    // An image shown with its pixel calibration does not fit the track's coordinates.
    if (!geoView)
        onMapClose();
    viewAllTrack();
    if (isVisible())
        repaint();
    return true;
}

void MapScreen::closeTrack() {
    if (!track_.loaded())
        return;
    track_.close();
    notifyTrackChanged();
    if (!mapLoaded && !waypointsShown) {
        geoView = false;
        repaintOnlineButton();
    }
}

void MapScreen::notifyTrackChanged() {
    if (trackChanged_)
        trackChanged_();
}

void MapScreen::viewAllTrack() {
    if (!track_.loaded())
        return;
    view = track_.view;
    mapScaleX = mapScaleY = 1.0;
    geoView = true;
    setOnline(true);
    placeAll();
}

void MapScreen::onTrackClose() {
    closeTrack();
    if (isVisible())
        repaint();
}

void MapScreen::onTrackViewAll() {
    viewAllTrack();
    if (isVisible())
        repaint();
}

// ---- GPX ----

void MapScreen::onTrackImportGpx() {
    platform::Prompts& prompts = platform::Services::prompts();
    const platform::FileChoice gpxFile = prompts.openFile(GpxFilter, u"");
    if (!gpxFile.chosen)
        return;
    gpx::GpxContents contents;
    std::string message;
    if (!gpx::ListGpx(ToUtf8(gpxFile.path), contents, message) || contents.tracks.empty()) {
        prompts.messageBox(message.empty() ? u"no track in the file" : WideFileName(message),
                           gpxFile.name, platform::BoxStyle::OkForeground);
        return;
    }
    size_t index = 0;
    if (contents.tracks.size() > 1) {
        std::vector<std::u16string> items;
        for (size_t i = 0; i < contents.tracks.size(); ++i)
            items.push_back(WideFileName(gpx::PartLabel(contents.tracks[i], "track", i + 1)));
        const int chosen = prompts.chooseItem(u"Tracks", items);
        if (chosen < 0)
            return;
        index = static_cast<size_t>(chosen);
    }
    const platform::FileChoice trackFile = prompts.saveFile(u"TRACK|*.trk||", gpxFile.title);
    if (!trackFile.chosen)
        return;
    const gpx::ConvertResult result =
        gpx::GpxToTrack(ToUtf8(gpxFile.path), ToUtf8(trackFile.path), index);
    if (!result.ok) {
        prompts.messageBox(WideFileName(result.message), u"Error",
                           platform::BoxStyle::OkForeground);
        return;
    }
    loadTrack(trackFile.path, trackFile.name);
}

void MapScreen::onTrackExportGpx() {
    platform::Prompts& prompts = platform::Services::prompts();
    if (!track_.loaded() || trackPath_.empty()) {
        prompts.messageBox(u"no track loaded", u"Error", platform::BoxStyle::OkForeground);
        return;
    }
    const size_t slash = trackPath_.rfind(u'/');
    std::u16string title = trackPath_.substr(slash == std::u16string::npos ? 0 : slash + 1);
    if (const size_t dot = title.rfind(u'.'); dot != std::u16string::npos && dot > 0)
        title.resize(dot);
    const platform::FileChoice gpxFile = prompts.saveFile(GpxFilter, title);
    if (!gpxFile.chosen)
        return;
    const gpx::ConvertResult result = gpx::TrackToGpx(ToUtf8(trackPath_), ToUtf8(gpxFile.path));
    if (!result.ok)
        prompts.messageBox(WideFileName(result.message), u"Error",
                           platform::BoxStyle::OkForeground);
}

// ---- waypoints ----

void MapScreen::showWaypoints() {
    waypointsShown = true;
    if (!geoView) {
        viewAllWaypoints();
        geoView = true;
        setOnline(true);
    }
}

void MapScreen::hideWaypoints() {
    waypointsShown = false;
    if (!track_.loaded() && !mapLoaded) {
        geoView = false;
        repaintOnlineButton();
    }
}

void MapScreen::viewAllWaypoints() {
    if (!waypointsShown || follower_ == nullptr)
        return;
    const Route& route = follower_->followedRoute().route;
    if (route.count() == 0)
        return;
    view = map::ToMapView(route.routeView);
    mapScaleX = mapScaleY = 1.0;
    placeAll();
}

void MapScreen::onNextWaypoint() {
    if (follower_ != nullptr)
        follower_->stepWaypoint(true);
    if (isVisible())
        repaint();
}

void MapScreen::onPreviousWaypoint() {
    if (follower_ != nullptr)
        follower_->stepWaypoint(false);
    if (isVisible())
        repaint();
}

void MapScreen::onWaypointViewAll() {
    viewAllWaypoints();
    if (isVisible())
        repaint();
}

}  // namespace marvenna
