#pragma once
// Distance and initial course on the sphere from the fix to the go-to target.

namespace marvenna {

// Sets DegToRad: the single-precision product of atan(1) and 1/45, widened to double
// (0.01745329424738884, a little above pi/180). Called once at start-up before anything else.
void InitDegToRad();

// Reads fixColat, fixWest, targetColat, targetWest of navState and stores targetDistance [m]
// and targetCourse [deg, 0..360] as rounded whole numbers. Coincident points give 0 and 0;
// antipodal points (no defined course) give half the circumference and course 0.
// Allocates nothing.
void ComputeCourseDistance();

}  // namespace marvenna
