// The track overlay: Trk > Load, loadTrack with its three messages, Trk > Close and
// Trk > View all; the waypoint overlay of route following: showing and hiding the waypoints,
// and the Wpt menu.

#include <cmath>
#include <cstdio>

#include "core/CLocaleScope.h"
#include "core/Windows1252.h"
#include "gpx/FileFigures.h"
#include "gpx/GpxConvert.h"
#include "map/MapScreen.h"
#include "map/ProfilePicture.h"
#include "platform/widgets/Services.h"
#include "route/GpxChoice.h"
#include "platform/widgets/Shell.h"

namespace marvenna {

namespace {
}  // namespace

// A cancelled prompt leaves the loaded track as it is, because loadTrack, which closes it first,
// is not reached.
void MapScreen::onTrackLoad() {
    const platform::FileChoice choice =
        platform::Services::prompts().openFile(u"TRACK|*.trk||", u"");
    if (choice.chosen)
        loadTrack(choice.path, choice.name);
}

// The previous track is given up whatever the outcome: it is closed before the new file is opened,
// so a false return leaves no track loaded. trackPath_ is not cleared then and may still name the
// earlier file.
bool MapScreen::loadTrack(const std::u16string& path, const std::u16string& fileName) {
    // With a track loaded the watcher is called twice, here when the old points are gone and again
    // once the read has ended.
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
    // Set only after a successful read, since onTrackExportGpx converts the file at this path and
    // not the points in memory.
    trackPath_ = path;
    // An image shown with its pixel calibration does not fit the track's coordinates.
    if (!geoView)
        onMapClose();
    // Has to follow the geoView test above: this call sets geoView to true, and a calibrated image
    // would then never be closed.
    viewAllTrack();
    if (isVisible())
        repaint();
    return true;
}

// Without a track it returns before the notice, so the watcher hears only of real closes. geoView
// is dropped only when neither a map nor the waypoints remain to use it; hideWaypoints applies the
// same rule from its side.
void MapScreen::closeTrack() {
    if (!track_.loaded())
        return;
    track_.close();
    // After the close, so that a watcher reading the track finds it empty and its generation
    // already changed.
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

// Uses the view fitted when the file was read. MapTrack::append does not widen that view, so
// points added since may lie outside it.
void MapScreen::viewAllTrack() {
    if (!track_.loaded())
        return;
    view = track_.view;
    // The fitted view has as many degrees per pixel across as down, so the proportion that the
    // zooms keep goes back to 1 : 1.
    mapScaleX = mapScaleY = 1.0;
    // colours() paints the online button green only when online and geoView are both true; online
    // alone gives orange.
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
    // The chosen part is first written to a track file and then loaded from there, so an import
    // ends in the same state as Trk > Load. A cancel at either prompt, or a failed conversion,
    // leaves the loaded track alone.
    platform::Prompts& prompts = platform::Services::prompts();
    const std::optional<GpxChoice> chosen = ChooseGpxPart(prompts, GpxPartKind::Track);
    if (!chosen)
        return;
    const platform::FileChoice& gpxFile = chosen->file;
    const size_t index = chosen->index;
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
    // The result can be dropped, as loadTrack has already shown its own message on failure.
    loadTrack(trackFile.path, trackFile.name);
}

void MapScreen::onTrackExportGpx() {
    platform::Prompts& prompts = platform::Services::prompts();
    // The path alone does not prove that a track is there, because closeTrack leaves it set.
    if (!track_.loaded() || trackPath_.empty()) {
        prompts.messageBox(u"no track loaded", u"Error", platform::BoxStyle::OkForeground);
        return;
    }
    // Suggests the file's name without folder and last extension: "/maps/day.1.trk" gives "day.1".
    // A dot in first place is kept, so ".trk" does not become an empty title.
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

// Trk > Profile...: what a GPX file, a trace or a track file tells, with its elevation
// profile, in the display units.
std::vector<std::u16string> MapScreen::profileLines(const gpx::TrackFigures& f) const {
    // snprintf takes its decimal separator from the locale, so the scope has to live until the
    // last line is formatted.
    CLocaleScope c;
    const bool nm = scaleUnits_.nauticalMiles, feet = scaleUnits_.feet;
    // The divisors turn metres and metres per second into the display units: 1852 m print as 1.00
    // NM, and 10 m/s divided by 1000/3600 print as 36 km/h.
    const double perDistance = nm ? 1852.0 : 1000.0;
    const char* distanceUnit = nm ? "NM" : "km";
    const double perHeight = feet ? 0.3048 : 1.0;
    const char* heightUnit = feet ? "ft" : "m";
    const double perSpeed = nm ? 1852.0 / 3600.0 : 1000.0 / 3600.0;
    const char* speedUnit = nm ? "kn" : "km/h";
    auto clock = [](double seconds) {
        // Rounded before it is split, so that 59.6 s become 0:01:00 and not 0:00:60. Hours are not
        // wrapped at a day: 90000 s give 25:00:00.
        const auto s = static_cast<long long>(std::floor(seconds + 0.5));
        char text[32];
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        return std::string(text);
    };
    std::vector<std::u16string> lines;
    // One buffer serves every line; each text is converted into its own string before the next
    // snprintf overwrites it.
    char text[96];
    std::snprintf(text, sizeof text, "%.2f %s, %.2f %s in 3D, %llu points", f.length2d / perDistance,
                  distanceUnit, f.length3d / perDistance, distanceUnit,
                  static_cast<unsigned long long>(f.points));
    lines.push_back(FromWindows1252(text));
    if (f.timed) {
        std::snprintf(text, sizeof text, "%s, moving %s (above 1 km/h)", clock(f.duration).c_str(),
                      clock(f.movingTime).c_str());
        lines.push_back(FromWindows1252(text));
        std::snprintf(text, sizeof text, "average %.0f %s, maximum %.0f %s",
                      f.averageSpeed / perSpeed, speedUnit, f.maxSpeed / perSpeed, speedUnit);
        lines.push_back(FromWindows1252(text));
    } else {
        lines.push_back(u"no times");
    }
    if (f.elevated) {
        // The dead band is fixed text and stays in metres even when the heights are shown in feet.
        std::snprintf(text, sizeof text, "climb %.0f %s, descent %.0f %s (5 m dead band)",
                      f.climb / perHeight, heightUnit, f.descent / perHeight, heightUnit);
        lines.push_back(FromWindows1252(text));
    } else {
        lines.push_back(u"no heights");
    }
    return lines;
}

// Works on the chosen file only; the loaded track and the view are not touched.
void MapScreen::onTrackProfile() {
    platform::Prompts& prompts = platform::Services::prompts();
    const platform::FileChoice chosen =
        prompts.openFile(u"GPX|*.gpx|TRACE|*.trc|TRACK|*.trk||", u"");
    if (!chosen.chosen)
        return;
    std::string message;
    const std::optional<gpx::FileFigures> read =
        gpx::ReadFileFigures(ToUtf8(chosen.path), message);
    if (!read) {
        prompts.messageBox(WideFileName(message), u"Error", platform::BoxStyle::OkForeground);
        return;
    }
    platform::Surface picture(ProfileWidth, ProfileHeight);
    map::DrawElevationProfile(picture, read->profile,
                              {scaleUnits_.nauticalMiles, scaleUnits_.feet});
    prompts.showPicture(chosen.name, picture, profileLines(read->figures));
}

// ---- waypoints ----

void MapScreen::showWaypoints() {
    // Set first, because viewAllWaypoints does nothing while this flag is false.
    waypointsShown = true;
    // A view already in coordinates, from a track or a map, is kept so that the waypoints appear
    // on it. Otherwise geoView is switched on even if the route is empty and no view could be
    // fitted.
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
    // An empty route has no extent to show, so the current view and scales stay.
    if (route.count() == 0)
        return;
    view = map::ToMapView(route.routeView);
    mapScaleX = mapScaleY = 1.0;
    placeAll();
}

// The argument gives the direction, true for forward and false for back. Without a follower only
// the repaint is left.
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
