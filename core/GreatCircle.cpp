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

}  // namespace

void InitDegToRad() {
    const float quarterPi = static_cast<float>(std::atan(1.0));
    const float oneFortyFifth = static_cast<float>(1.0 / 45.0);
    const float product = quarterPi * oneFortyFifth;
    DegToRad = static_cast<double>(product);
}

void ComputeCourseDistance() {
    NavState& s = navState;
    const double a1 = DegToRad * s.fixColat;
    const double a2 = DegToRad * s.targetColat;
    double dl = DegToRad * (s.targetWest - s.fixWest);  // > 0: target to the west
    if (std::fabs(dl) > DegToRad * 180.0) {
        if (dl < 0.0) {
            dl += DegToRad * 360.0;
        } else {
            dl -= DegToRad * 360.0;
        }
    }
    const double x = std::sin(a1) * std::sin(a2) * std::cos(dl) + std::cos(a1) * std::cos(a2);

    double g = 0.0;
    double course = 0.0;
    bool courseDefined = false;
    if (1.0 - x < CoincidentLimit) {
        g = 0.0;
    } else if (x + 1.0 < CoincidentLimit) {
        // Antipodal: every course leads there. The distance is half the circumference.
        g = std::numbers::pi * EarthRadius;
    } else {
        g = std::acos(x) * EarthRadius;
        courseDefined = true;
        if (std::fabs(dl) < CoincidentLimit) {
            course = s.targetColat > s.fixColat ? 180.0 : 0.0;
        } else {
            // Napier's analogies for the triangle pole - fix - target.
            const double t = std::tan(-dl / 2.0);
            const double h1 = (a1 - a2) / 2.0;
            const double h2 = (a1 + a2) / 2.0;
            const double bigX = std::cos(h1) / (t * std::cos(h2));
            const double bigY = std::sin(h1) / (t * std::sin(h2));
            if (std::fabs(bigX) - std::fabs(bigY) < PoleLimit) {
                course = s.targetColat > s.fixColat ? 180.0 : 0.0;
            } else {
                course = (std::atan(bigX) - std::atan(bigY)) / DegToRad;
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
    if (g < ResultLimit || !courseDefined) return;
    s.targetCourse = TruncToInt(course + 0.5);
}

}  // namespace marvenna
