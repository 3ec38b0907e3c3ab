// The track overlay: Trk > Load, loadTrack with its three messages, Trk > Close and
// Trk > View all; the waypoint overlay of route following: showing and hiding the waypoints,
// and the Wpt menu.

#include "core/Windows1252.h"
#include "map/MapScreen.h"
#include "platform/Services.h"
#include "platform/Shell.h"

namespace marvenna {

void MapScreen::onTrackLoad() {
    // A cancelled dialog leaves the loaded track as it is, because closing is left to loadTrack().
    const platform::FileChoice choice =
        platform::Services::prompts().openFile(u"TRACK|*.trk||", u"");
    if (choice.chosen)
        loadTrack(choice.path, choice.name);
}

bool MapScreen::loadTrack(const std::u16string& path, const std::u16string& fileName) {
    // The old track goes first, so a failed load ends with no track rather than the previous one.
    // Closing may also clear geoView, which the test before onMapClose() relies on.
    closeTrack();
    platform::SetBusyCursor(true);
    const map::TrackReadResult result = map::ReadTrackFile(ToUtf8(path), track_);
    platform::SetBusyCursor(false);
    // Before any message box: its modal run goes on hearing sentences.
    notifyTrackChanged();
    platform::Prompts& prompts = platform::Services::prompts();
    // Each failure returns here, before the map, the view or the online state is touched by the
    // new track.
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
    // An image shown with its pixel calibration does not fit the track's coordinates.
    if (!geoView)
        onMapClose();
    // Comes after the geoView test above, since it sets geoView itself.
    viewAllTrack();
    if (isVisible())
        repaint();
    return true;
}

void MapScreen::closeTrack() {
    // Without a track the watcher is not called and geoView stays unchanged.
    if (!track_.loaded())
        return;
    track_.close();
    notifyTrackChanged();
    // A loaded map or shown waypoints may still be using the view in degrees, so geoView is
    // dropped only when neither is left.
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
    // FitView() gives both axes the same degrees per pixel, so the proportion used by later zooms
    // starts again at 1 to 1.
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

// ---- waypoints ----

void MapScreen::showWaypoints() {
    // Set before viewAllWaypoints(), which returns at once while it is false. A view already in
    // degrees is kept, and the waypoints are simply added to it.
    waypointsShown = true;
    if (!geoView) {
        viewAllWaypoints();
        geoView = true;
        setOnline(true);
    }
}

void MapScreen::hideWaypoints() {
    waypointsShown = false;
    // The mirror of the test in closeTrack(): the last user of the view in degrees clears geoView.
    if (!track_.loaded() && !mapLoaded) {
        geoView = false;
        repaintOnlineButton();
    }
}

void MapScreen::viewAllWaypoints() {
    if (!waypointsShown || follower_ == nullptr)
        return;
    const Route& route = follower_->followedRoute().route;
    // An empty route has no box to show, so the present view stays.
    if (route.count() == 0)
        return;
    view = map::ToMapView(route.routeView);
    mapScaleX = mapScaleY = 1.0;
    placeAll();
}

void MapScreen::onNextWaypoint() {
    // Without a follower there is no step to take, only the repaint.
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
