// Trace replay: lines a second that one tick of timer 152 gets through, the tick's own cost
// (what "max" could reach if the timer's period did not bound it).
//   ReplayTickModel: the rules alone over the demo flight in memory, parser and the replay's
//     six slots each holding a counting hook.
//   PanelTickHsiAndMapShown: the simulate panel's tick over the demo flight file, edit 1070
//     written, with the real Navigate screen's hook, the HSI shown (its readouts on every
//     GGA; the instrument of a changed GGA is drawn before the next paint, which this tick
//     leaves out) and the map shown on the demo chart in "ONLINE" mode (position texts on
//     every GGA, a redraw when it re-centres); the recording slots hold counting hooks.
//   PanelTickHsiAndMapShownPainted/paintEvery:N: the same, the display painted (offscreen)
//     after every N ticks: what the running program adds of its own drawing and Qt's paint.
// Runs offscreen with our fonts.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "core/GreatCircle.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "gps/SimulatePanel.h"
#include "gps/TraceReplay.h"
#include "gps/UpdateFanOut.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "navigation/NavigateScreen.h"
#include "platform/io/Registry.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Prompts.h"
#include "platform/widgets/QtTimers.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "resources/SetupLayout.h"
#include "resources/SimulatePanelLayout.h"
#include "screenbase/Palette.h"

namespace marvenna {
namespace {

constexpr const char* DemoTrace = MARVENNA_DEMO_DIR "/demo-flight.nmea";
constexpr const char16_t* DemoChart = u"" MARVENNA_DEMO_DIR "/erlenried.jpeg";

// Answers every open dialog with the demo flight, and every box with OK.
class DemoPrompts final : public platform::Prompts {
  public:
    platform::BoxAnswer messageBox(const std::u16string&, const std::u16string&,
                                   platform::BoxStyle) override {
        return platform::BoxAnswer::Ok;
    }
    platform::FileChoice openFile(const std::u16string&, const std::u16string&) override {
        platform::FileChoice choice;
        choice.chosen = true;
        for (const char* c = DemoTrace; *c != '\0'; ++c) {
            choice.path.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        }
        choice.name = u"demo-flight.nmea";
        choice.title = u"demo-flight";
        return choice;
    }
    platform::FileChoice saveFile(const std::u16string&, const std::u16string&) override {
        return {};
    }
};

std::string ReadDemo() {
    LineFile file;
    std::string text;
    if (!file.open(DemoTrace))
        return text;
    for (int b = file.nextByte(); b >= 0; b = file.nextByte()) text.push_back(static_cast<char>(b));
    return text;
}

void ReplayTickModel(benchmark::State& state) {
    const std::string demo = ReadDemo();
    gps::UpdateFanOut fanOut;
    int64_t heard = 0;
    for (gps::UpdateHookSlot slot : gps::ReplayFanOutOrder) {
        fanOut.plug(slot, [&heard](SentenceCode, const char*) { ++heard; });
    }
    LineFile file;
    file.openMemory(demo.data(), demo.size());
    int64_t lines = 0;
    for (auto _ : state) {
        const gps::TickResult tick = gps::ReplayTick(file, fanOut, nullptr);
        lines += tick.lines;
        if (tick.end == gps::TickEnd::EndOfFile)
            file.openMemory(demo.data(), demo.size());
    }
    benchmark::DoNotOptimize(heard);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(ReplayTickModel);

// `paintEvery` > 0: the display's paint (offscreen) after every that many ticks.
void PanelTick(benchmark::State& state, int paintEvery) {
    using platform::Message;
    using platform::MessageKind;
    namespace ids = resources::simulatepanel;
    int64_t lines = 0;
    for (gps::UpdateHookSlot slot :
         {gps::UpdateHookSlot::TrackRecording, gps::UpdateHookSlot::TraceRecording}) {
        gps::updateFanOut.plug(
            slot, [](SentenceCode, const char* line) { benchmark::DoNotOptimize(line); });
    }
    gps::updateFanOut.plug(gps::UpdateHookSlot::TraceSetup,
                           [&lines](SentenceCode, const char*) { ++lines; });
    NavModes modes;
    NavigateScreen navigate(modes);
    navigate.create();
    platform::Dialog host(resources::SetupLayout);
    host.create();
    SimulatePanel sim(host);
    sim.create();
    host.show();
    sim.show();
    sim.deliver(Message{MessageKind::Command, ids::LoadButton});
    MapScreen::setRunDefaultMap(DemoChart);
    MapScreen map;
    map.create();
    map.loadMapSettings();
    map.show();
    HsiScreen hsi;
    hsi.create();
    hsi.show();
    hsi.setBearingActive(true);
    QApplication::processEvents();
    navState.targetColat = 41.7;
    navState.targetWest = -10.45;
    int ticks = 0;
    for (auto _ : state) {
        if (!sim.running)
            sim.deliver(Message{MessageKind::Command, ids::StartButton});
        sim.onTimerExpired(gps::ReplayTimerId);
        if (paintEvery > 0 && ++ticks % paintEvery == 0)
            QApplication::processEvents();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    if (!map.online)
        state.SkipWithError("the demo chart did not load");
    for (gps::UpdateHookSlot slot :
         {gps::UpdateHookSlot::TrackRecording, gps::UpdateHookSlot::TraceRecording,
          gps::UpdateHookSlot::TraceSetup}) {
        gps::updateFanOut.unplug(slot);
    }
}
void PanelTickHsiAndMapShown(benchmark::State& state) {
    PanelTick(state, 0);
}
BENCHMARK(PanelTickHsiAndMapShown);

// The same with the display painted as the running program paints it: at "max" (a tick every
// 10 ms, 25 frames a second) after every fourth tick, and after every tick as before frames
// were paced.
void PanelTickHsiAndMapShownPainted(benchmark::State& state) {
    PanelTick(state, static_cast<int>(state.range(0)));
}
BENCHMARK(PanelTickHsiAndMapShownPainted)->ArgName("paintEvery")->Arg(4)->Arg(1);

}  // namespace
}  // namespace marvenna

int main(int argc, char** argv) {
    using namespace marvenna;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::LoadProgramFonts();
    QApplication application(argc, argv);
    platform::QtTimers timers;
    DemoPrompts prompts;
    platform::Services::install(timers, prompts);
    int status = 0;
    {
        platform::DeviceWindow display;
        display.show();
        InitDegToRad();
        palette.create();
        // No stored map: the demo chart is the run's map, and nothing is written.
        platform::RegistryKey::setSettingsFile("/nonexistent/marvenna-bench/settings.ini");
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        palette.release();
    }
    platform::Services::uninstall();
    return status;
}
