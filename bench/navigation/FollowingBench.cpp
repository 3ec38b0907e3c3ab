// Track following's costs, with the track panel's own way of making a point the target: the
// point's C and W into navState's target, then the great-circle routine, whose distance is
// the answer.
//
// - BM_AcquireNearest/<points>: AcquireTrackPoint with "nearest" over a track of <points>
//   points (the switch button, "back"/"nearest" while on, and every re-acquisition run it on
//   the user-interface thread under the wait cursor).
// - BM_TrackHookPerGga: one GGA while following a 1 000 000-point track along which the fix
//   moves 20 m a sentence with points every 50 m and a radius of 100 m: the Navigate screen's
//   distance to the target, then the advance (a point passed every two or three sentences).

#include <benchmark/benchmark.h>

#include <vector>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/TrackFile.h"
#include "navigation/TrackFollowing.h"

namespace {

using namespace marvenna;

constexpr double MetresPerDegree = 111195.0;

// Points every `spacing` metres south along the meridian 10° E from 50° N.
std::vector<TrackPoint> Straight(size_t count, double spacing) {
    std::vector<TrackPoint> points(count);
    for (size_t i = 0; i < count; ++i)
        points[i] = {40.0 + static_cast<double>(i) * spacing / MetresPerDegree, -10.0};
    return points;
}

int32_t SetTarget(const std::vector<TrackPoint>& points, size_t i) {
    navState.targetColat = points[i].colat;
    navState.targetWest = points[i].west;
    ComputeCourseDistance();
    return navState.targetDistance;
}

void BM_AcquireNearest(benchmark::State& state) {
    InitDegToRad();
    const std::vector<TrackPoint> points = Straight(static_cast<size_t>(state.range(0)), 5.0);
    // The fix 2 km east of the middle of the track.
    navState.fixColat = points[points.size() / 2].colat;
    navState.fixWest = -10.0 - 2000.0 / (MetresPerDegree * 0.6428);
    TrackFollowing f;
    f.nearest = true;
    for (auto _ : state) {
        // As the track panel runs it: each point measured, the chosen one made the target.
        const GreatCircleFrom fix(navState.fixColat, navState.fixWest);
        const int32_t d = AcquireTrackPoint(
            f, points.size(), [&](size_t i) { return SetTarget(points, i); },
            [&](size_t i) { return fix.distanceTo(points[i].colat, points[i].west); });
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AcquireNearest)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TrackHookPerGga(benchmark::State& state) {
    InitDegToRad();
    const std::vector<TrackPoint> points = Straight(1000000, 50.0);
    TrackFollowing f;
    f.nearest = false;
    double along = -150;  // [m] the fix comes from 150 m before the first point
    navState.fixColat = 40.0 + along / MetresPerDegree;
    navState.fixWest = -10.0;
    AcquireTrackPoint(f, points.size(), [&](size_t i) { return SetTarget(points, i); });
    const double end = 50.0 * static_cast<double>(points.size() - 1) - 200.0;
    for (auto _ : state) {
        along += 20.0;
        if (along > end) {
            // Once every 2.5 million sentences: fly the track again from its start.
            along = -150;
            navState.fixColat = 40.0 + along / MetresPerDegree;
            f.pointIndex = 0;
            f.lastDistance = SetTarget(points, 0);
            f.distanceGrowth = 0;
            continue;
        }
        navState.fixColat = 40.0 + along / MetresPerDegree;
        ComputeCourseDistance();  // the Navigate screen's hook
        const TrackAdvance a = AdvanceTrackPoint(f, points.size(), navState.targetDistance,
                                                 [&](size_t i) { return SetTarget(points, i); });
        if (a.switchOff || a.reacquired) {
            state.SkipWithError(a.switchOff ? "following ended" : "the flown path left the track");
            break;
        }
    }
}
BENCHMARK(BM_TrackHookPerGga);

}  // namespace

BENCHMARK_MAIN();
