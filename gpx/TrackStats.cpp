/*
 * Adds up a track's figures point by point, without keeping the points. add() measures the step
 * from previous_ and updates f_; figures() derives duration and average speed on a copy, so it can
 * be called midway. beginSegment() drops only the previous point: times and the climb level carry
 * on across segments.
 */
#include "gpx/TrackStats.h"

#include <algorithm>
#include <cmath>

namespace marvenna::gpx {

double SurfaceDistance(double lat1, double lon1, double lat2, double lon2) {
    constexpr double toRad = 3.14159265358979323846 / 180.0;
    const double dLat = (lat2 - lat1) * toRad;
    const double dLon = (lon2 - lon1) * toRad;
    const double a =
        std::sin(dLat / 2) * std::sin(dLat / 2) +
        std::cos(lat1 * toRad) * std::cos(lat2 * toRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root just above 1 for nearly opposite points, where asin would give
    // NaN.
    return 2 * EarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

void TrackStatistics::add(const StatsPoint& p) {
    ++f_.points;
    if (p.time) {
        if (!firstTime_)
            firstTime_ = p.time;
        lastTime_ = p.time;
    }
    if (p.ele) {
        if (!f_.elevated) {
            // Seeded from the first elevation, or the initial 0 would stay as minimum of a track
            // wholly above sea level.
            f_.minEle = f_.maxEle = *p.ele;
        }
        f_.elevated = true;
        f_.minEle = std::min(f_.minEle, *p.ele);
        f_.maxEle = std::max(f_.maxEle, *p.ele);
        // Climb and descent with a dead band: a change counts, whole, once the elevation is
        // more than ClimbHysteresis from the level counted last; then that is the level.
        const double e = *p.ele;
        if (!haveLevel_) {
            haveLevel_ = true;
            level_ = e;
        } else if (e > level_ + ClimbHysteresis) {
            // With elevations 100, 104, 106, 102, the 104 is ignored, 106 adds 6 and becomes the
            // level, and 102 is ignored again.
            f_.climb += e - level_;
            level_ = e;
        } else if (e < level_ - ClimbHysteresis) {
            f_.descent += level_ - e;
            level_ = e;
        }
    }
    if (havePrevious_) {
        const double d2 = SurfaceDistance(previous_.lat, previous_.lon, p.lat, p.lon);
        double d3 = d2;
        if (previous_.ele && p.ele) {
            const double dh = *p.ele - *previous_.ele;
            d3 = std::sqrt(d2 * d2 + dh * dh);
        }
        f_.length2d += d2;
        f_.length3d += d3;
        if (previous_.time && p.time) {
            const double dt = *p.time - *previous_.time;
            // Repeated or backward times give no speed, which also avoids dividing by zero; the
            // step's length is already counted.
            if (dt > 0) {
                const double speed = d3 / dt;
                f_.maxSpeed = std::max(f_.maxSpeed, speed);
                if (speed > MovingSpeed) {
                    f_.movingTime += dt;
                    movingDistance_ += d3;
                }
            }
        }
    }
    // Stored even without a time, so one untimed point keeps both steps touching it out of the
    // speeds.
    previous_ = p;
    havePrevious_ = true;
}

TrackFigures TrackStatistics::figures() const {
    TrackFigures f = f_;
    f.timed = firstTime_.has_value();
    if (f.timed)
        f.duration = *lastTime_ - *firstTime_;
    f.averageSpeed = f.movingTime > 0 ? movingDistance_ / f.movingTime : 0.0;
    return f;
}

}  // namespace marvenna::gpx
