// A route editor's list of 10 000 waypoints as an accessibility client sees it (offscreen
// Qt; no bridge, so the figures are the program's own share of the work).

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/QtAccess.h"
#include "platform/widgets/Shell.h"

namespace {

using namespace marvenna;

// The layout entry, the list calls and the widget lookup must all use this same id to reach the
// one list box.
constexpr int ListId = 31;
constexpr int Items = 10000;

const resources::ControlLayout Controls[] = {
    {ListId, resources::ControlKind::ListBox, "", 2, 30, 129, 83, resources::StyleNone},
};
const resources::ScreenLayout Layout{905, "", 137, 150, {"System", 8, false}, Controls};

class ListScreen final : public platform::Dialog {
  public:
    ListScreen() : Dialog(Layout, nullptr) {}
};

// Builds "waypoint 0" to "waypoint 9999"; the text is ASCII, so widening it char by char gives
// valid UTF-16.
std::vector<std::u16string> Titles() {
    std::vector<std::u16string> titles;
    for (int i = 0; i < Items; ++i) {
        const std::string digits = "waypoint " + std::to_string(i);
        titles.emplace_back(digits.begin(), digits.end());
    }
    return titles;
}

void BM_FillItemByItem(benchmark::State& state) {
    ListScreen screen;
    screen.create();
    // Built ahead of the loop so that making the strings is not timed.
    const std::vector<std::u16string> titles = Titles();
    for (auto _ : state) {
        // Without this the list would grow by 10000 items an iteration; the clearing is part of
        // the measured time.
        screen.listClear(ListId);
        for (const std::u16string& t : titles) screen.listAdd(ListId, t);
    }
}
BENCHMARK(BM_FillItemByItem)->Unit(benchmark::kMillisecond);

void BM_FillAtOnce(benchmark::State& state) {
    ListScreen screen;
    screen.create();
    const std::vector<std::u16string> titles = Titles();
    for (auto _ : state) {
        // Cleared inside the timing as in BM_FillItemByItem, so the two results differ only in how
        // the items are added.
        screen.listClear(ListId);
        screen.listAddAll(ListId, titles);
    }
}
BENCHMARK(BM_FillAtOnce)->Unit(benchmark::kMillisecond);

// A client reading the list after a change: every item and its index in the list.
void BM_IndexOfEveryItem(benchmark::State& state) {
    ListScreen screen;
    screen.create();
    screen.show();
    screen.listAddAll(ListId, Titles());
    // Qt's accessibility cache owns the interface, so it is not deleted here.
    QAccessibleInterface* face =
        QAccessible::queryAccessibleInterface(platform::ControlWidget(screen, ListId));
    for (auto _ : state) {
        int sum = 0;
        // Times both lookups, child by index and index by child. Indices 0 to 9999 would sum to
        // 49995000, which fits an int.
        for (int i = 0; i < face->childCount(); ++i) sum += face->indexOfChild(face->child(i));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IndexOfEveryItem)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin;
    // the 1 overrides a value already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    marvenna::platform::LoadProgramFonts();
    QApplication application(argc, argv);
    // Declared after the application, so it is destroyed before it.
    marvenna::platform::DeviceWindow display;
    display.show();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
