// The map's drawing costs. Images are made here at run time (never committed).
//
// - BM_Redraw/<size>/<zoom>: the seven layers of one redraw into the 240 x 240 surface with
//   the current slot of a <size> x <size> image placed at View all (zoom 0) or at 1:1
//   (zoom 1), the marker on, plus the copy of the surface that goes to the window.
// - BM_DragStep: one pointer move on the 8192 x 8192 image: the view follows the pen, the
//   slot is placed anew and the area drawn and copied (what a move event costs up to the
//   copied frame, without the window system's own painting).
// - BM_DecodeLargeJpeg: the image loader on an 8192 x 8192 JPEG; the counter rss_mb is the
//   resident memory the decoded image added.
// - BM_RedrawWithGeoreference/<kind>: the same redraw with the fix placed through no
//   georeference (0) or a UTM chart's (1).
// - BM_TrackLayer: the track layer for 1 000 000 points that wander across the area.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QImage>
#include <QPainter>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/GreatCircle.h"
#include "map/Georeference.h"
#include "map/MapLayers.h"
#include "map/PointerModes.h"
#include "platform/ImageLoader.h"

namespace {

using namespace marvenna;
using namespace marvenna::map;

MapLook Look() {
    MapLook l;
    l.ground = {platform::MakeColour(200, 192, 192)};
    l.crossRed = {platform::MakeColour(255, 0, 0), 1};
    l.crossBlue = {platform::MakeColour(0, 0, 255), 1};
    l.trackPen = {platform::MakeColour(253, 148, 39), 3};
    l.trackEndPen = {platform::MakeColour(255, 0, 0), 2};
    l.markerPen = l.trackPen;
    l.markerBrush = {platform::MakeColour(0, 0, 255)};
    return l;
}

QImage Pattern(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            row[x] = qRgb((x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255);
        }
    }
    return image;
}

// One image of each size, made once.
const platform::Surface& Image(int size) {
    static platform::Surface small(Pattern(1024));
    static platform::Surface large(Pattern(8192));
    return size == 1024 ? small : large;
}

// A slot of `size` pixels over one degree each way (C 40..41, W -10..-11).
SlotGeometry Slot(int size) {
    SlotGeometry s;
    s.width = s.height = size;
    s.top = 40;
    s.bottom = 41;
    s.left = -10;
    s.right = -11;
    UpdateScale(s);
    return s;
}

// The view at 1:1 around the image's centre.
MapView OneToOne(const SlotGeometry& s) {
    MapView v;
    v.degPerScreenX = s.degPerPixelX;
    v.degPerScreenY = s.degPerPixelY;
    v.viewLeft = -10.5 + 120 * v.degPerScreenX;
    v.viewRight = v.viewLeft - 240 * v.degPerScreenX;
    v.viewTop = 40.5 - 120 * v.degPerScreenY;
    v.viewBottom = v.viewTop + 240 * v.degPerScreenY;
    return v;
}

void BM_Redraw(benchmark::State& state) {
    InitDegToRad();
    const int size = static_cast<int>(state.range(0));
    const platform::Surface& image = Image(size);
    SlotGeometry slot = Slot(size);
    MapView view = ViewAll(slot);
    if (state.range(1) == 1) {
        view = OneToOne(slot);
        PlaceSlot(slot, view, slot.degPerPixelX, slot.degPerPixelY);
    }
    platform::Surface area(AreaSize, AreaSize);
    platform::Surface window(AreaSize, 294);
    AreaInputs in;
    in.look = Look();
    in.view = view;
    in.current = {&image, slot.srcRect, slot.dstRect};
    in.marker = true;
    in.fix = {40.5, -10.5};
    in.course = 45;
    for (auto _ : state) {
        DrawMapArea(area, in);
        window.copy(0, AreaTop, AreaSize, AreaSize, area, 0, 0);
        benchmark::DoNotOptimize(window.pixel(120, 174));
    }
}
BENCHMARK(BM_Redraw)
    ->ArgsProduct({{1024, 8192}, {0, 1}})
    ->ArgNames({"size", "zoom"})
    ->Unit(benchmark::kMicrosecond);

// BM_RedrawByNight/<night>: the 1024 x 1024 redraw at 1:1, by day (0) and by night (1): the
// night's chart dimming is one more pass over the area's pixels.
void BM_RedrawByNight(benchmark::State& state) {
    InitDegToRad();
    const platform::Surface& image = Image(1024);
    SlotGeometry slot = Slot(1024);
    const MapView view = OneToOne(slot);
    PlaceSlot(slot, view, slot.degPerPixelX, slot.degPerPixelY);
    platform::Surface area(AreaSize, AreaSize);
    AreaInputs in;
    in.look = Look();
    in.view = view;
    in.current = {&image, slot.srcRect, slot.dstRect};
    in.marker = true;
    in.fix = {40.5, -10.5};
    in.course = 45;
    in.nightChart = state.range(0) == 1;
    for (auto _ : state) {
        DrawMapArea(area, in);
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
}
BENCHMARK(BM_RedrawByNight)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// BM_RedrawWithGeoreference/<kind>: the 1024 x 1024 redraw at View all with the fix placed
// through a georeference as the screen does it (ToViewSpace): 0 none (a .cal), 1 an affine
// UTM zone 32N chart over the same degree of ground, boxed like a chart of another tool.
void BM_RedrawWithGeoreference(benchmark::State& state) {
    InitDegToRad();
    const platform::Surface& image = Image(1024);
    SlotGeometry slot = Slot(1024);
    std::optional<Georeference> chart;
    if (state.range(0) == 1) {
        std::vector<TiePoint> points;
        for (const auto& c : {std::array<double, 4>{0, 0, 50, 10},
                              {1024, 0, 50, 11},
                              {1024, 1024, 49, 11},
                              {0, 1024, 49, 10}}) {
            TiePoint t;
            t.pixel = {c[0], c[1]};
            t.position = {c[2], c[3]};
            points.push_back(t);
        }
        chart = FitAffine(points, *Projection::Utm(32, false), 1024, 1024).georeference;
        chart->boxEdges(slot);
    }
    const MapView view = ViewAll(slot);
    platform::Surface area(AreaSize, AreaSize);
    platform::Surface window(AreaSize, 294);
    AreaInputs in;
    in.look = Look();
    in.view = view;
    in.current = {&image, slot.srcRect, slot.dstRect};
    in.marker = true;
    in.course = 45;
    const GeoPoint fix{40.5, -10.5};
    for (auto _ : state) {
        ToViewSpace(chart ? &*chart : nullptr, slot, fix, in.fix);
        DrawMapArea(area, in);
        window.copy(0, AreaTop, AreaSize, AreaSize, area, 0, 0);
        benchmark::DoNotOptimize(window.pixel(120, 174));
    }
}
BENCHMARK(BM_RedrawWithGeoreference)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state) {
    InitDegToRad();
    const platform::Surface& image = Image(8192);
    SlotGeometry slot = Slot(8192);
    MapView view = OneToOne(slot);
    PointerState pointer;
    Press(pointer, {100, 150}, false);
    platform::Surface area(AreaSize, AreaSize);
    platform::Surface window(AreaSize, 294);
    AreaInputs in;
    in.look = Look();
    int step = 0;
    for (auto _ : state) {
        // Back and forth by 3 px, as a pen moves.
        const int dx = (step++ & 64) ? 3 : -3;
        Move(pointer, view, {pointer.pressPoint.x + dx, pointer.pressPoint.y});
        PlaceSlot(slot, view, slot.degPerPixelX, slot.degPerPixelY);
        in.view = view;
        in.current = {&image, slot.srcRect, slot.dstRect};
        DrawMapArea(area, in);
        window.copy(0, AreaTop, AreaSize, AreaSize, area, 0, 0);
        benchmark::DoNotOptimize(window.pixel(120, 174));
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

long ResidentKb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_DecodeLargeJpeg(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "marvenna-bench-8192.jpg").string();
    if (!Pattern(8192).save(QString::fromStdString(path), "JPG", 85)) {
        state.SkipWithError("cannot write the JPEG");
        return;
    }
    platform::ImageLoader loader;
    double residentMb = 0;
    for (auto _ : state) {
        const long before = ResidentKb();
        std::optional<platform::Surface> image = loader.load(path);
        residentMb = static_cast<double>(ResidentKb() - before) / 1024.0;
        if (!image)
            state.SkipWithError("cannot decode the JPEG");
        benchmark::DoNotOptimize(image);
    }
    state.counters["rss_mb"] = residentMb;
    std::filesystem::remove(path);
}
BENCHMARK(BM_DecodeLargeJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TrackLayer(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<TrackPoint> track(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i * 1e-4;
        track[static_cast<size_t>(i)] = {40.5 + 0.6 * std::sin(t * 3.1), -10.5 - 0.6 * std::cos(t)};
    }
    MapView view;
    view.viewTop = 40;
    view.viewBottom = 41;
    view.viewLeft = -10;
    view.viewRight = -11;
    view.degPerScreenX = view.degPerScreenY = 1.0 / 240;
    platform::Surface area(AreaSize, AreaSize);
    const MapLook look = Look();
    for (auto _ : state) {
        DrawTrack(area, look, view, track);
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
}
BENCHMARK(BM_TrackLayer)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
