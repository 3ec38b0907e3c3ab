// hsi_viewer: the HSI on the display window with a synthetic fix, target and sky, to look at
// while working on it (not a test). A GGA is fed every half second; with --turn the course
// turns by 5 degrees each time.
//
//   hsi_viewer [--zoom N] [--course DEG] [--bearing DEG] [--distance M] [--obs DEG]
//              [--glide DEG] [--height M] [--night] [--sat] [--north-up] [--turn]
//              [--no-fix] [--units]

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "gps/UpdateFanOut.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/widgets/QtTimers.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"

namespace {

// The defaults give a complete picture without any option. For obs and glide a negative value
// means off, so 0 remains usable as a course or an angle.
struct Options {
    int zoom = 2;
    int course = 30;
    int bearing = 75;
    int distance = 12345;
    int obs = -1;     // off
    int glide = -1;   // off
    int height = 150;  // above the target [m]
    bool night = false;
    bool sat = false;
    bool northUp = false;
    bool turn = false;
    bool noFix = false;
    bool units = false;
};

// Goes through the arguments once and stops at the first that is unknown or lacks its number;
// options read up to then stay in o.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the following argument as the value and moves i past it. When there is none, i
        // stays put, so the error message names the option itself. atoi turns text that is no
        // number into 0.
        auto number = [&](int& out) {
            if (i + 1 >= argc) return false;
            out = std::atoi(argv[++i]);
            return true;
        };
        bool ok = true;
        if (arg == "--zoom") ok = number(o.zoom);
        else if (arg == "--course") ok = number(o.course);
        else if (arg == "--bearing") ok = number(o.bearing);
        else if (arg == "--distance") ok = number(o.distance);
        else if (arg == "--obs") ok = number(o.obs);
        else if (arg == "--glide") ok = number(o.glide);
        else if (arg == "--height") ok = number(o.height);
        else if (arg == "--night") o.night = true;
        else if (arg == "--sat") o.sat = true;
        else if (arg == "--north-up") o.northUp = true;
        else if (arg == "--turn") o.turn = true;
        else if (arg == "--no-fix") o.noFix = true;
        else if (arg == "--units") o.units = true;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "hsi_viewer: bad option %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

// A sky like a receiver's: ten satellites, seven of them used.
void FillSky() {
    const int sky[][3] = {{2, 62, 40},  {5, 15, 110}, {7, 35, 300}, {9, 80, 200},
                          {12, 8, 250}, {15, 45, 160}, {17, 25, 20}, {20, 55, 275},
                          {24, 5, 340}, {29, 30, 80}};
    int i = 0;
    for (const auto& s : sky) {
        marvenna::SatelliteEntry& e = marvenna::navState.satellites[i];
        e.prn = s[0];
        e.elevation = s[1];
        e.azimuth = s[2];
        e.snr = 40;
        // Leaves out every third entry, indices 2, 5 and 8, so seven of the ten are used. That
        // agrees with the satsInUse of 7 that main sets for a fix.
        e.used = i % 3 != 2;
        ++i;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace marvenna;
    Options o;
    // Bad options end the program with status 2 before any window or service exists.
    if (!Parse(argc, argv, o)) return 2;
    platform::ApplyZoom(o.zoom);
    platform::LoadProgramFonts();
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    platform::QtTimers timers;
    platform::QtPrompts prompts;
    platform::Services::install(timers, prompts);
    {
        // This block ends the window and the screens while the services are still installed;
        // timers and prompts are declared outside it and outlive both.
        platform::DeviceWindow display;
        display.show();
        InitDegToRad();
        palette.create();

        MapScreen map;
        map.create();
        HsiScreen hsi;
        hsi.create();
        RegisterScreen(ScreenId::Map, screens.map, &map);
        RegisterScreen(ScreenId::Hsi, screens.hsi, &hsi);

        navState.satsInUse = o.noFix ? 0 : 7;
        // Any speed that displays as 0 would freeze the instrument, so the synthetic fix is kept
        // moving.
        navState.speedKmh = 180;
        navState.courseOverGround = o.course;
        // The target lies at 1000 m, so height is exactly the difference the glide slope works
        // with: the default 150 gives 1150 over 1000.
        navState.altitude = 1000 + o.height;
        navState.targetAltitude = 1000;
        navState.targetDistance = o.distance;
        navState.targetCourse = o.bearing;
        std::snprintf(navState.utcText, sizeof navState.utcText, "%s", "14:05:09");
        navState.hdopText = u"1.1";
        navState.vdopText = u"1.9";
        FillSky();

        if (o.units) hsi.setUnits(true, true, true);
        hsi.setBearingActive(true);
        if (o.obs >= 0) hsi.setObs(true, o.obs);
        if (o.glide >= 0) hsi.setGlideSlope(true, o.glide);
        hsi.show();
        QApplication::processEvents();
        // The switches as a user's taps would set them.
        if (o.night) hsi.deliver({platform::MessageKind::Tap, platform::AnyId, 50, 250});
        // Each tap toggles a switch from its starting state, and the switches do not affect one
        // another, so the order of these lines is free.
        if (o.sat) hsi.deliver({platform::MessageKind::Tap, platform::AnyId, 200, 100});
        if (o.northUp) hsi.deliver({platform::MessageKind::Tap, platform::AnyId, 60, 100});

        // Continues from the 14:05:09 set above, so the first tick writes 14:05:10.
        int second = 9;
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            if (o.turn) {
                // The remainder keeps the course in 0 to 359: 355 is followed by 0. The target
                // comes 7 m closer with each step.
                navState.courseOverGround = (navState.courseOverGround + 5) % 360;
                navState.targetDistance -= 7;
            }
            second = (second + 1) % 60;
            // Two digits are always written: second 7 gives 0 and 7. After 59 the seconds start
            // again at 00 and the minute stays 05.
            const char utc[] = {'1', '4', ':', '0', '5', ':', static_cast<char>('0' + second / 10),
                                static_cast<char>('0' + second % 10), '\0'};
            std::memcpy(navState.utcText, utc, sizeof utc);
            // The state is filled in before the dispatch because the screen draws from navState;
            // the sentence text carries no values and only triggers the update.
            gps::updateFanOut.dispatchLive(SentenceCode::Gga, "$GPGGA\r\n");
        });
        feed.start(500);
        application.exec();
        // Clears the registry's pointers while map and hsi still exist, since both are destroyed
        // at the end of this block.
        screens = ScreenSet{};
    }
    platform::Services::uninstall();
    return 0;
}
