/*
 * Solves the triangle of pole, fix and target on the sphere. ArcTo does the shared part, longitude
 * difference and distance; GreatCircleFrom repeats it for many targets with the fix's sine and
 * cosine kept, while ComputeCourseDistance adds the course and stores both results in navState.
 * DegToRad must be set before a GreatCircleFrom is constructed, not just before distanceTo.
 */
#include "core/GreatCircle.h"

#include <cmath>
#include <numbers>

#include "core/NavState.h"
#include "core/NumberReading.h"

namespace marvenna {
namespace {

constexpr double CoincidentLimit = 3e-16;  // also antipodal and same meridian
constexpr double PoleLimit = 3e-12;
constexpr double ResultLimit = 1e-05;  // [m]

// The arc from the fix (colatitude a1 [rad] as its sine and cosine, west longitude [deg]) to
// the target: the longitude difference [rad] and the distance [m].
enum class ArcKind { Coincident, Antipodal, Defined };
struct Arc {
    double dl;
    double g;
    ArcKind kind;
};

Arc ArcTo(double sinA1, double cosA1, double fixWest, double targetColat, double targetWest) {
    const double a2 = DegToRad * targetColat;
    double dl = DegToRad * (targetWest - fixWest);  // > 0: target to the west
    // Takes the short way across the date line: fix 179, target -179 gives -358, which becomes 2
    // degrees to the west. One turn is enough only while both longitudes lie in -180..180.
    if (std::fabs(dl) > DegToRad * 180.0) {
        if (dl < 0.0) {
            dl += DegToRad * 360.0;
        } else {
            dl -= DegToRad * 360.0;
        }
    }
    const double x = sinA1 * std::sin(a2) * std::cos(dl) + cosA1 * std::cos(a2);
    // Rounding can push x just past 1 or -1, where acos gives NaN; this test and the next catch
    // that too.
    if (1.0 - x < CoincidentLimit) {
        return {dl, 0.0, ArcKind::Coincident};
    }
    if (x + 1.0 < CoincidentLimit) {
        // Antipodal: every course leads there. The distance is half the circumference.
        return {dl, std::numbers::pi * EarthRadius, ArcKind::Antipodal};
    }
    return {dl, std::acos(x) * EarthRadius, ArcKind::Defined};
}

}  // namespace

GreatCircleFrom::GreatCircleFrom(double fixColat, double fixWest)
    : sinA1_(std::sin(DegToRad * fixColat)),
      cosA1_(std::cos(DegToRad * fixColat)),
      fixWest_(fixWest) {}

int32_t GreatCircleFrom::distanceTo(double targetColat, double targetWest) const {
    return TruncToInt(ArcTo(sinA1_, cosA1_, fixWest_, targetColat, targetWest).g + 0.5);
}

void InitDegToRad() {
    // Each factor is rounded to float before the multiplication; working in double would shift a
    // quarter circumference by about a metre.
    const float quarterPi = static_cast<float>(std::atan(1.0));
    const float oneFortyFifth = static_cast<float>(1.0 / 45.0);
    const float product = quarterPi * oneFortyFifth;
    DegToRad = static_cast<double>(product);
}

void ComputeCourseDistance() {
    NavState& s = navState;
    const double a1 = DegToRad * s.fixColat;
    const double a2 = DegToRad * s.targetColat;
    const Arc arc = ArcTo(std::sin(a1), std::cos(a1), s.fixWest, s.targetColat, s.targetWest);
    const double dl = arc.dl;
    const double g = arc.g;

    double course = 0.0;
    const bool courseDefined = arc.kind == ArcKind::Defined;
    if (courseDefined) {
        // Equal longitudes would make t zero and divide by it below.
        if (std::fabs(dl) < CoincidentLimit) {
            course = s.targetColat > s.fixColat ? 180.0 : 0.0;
        } else {
            // Napier's analogies for the triangle pole - fix - target.
            const double t = std::tan(-dl / 2.0);
            const double h1 = (a1 - a2) / 2.0;
            const double h2 = (a1 + a2) / 2.0;
            const double bigX = std::cos(h1) / (t * std::cos(h2));
            const double bigY = std::sin(h1) / (t * std::sin(h2));
            // With either point at a pole the two magnitudes agree, and the course is due north or
            // south.
            if (std::fabs(bigX) - std::fabs(bigY) < PoleLimit) {
                course = s.targetColat > s.fixColat ? 180.0 : 0.0;
            } else {
                course = (std::atan(bigX) - std::atan(bigY)) / DegToRad;
                // atan leaves a half-turn open, so the side decides: east gives 0..180, west
                // 180..360. With both colatitudes 60, dl of -90 degrees gives 63, and +90 gives
                // -63, stored as 297.
                if (dl >= 0.0) {
                    course += course < 0.0 ? 360.0 : 180.0;
                } else if (course < 0.0) {
                    course += 180.0;
                }
            }
        }
    }

    s.targetCourse = 0;
    s.targetDistance = TruncToInt(g + 0.5);
    if (g < ResultLimit || !courseDefined)
        return;
    s.targetCourse = TruncToInt(course + 0.5);
}

}  // namespace marvenna
