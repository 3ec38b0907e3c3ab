#pragma once
// What a track tells: its length, its times and speeds, its climb and descent. Plain
// functions of the points, no Qt, no files.
//
// The earth is the sphere of the WGS 84 equatorial radius (as gpxinfo takes it), distances
// are great circles (haversine); the 3D length adds each step's height difference.
// - Duration: from the first point with a time to the last one.
// - Moving time: the steps between two timed points whose speed is above MovingSpeed; the
//   average speed is the distance of those steps over their time. Speeds are along the 3D
//   step where both points have an elevation.
// - Maximum speed: the fastest step between two timed points (no smoothing).
// - Climb and descent: a dead band of ClimbHysteresis. A change of elevation counts, whole,
//   once the point is more than that above or below the level counted last, which it then
//   becomes; so a receiver's noise of a few metres adds nothing, and the last few metres of
//   a track (less than the band) are not counted.
// Segments: a step is never measured across the start of a new segment.

#include <cstdint>
#include <optional>

namespace marvenna::gpx {

inline constexpr double EarthRadius = 6378137.0;  // [m]
inline constexpr double MovingSpeed = 1.0 / 3.6;  // [m/s] 1 km/h
inline constexpr double ClimbHysteresis = 5.0;    // [m]

struct StatsPoint {
    double lat = 0.0;            // [deg north]
    double lon = 0.0;            // [deg east]
    std::optional<double> ele;   // [m]
    std::optional<double> time;  // [s] since 1970
};

struct TrackFigures {
    uint64_t points = 0;
    double length2d = 0.0;      // [m]
    double length3d = 0.0;      // [m]
    bool timed = false;         // some point had a time: the next four mean something
    double duration = 0.0;      // [s]
    double movingTime = 0.0;    // [s]
    double averageSpeed = 0.0;  // [m/s] while moving
    double maxSpeed = 0.0;      // [m/s]
    bool elevated = false;      // some point had an elevation: climb and descent mean something
    double climb = 0.0;         // [m]
    double descent = 0.0;       // [m]
    double minEle = 0.0, maxEle = 0.0;  // [m]
};

// Great-circle distance [m] on the sphere of EarthRadius.
double SurfaceDistance(double lat1, double lon1, double lat2, double lon2);

class TrackStatistics {
  public:
    // The next point starts a new segment: no step to it.
    void beginSegment() { havePrevious_ = false; }
    void add(const StatsPoint& p);
    TrackFigures figures() const;

  private:
    TrackFigures f_;
    bool havePrevious_ = false;
    StatsPoint previous_;
    std::optional<double> firstTime_, lastTime_;
    double movingDistance_ = 0.0;
    bool haveLevel_ = false;  // the elevation counted last, for the dead band
    double level_ = 0.0;
};

}  // namespace marvenna::gpx
