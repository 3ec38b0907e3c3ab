#pragma once
// The rules of track following, apart from the track panel: which track point becomes the
// target when following starts or the user strays, and how the target moves on as points are
// reached. No Qt, no navState: the caller makes a point the target and answers its distance.
// User-interface thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace marvenna {

// The radii the "+" and "-" buttons step through [m].
inline constexpr std::array<int32_t, 7> SnapRadiusSteps{10, 20, 50, 100, 200, 500, 1000};
inline constexpr int SnapRadiusStartStep = 3;  // 100 m

struct TrackFollowing {
    bool back = false;           // follow from the end towards the start
    bool nearest = true;         // start at the nearest point instead of an end
    int32_t snapRadius = 100;    // [m] a point within it counts as reached
    size_t pointIndex = 0;       // the point that is the target
    int32_t lastDistance = 0;    // [m] distance to the target as last seen
    int32_t distanceGrowth = 0;  // [m] >= 0, growth of the distance since the target was set
};

// Makes track point `index` the target and answers the distance to it [m].
using TrackTargetSetter = std::function<int32_t(size_t index)>;

// Answers the distance [m] to track point `index` that making it the target would give,
// without making it the target.
using TrackDistance = std::function<int32_t(size_t index)>;

// Chooses the target of a track of `count` (>= 1) points: an end (the last when `back`), or,
// with `nearest`, the nearest point with ties to the lowest index. Makes it the target, clears
// the growth and answers its distance [m]. With `nearest` every point is measured once, by
// `measure` when given (then only the chosen point is made the target), else by `setTarget`.
int32_t AcquireTrackPoint(TrackFollowing& following, size_t count,
                          const TrackTargetSetter& setTarget,
                          const TrackDistance& measure = nullptr);

struct TrackAdvance {
    bool switchOff = false;   // following ends: the end of the track was reached
    bool reacquired = false;  // AcquireTrackPoint ran; entryDistance is its answer
    int32_t entryDistance = 0;
};

// One GGA while following is on. `distance` is the distance to the current target [m] as the
// Navigate screen's hook computed it for the same sentence. Points within the snap radius are
// passed (several in one step); forwards following ends when the last point is passed,
// backwards as soon as the first point becomes the target; a growth of the distance by more
// than the radius re-acquires. When following ends nothing further is measured or changed, so
// the target stays at the point where it ended. A `pointIndex` beyond the track (a shorter
// track was loaded meanwhile) ends following without reading any point. `reacquire`, when
// given, is what re-acquiring runs instead of AcquireTrackPoint (the panel's own, with its wait
// cursor and text); it answers the new distance [m].
using TrackReacquirer = std::function<int32_t()>;
TrackAdvance AdvanceTrackPoint(TrackFollowing& following, size_t count, int32_t distance,
                               const TrackTargetSetter& setTarget,
                               const TrackReacquirer& reacquire = nullptr);

// The "to entry:" text: whole kilometres, a comma, three digits of metres, " Km"
// (12345 -> "12,345 Km", 999 -> "0,999 Km").
std::string EntryDistanceText(int32_t distance);

}  // namespace marvenna
