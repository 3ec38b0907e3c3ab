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
// - BM_FixTrack/<points>/<composed>: a fix that moves the marker inside the view (the view
//   stays) over a 1024 x 1024 image with a track of <points> points at View all: a whole
//   redraw and copy (composed 0, as every fix cost before), or the area composed from the
//   kept pictures and only what changed copied (composed 1, what the screen does now).
// - BM_FixWaypoints/<count>/<composed>: the same with a route of <count> waypoints.
// - BM_FixTrackGrows/<points>: the composed fix when the track also grew by a point.
// - BM_PanStep/<kind>/<composed>: the view moved by 3 px at every step (a drag) with the
//   1 000 000-point track (kind 0) or the 10 000 waypoints (kind 1): what a new view costs.
// - BM_TrackZoomedIn/<chunks>: the 1 000 000-point track's line in a view 16 times closer
//   than View all, centred on one of its points, every point projected (0) or the runs off the area
//   passed by their chunks' boxes (1).
// - BM_FirstRouteDrawing: the first composition of a route of 10 000 waypoints by a new
//   composer, the pictures of its numbers made.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/GreatCircle.h"
#include "map/AreaComposer.h"
#include "map/Georeference.h"
#include "map/MapLayers.h"
#include "map/PointerModes.h"
#include "map/WaypointOverlay.h"
#include "platform/drawing/ImageLoader.h"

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
    l.waypointLine = {platform::MakeColour(0, 0, 255), 3};
    l.waypointRim = {platform::MakeColour(255, 0, 0), 2};
    l.waypointDisc = {platform::MakeColour(0, 0, 255)};
    l.currentWaypointRim = {platform::MakeColour(253, 148, 39), 3};
    l.currentWaypointDisc = {platform::MakeColour(0, 255, 0)};
    l.waypointNumber = platform::MakeColour(255, 255, 255);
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

// The inputs of a fix: the 1024 x 1024 image under the whole area, the marker inside the
// view, the scale bar.
AreaInputs FixInputs(const MapView& view) {
    AreaInputs in;
    in.look = Look();
    in.view = view;
    in.current = {&Image(1024), {0, 0, 1024, 1024}, {0, 0, AreaSize, AreaSize}};
    in.marker = true;
    in.scaleBar = true;
    return in;
}

// One fix: the marker to one of two places 10 px apart, the view as it is; the area drawn
// and what changed of it copied to the window.
void Fix(AreaInputs& in, AreaComposer* composer, platform::Surface& area, platform::Surface& window,
         int step) {
    const GeoPoint at = AreaToGeo(in.view, 115 + (step & 1) * 10, 120);
    in.fix = at;
    in.course = (step & 1) * 90;
    if (composer == nullptr) {
        DrawMapArea(area, in);
        window.copy(0, AreaTop, AreaSize, AreaSize, area, 0, 0);
        return;
    }
    const platform::Rect r = composer->compose(area, in);
    window.copy(r.left, AreaTop + r.top, r.right - r.left, r.bottom - r.top, area, r.left, r.top);
}

// A track of `n` points that wanders over one degree, as read from a file (with its chunks).
const MapTrack& WanderingTrack(size_t n) {
    static MapTrack track;
    if (track.points.size() != n) {
        track.points.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) * 6.283185307179586 / static_cast<double>(n);
            track.points[i] = {40.5 + 0.5 * std::sin(7 * t) * std::cos(t),
                               -10.5 - 0.5 * std::cos(5 * t) * std::sin(3 * t)};
        }
        UpdateTrackChunks(track.points, track.chunks);
        track.view = FitViewOf<TrackPoint>(track.points);
    }
    return track;
}

void BM_FixTrack(benchmark::State& state) {
    InitDegToRad();
    const MapTrack& track = WanderingTrack(static_cast<size_t>(state.range(0)));
    AreaInputs in = FixInputs(track.view);
    in.track = track.points;
    in.trackChunks = track.chunks;
    platform::Surface area(AreaSize, AreaSize);
    platform::Surface window(AreaSize, 294);
    AreaComposer composer;
    AreaComposer* c = state.range(1) == 1 ? &composer : nullptr;
    int step = 0;
    Fix(in, c, area, window, step++);  // the first drawing of the view
    for (auto _ : state) {
        Fix(in, c, area, window, step++);
        benchmark::DoNotOptimize(window.pixel(120, 174));
    }
}
BENCHMARK(BM_FixTrack)
    ->ArgsProduct({{1000000, 10000000}, {0, 1}})
    ->ArgNames({"points", "composed"})
    ->Unit(benchmark::kMicrosecond);

void BM_FixTrackGrows(benchmark::State& state) {
    InitDegToRad();
    MapTrack track = WanderingTrack(static_cast<size_t>(state.range(0)));
    AreaInputs in = FixInputs(track.view);
    platform::Surface area(AreaSize, AreaSize);
    platform::Surface window(AreaSize, 294);
    AreaComposer composer;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The point the receiver just gave, near the last one; the vector's growth is the
        // track's, not the drawing's.
        const TrackPoint last = track.points.back();
        track.append({last.colat + 1e-5, last.west - 1e-5});
        in.track = track.points;
        in.trackChunks = track.chunks;
        state.ResumeTiming();
        Fix(in, &composer, area, window, step++);
        benchmark::DoNotOptimize(window.pixel(120, 174));
    }
}
BENCHMARK(BM_FixTrackGrows)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_FixWaypoints(benchmark::State& state) {
    InitDegToRad();
    const int n = static_cast<int>(state.range(0));
    Route route;
    for (int i = 0; i < n; ++i) {
        const double t = i * 6.283185307179586 / n;
        Waypoint w;
        w.latitude = 40.5 + 0.5 * std::sin(11 * t);
        w.longitude = -10.5 - 0.5 * std::cos(13 * t);
        route.append(w);
    }
    AreaInputs in = FixInputs(ToMapView(FitRouteView(route)));
    in.waypoints = &route;
    in.currentWaypoint = route.at(n / 2);
    platform::Surface area(AreaSize, AreaSize);
    platform::Surface window(AreaSize, 294);
    AreaComposer composer;
    AreaComposer* c = state.range(1) == 1 ? &composer : nullptr;
    int step = 0;
    Fix(in, c, area, window, step++);
    for (auto _ : state) {
        Fix(in, c, area, window, step++);
        benchmark::DoNotOptimize(window.pixel(120, 174));
    }
}
BENCHMARK(BM_FixWaypoints)
    ->ArgsProduct({{10000}, {0, 1}})
    ->ArgNames({"waypoints", "composed"})
    ->Unit(benchmark::kMicrosecond);

void BM_PanStep(benchmark::State& state) {
    InitDegToRad();
    const MapTrack& track = WanderingTrack(1000000);
    Route route;
    for (int i = 0; i < 10000; ++i) {
        const double t = i * 6.283185307179586 / 10000;
        Waypoint w;
        w.latitude = 40.5 + 0.5 * std::sin(11 * t);
        w.longitude = -10.5 - 0.5 * std::cos(13 * t);
        route.append(w);
    }
    const bool waypoints = state.range(0) == 1;
    AreaInputs in = FixInputs(waypoints ? ToMapView(FitRouteView(route)) : track.view);
    if (waypoints) {
        in.waypoints = &route;
    } else {
        in.track = track.points;
        in.trackChunks = track.chunks;
    }
    const MapView start = in.view;
    platform::Surface area(AreaSize, AreaSize);
    platform::Surface window(AreaSize, 294);
    AreaComposer composer;
    AreaComposer* c = state.range(1) == 1 ? &composer : nullptr;
    int step = 0;
    Fix(in, c, area, window, step++);
    for (auto _ : state) {
        in.view = start;
        DragView(in.view, (step & 1) * 3, 0);
        Fix(in, c, area, window, step++);
        benchmark::DoNotOptimize(window.pixel(120, 174));
    }
}
BENCHMARK(BM_PanStep)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"kind", "composed"})
    ->Unit(benchmark::kMicrosecond);

void BM_FirstRouteDrawing(benchmark::State& state) {
    InitDegToRad();
    Route route;
    for (int i = 0; i < 10000; ++i) {
        const double t = i * 6.283185307179586 / 10000;
        Waypoint w;
        w.latitude = 40.5 + 0.5 * std::sin(11 * t);
        w.longitude = -10.5 - 0.5 * std::cos(13 * t);
        route.append(w);
    }
    AreaInputs in = FixInputs(ToMapView(FitRouteView(route)));
    in.waypoints = &route;
    platform::Surface area(AreaSize, AreaSize);
    for (auto _ : state) {
        AreaComposer composer;
        composer.compose(area, in);
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
}
BENCHMARK(BM_FirstRouteDrawing)->Unit(benchmark::kMillisecond);

void BM_TrackZoomedIn(benchmark::State& state) {
    InitDegToRad();
    const MapTrack& track = WanderingTrack(1000000);
    MapView view = track.view;
    // Centred on a point of the track, so that the line crosses the area.
    const GeoPoint centre{track.points[250000].colat, track.points[250000].west};
    view.degPerScreenX /= 16;
    view.degPerScreenY /= 16;
    view.viewLeft = centre.west + AreaCentre * view.degPerScreenX;
    view.viewTop = centre.colat - AreaCentre * view.degPerScreenY;
    view.viewRight = view.viewLeft - AreaSize * view.degPerScreenX;
    view.viewBottom = view.viewTop + AreaSize * view.degPerScreenY;
    platform::Surface area(AreaSize, AreaSize);
    const MapLook look = Look();
    const std::span<const TrackChunk> chunks = state.range(0) == 1
                                                   ? std::span<const TrackChunk>(track.chunks)
                                                   : std::span<const TrackChunk>();
    for (auto _ : state) {
        DrawTrack(area, look, view, track.points, chunks);
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
}
BENCHMARK(BM_TrackZoomedIn)->DenseRange(0, 1)->ArgName("chunks")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The waypoints' numbers and the scale bar's label are text: a display of no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
