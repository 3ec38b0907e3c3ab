// Frames per second of the HSI: the instrument and the satellite view drawn into the
// 240 x 240 image (without the copy to the screen), and the whole update hook on a GGA
// (readouts, drawing and copy) with the screen shown. Runs offscreen with our fonts.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "gps/UpdateFanOut.h"
#include "hsi/HsiRenderer.h"
#include "hsi/HsiScreen.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/widgets/QtTimers.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "screenbase/Palette.h"

namespace marvenna {
namespace {

// Takes its pens and brushes from the global palette, so palette.create() must have run first;
// main does that before it runs the benchmarks.
hsi::HsiLook DayLook() {
    hsi::HsiLook look;
    look.background = palette.WhiteBrush.brush;
    look.thinPen = palette.BlackPen1.pen;
    look.thickPen = palette.BlackPen2.pen;
    look.drawText = 0x000000;
    look.drawBack = 0xFFFFFF;
    look.onCentre = palette.GreenBrush.brush;
    look.offCentre = palette.RedBrush.brush;
    look.centreLine = palette.GreenPen1.pen;
    look.usedSatellite = palette.RedBrush.brush;
    look.font = HsiScreen::ImageFont;
    return look;
}

// Fills the global satellite table with fixed, spread-out values, so every run draws the same sky.
// Elevations stay within 5 to 84 degrees. Every third entry, starting with the first, is unused,
// so both kinds are drawn. Entry 4, for example, gets PRN 5, azimuth 116, elevation 33 and is
// used.
void FillSky() {
    for (int i = 0; i < SatelliteCount; ++i) {
        SatelliteEntry& s = navState.satellites[i];
        s.prn = i + 1;
        s.azimuth = i * 29;
        s.elevation = 5 + (i * 7) % 80;
        s.used = i % 3 != 0;
    }
}

// Everything on: bearing pointer, OBS deviation, glide slope; the course turns each frame.
void InstrumentFrame(benchmark::State& state) {
    platform::Surface image(hsi::ImageSize, hsi::ImageSize);
    const hsi::PointerOutline outline = hsi::BuildPointerOutline();
    hsi::InstrumentInputs in;
    in.look = DayLook();
    in.bearing = 75;
    in.targetDistance = 12345;
    in.altitude = 1150;
    in.targetAltitude = 1000;
    in.obsActive = true;
    in.obsCourse = 60;
    in.bearingActive = true;
    in.pointerBrush = palette.BlueBrush.brush;
    in.pointerOutline = &outline;
    in.glideSlopeActive = true;
    int32_t course = 0;
    for (auto _ : state) {
        in.course = course;
        course = (course + 7) % 360;
        hsi::DrawInstrument(image, in);
        benchmark::DoNotOptimize(image.pixel(120, 120));
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(InstrumentFrame);

// The two card steps alone, to see where a frame's time goes.
void CardTicks(benchmark::State& state) {
    platform::Surface image(hsi::ImageSize, hsi::ImageSize);
    const hsi::HsiLook look = DayLook();
    int32_t course = 0;
    for (auto _ : state) {
        hsi::DrawCardTicks(image, look, course);
        course = (course + 7) % 360;
    }
}
BENCHMARK(CardTicks);

// Uses the same image size, look and course sequence as CardTicks, so the two times can be set
// side by side and against InstrumentFrame.
void CardLabels(benchmark::State& state) {
    platform::Surface image(hsi::ImageSize, hsi::ImageSize);
    const hsi::HsiLook look = DayLook();
    int32_t course = 0;
    for (auto _ : state) {
        hsi::DrawCardLabels(image, look, course);
        course = (course + 7) % 360;
    }
}
BENCHMARK(CardLabels);

void SatelliteFrame(benchmark::State& state) {
    platform::Surface image(hsi::ImageSize, hsi::ImageSize);
    FillSky();
    hsi::SkyInputs in;
    in.look = DayLook();
    in.satellites = navState.satellites;
    int32_t course = 0;
    for (auto _ : state) {
        in.course = course;
        course = (course + 7) % 360;
        hsi::DrawSatelliteView(image, in);
        benchmark::DoNotOptimize(navState.satellites[11].skyX);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SatelliteFrame);

// The fan-out's call on a GGA with the HSI shown, the instrument view and every part on: the
// readouts; the instrument is drawn before the next paint. `drawn`: and that drawing, the
// instrument drawn and copied to the screen, as the next paint does it first.
void UpdateHookRun(benchmark::State& state, bool drawn) {
    HsiScreen screen;
    screen.create();
    screen.show();
    QApplication::processEvents();
    screen.setBearingActive(true);
    screen.setObs(true, 60);
    screen.setGlideSlope(true, 3);
    navState.satsInUse = 7;
    navState.speedKmh = 180;
    navState.targetDistance = 12345;
    navState.targetCourse = 75;
    navState.altitude = 1150;
    navState.targetAltitude = 1000;
    int32_t course = 0;
    for (auto _ : state) {
        navState.courseOverGround = course;
        course = (course + 7) % 360;
        gps::updateFanOut.dispatchLive(SentenceCode::Gga, "$GPGGA\r\n");
        if (drawn)
            benchmark::DoNotOptimize(screen.image());
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void UpdateHook(benchmark::State& state) {
    UpdateHookRun(state, false);
}
BENCHMARK(UpdateHook);
void UpdateHookAndDraw(benchmark::State& state) {
    UpdateHookRun(state, true);
}
BENCHMARK(UpdateHookAndDraw);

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
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    platform::Services::uninstall();
    return status;
}
