/*
 * Picks the track point to lead to and moves that choice on as new distances come in.
 * AcquireTrackPoint sets the state up, and AdvanceTrackPoint then works on that state with each
 * new distance, going back to acquiring when the distance has grown too far. Both reach the track
 * through the callbacks alone, so the fields of TrackFollowing are all that one call hands to the
 * next.
 */
#include "navigation/TrackFollowing.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace marvenna {

int32_t AcquireTrackPoint(TrackFollowing& following, size_t count,
                          const TrackTargetSetter& setTarget, const TrackDistance& measure) {
    following.pointIndex = following.back ? count - 1 : 0;
    if (following.nearest) {
        const TrackDistance& distanceTo = measure ? measure : setTarget;
        int32_t best = std::numeric_limits<int32_t>::max();
        for (size_t i = 0; i < count; ++i) {
            const int32_t d = distanceTo(i);
            if (d < best) {
                best = d;
                following.pointIndex = i;
            }
        }
    }
    // Needed after the search too: when setTarget did the measuring, the last point measured is
    // still the target, not the nearest one.
    const int32_t distance = setTarget(following.pointIndex);
    following.distanceGrowth = 0;
    following.lastDistance = distance;
    return distance;
}

TrackAdvance AdvanceTrackPoint(TrackFollowing& f, size_t count, int32_t distance,
                               const TrackTargetSetter& setTarget,
                               const TrackReacquirer& reacquire) {
    TrackAdvance result;
    if (f.pointIndex >= count) {
        result.switchOff = true;
        return result;
    }
    int32_t d = distance;
    const int32_t r = f.snapRadius;
    if (f.back) {
        while (d < r && f.pointIndex > 0) {
            --f.pointIndex;
            f.distanceGrowth = 0;
            d = setTarget(f.pointIndex);
            if (f.pointIndex == 0) {
                result.switchOff = true;
                return result;
            }
        }
    } else if (d < r) {
        do {
            ++f.pointIndex;
            // The index is left at count here, so a further call ends at the first check.
            if (f.pointIndex >= count) {
                result.switchOff = true;
                return result;
            }
            f.distanceGrowth = 0;
            d = setTarget(f.pointIndex);
        } while (d < r);
    }

    // Coming closer lowers the sum, though not below 0, and 64 bits keep it from overflowing. With
    // radius 100, last distance 500 and growth 0, a distance of 560 gives 60, then 620 gives 120,
    // which re-acquires.
    const int64_t growth = int64_t{f.distanceGrowth} + d - f.lastDistance;
    f.distanceGrowth =
        static_cast<int32_t>(std::clamp<int64_t>(growth, 0, std::numeric_limits<int32_t>::max()));
    if (f.distanceGrowth > r) {
        result.reacquired = true;
        result.entryDistance = reacquire ? reacquire() : AcquireTrackPoint(f, count, setTarget);
        d = result.entryDistance;
    }
    f.lastDistance = d;
    return result;
}

std::string EntryDistanceText(int32_t distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%d,%.3d Km", static_cast<int>(distance / 1000),
                  static_cast<int>(distance % 1000));
    return text;
}

}  // namespace marvenna
