// The map screen's cost of a fix as the running program pays it: the fan-out's GGA hook with
// the screen shown on a calibrated 1024 x 1024 image (position texts, satellite count, the
// area drawn and copied to the window), the fix moving the marker inside the view.
//
// - ScreenFix/<points>/<waypoints>: with a track of <points> points loaded from its file at
//   Trk > View all, and the followed route's <waypoints> waypoints shown.
//
// Runs offscreen with our fonts; the image and the files are made at run time in a folder of
// their own.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/TrackFile.h"
#include "gps/UpdateFanOut.h"
#include "map/MapScreen.h"
#include "map/WaypointOverlay.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/widgets/QtTimers.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "platform/io/Registry.h"
#include "screenbase/Palette.h"

namespace marvenna {
namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("marvenna-bench-map-" + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A 1024 x 1024 chart over 49..50 N, 10..11 E, stored as the map to show.
void MakeChart() {
    QImage image(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255));
    image.save(QString::fromStdString((Folder() / "chart.jpg").string()), "JPG", 85);
    std::ofstream((Folder() / "chart.cal").string(), std::ios::binary)
        << "$GPML,10.00000*\r\n$GPMR,11.00000*\r\n$GPMT,50.00000*\r\n$GPMB,49.00000*\r\n";
    platform::RegistryKey::setSettingsFile((Folder() / "settings.ini").string());
    platform::RegistryKey key;
    if (key.open()) {
        key.writeNumber(u"IsMapLoaded", 1);
        key.writeString(u"MapPath", Wide(Folder().string() + "/"));
        key.writeString(u"MapName", u"chart.jpg");
        key.close();
    }
}

// A track file of `n` points that wander over the chart.
std::string TrackFile(size_t n) {
    const std::string path = (Folder() / ("track-" + std::to_string(n) + ".trk")).string();
    if (fs::exists(path))
        return path;
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * 6.283185307179586 / static_cast<double>(n);
        const auto r = EncodeTrackRecord({40.5 + 0.45 * std::sin(7 * t) * std::cos(t),
                                          -10.5 - 0.45 * std::cos(5 * t) * std::sin(3 * t)});
        out.write(r.data(), static_cast<std::streamsize>(r.size()));
    }
    return path;
}

struct Follower : map::WaypointFollower {
    FollowedRoute followed;
    FollowedRoute& followedRoute() override { return followed; }
    void stepWaypoint(bool) override {}
};

void ScreenFix(benchmark::State& state) {
    const size_t points = static_cast<size_t>(state.range(0));
    const int waypoints = static_cast<int>(state.range(1));
    MapScreen screen;
    screen.create();
    screen.loadMapSettings();
    if (points > 0 && !screen.loadTrack(Wide(TrackFile(points)), u"track.trk")) {
        state.SkipWithError("cannot load the track");
        return;
    }
    Follower follower;
    for (int i = 0; i < waypoints; ++i) {
        const double t = i * 6.283185307179586 / waypoints;
        Waypoint w;
        w.latitude = 40.5 + 0.45 * std::sin(11 * t);
        w.longitude = -10.5 - 0.45 * std::cos(13 * t);
        follower.followed.route.append(w);
    }
    if (waypoints > 0) {
        follower.followed.current = follower.followed.route.at(waypoints / 2);
        screen.setWaypointFollower(&follower);
        screen.showWaypoints();
    }
    screen.show();
    QApplication::processEvents();
    navState.satsInUse = 7;
    int step = 0;
    const auto fix = [&] {
        // Two places 10 px apart near the centre: the view stays.
        const map::GeoPoint at =
            map::AreaToGeo(screen.view, 115 + (step & 1) * 10, 120 + (step & 1) * 3);
        navState.fixColat = at.colat;
        navState.fixWest = at.west;
        navState.courseOverGround = (step & 1) * 90;
        ++step;
        gps::updateFanOut.dispatchLive(SentenceCode::Gga, "$GPGGA\r\n");
    };
    fix();  // the first drawing of the view
    for (auto _ : state) {
        fix();
    }
    const map::AreaComposer::Counts& c = screen.composer().counts();
    state.counters["marker_only"] = static_cast<double>(c.markerOnly);
    state.counters["backgrounds"] = static_cast<double>(c.backgrounds);
    state.counters["visible"] = screen.isVisible() ? 1 : 0;
    screen.hide();
}
BENCHMARK(ScreenFix)
    ->Args({0, 0})
    ->Args({1000000, 0})
    ->Args({10000000, 0})
    ->Args({0, 10000})
    ->ArgNames({"points", "waypoints"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace marvenna

int main(int argc, char** argv) {
    using namespace marvenna;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::LoadProgramFonts();
    QApplication application(argc, argv);
    platform::QtTimers timers;
    platform::QtPrompts prompts;
    platform::Services::install(timers, prompts);
    int status = 0;
    {
        platform::DeviceWindow display;
        display.show();
        InitDegToRad();
        palette.create();
        MakeChart();
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    platform::Services::uninstall();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    return status;
}
