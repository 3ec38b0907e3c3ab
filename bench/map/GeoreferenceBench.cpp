// The georeference's costs per point: locate (position -> image pixel) and where (pixel ->
// position) for each kind on a sheet of about 20 x 20 km near 48.3 N 10.5 E.
//
// - BM_Locate/<kind>, BM_Where/<kind>: kinds 0 linear (a .cal), 1 affine in latitude and
//   longitude, 2 UTM zone 32N, 3 Lambert 2SP, 4 Web Mercator, 5 Mercator. The positions walk
//   a fixed set of 1024 points across the sheet.

#include <benchmark/benchmark.h>

#include <vector>

#include "map/Georeference.h"

namespace {

using namespace marvenna::map;

Georeference Sheet(int kind) {
    std::string error;
    if (kind == 0) {
        SlotGeometry s;
        s.width = 4000;
        s.height = 4000;
        s.top = 90 - 48.4;
        s.bottom = 90 - 48.2;
        s.left = -10.4;
        s.right = -10.7;
        UpdateScale(s);
        return Georeference::Linear(s);
    }
    ProjectionParams p;
    Projection projection;
    switch (kind) {
        case 2:
            projection = *Projection::Utm(32, false);
            break;
        case 3:
            p.kind = ProjectionKind::LambertConic;
            p.twoParallels = true;
            p.standardParallel1 = 48;
            p.standardParallel2 = 48.6;
            p.latitudeOfOrigin = 48.3;
            p.centralMeridian = 10.5;
            projection = *Projection::Make(p, error);
            break;
        case 4:
            p.kind = ProjectionKind::WebMercator;
            projection = *Projection::Make(p, error);
            break;
        case 5:
            p.kind = ProjectionKind::Mercator;
            projection = *Projection::Make(p, error);
            break;
        default:
            break;
    }
    // The sheet's corners fitted in its plane.
    std::vector<TiePoint> points;
    const double corners[4][4] = {
        {0, 0, 48.4, 10.4}, {4000, 0, 48.4, 10.7}, {4000, 4000, 48.2, 10.7}, {0, 4000, 48.2, 10.4}};
    for (const auto& c : corners) {
        TiePoint t;
        t.pixel = {c[0], c[1]};
        t.position = {c[2], c[3]};
        points.push_back(t);
    }
    return *FitAffine(points, projection, 4000, 4000).georeference;
}

std::vector<LatLon> Positions() {
    std::vector<LatLon> out;
    for (int i = 0; i < 1024; ++i)
        out.push_back({48.2 + 0.2 * ((i * 37) % 1024) / 1024.0, 10.4 + 0.3 * i / 1024.0});
    return out;
}

void BM_Locate(benchmark::State& state) {
    const Georeference g = Sheet(static_cast<int>(state.range(0)));
    const std::vector<LatLon> positions = Positions();
    size_t i = 0;
    for (auto _ : state) {
        ImagePoint p;
        g.toPixel(positions[i++ & 1023], p);
        benchmark::DoNotOptimize(p);
    }
    state.SetLabel(g.kindName() + ", " + g.projection().describe());
}
BENCHMARK(BM_Locate)->DenseRange(0, 5);

void BM_Where(benchmark::State& state) {
    const Georeference g = Sheet(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        LatLon ll;
        const double t = static_cast<double>(i++ & 1023);
        g.toLatLon({t * 3.9, 4000 - t * 3.7}, ll);
        benchmark::DoNotOptimize(ll);
    }
    state.SetLabel(g.kindName() + ", " + g.projection().describe());
}
BENCHMARK(BM_Where)->DenseRange(0, 5);

}  // namespace

BENCHMARK_MAIN();
