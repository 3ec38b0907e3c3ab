#pragma once
// Distance and initial course on the sphere from the fix to the go-to target.

#include <cstdint>

namespace marvenna {

// Sets DegToRad: the single-precision product of atan(1) and 1/45, widened to double
// (0.01745329424738884, a little above pi/180). Called once at start-up before anything else.
void InitDegToRad();

// Reads fixColat, fixWest, targetColat, targetWest of navState and stores targetDistance [m]
// and targetCourse [deg, 0..360] as rounded whole numbers. Coincident points give 0 and 0;
// antipodal points (no defined course) give half the circumference and course 0.
// Allocates nothing.
void ComputeCourseDistance();

// The distance [m] from one fix to many targets, without the course and without navState:
// the same arithmetic as ComputeCourseDistance, so the same whole metres it would store for
// that fix and target. For scans over many points (the nearest point of a track).
class GreatCircleFrom {
  public:
    GreatCircleFrom(double fixColat, double fixWest);
    int32_t distanceTo(double targetColat, double targetWest) const;

  private:
    double sinA1_, cosA1_, fixWest_;
};

}  // namespace marvenna
