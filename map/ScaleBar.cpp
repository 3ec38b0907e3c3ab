#include "map/ScaleBar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/NavState.h"

namespace marvenna::map {

namespace {

constexpr double MetresPerFoot = 0.3048;
constexpr double MetresPerKilometre = 1000.0;
constexpr double MetresPerNauticalMile = 1852.0;
constexpr double LongestBar = 5e7;       // [m] more than any view across the earth needs
constexpr int MeasureSpan = 100;         // [px] the row's scale is first measured over this
constexpr double WidestBarSpan = 180.0;  // [deg] of longitude the shortest bar may take
constexpr int Refinements = 2;           // passes that correct the length on the sphere

// The metres along area row `row` from column `left` over `px` pixels (fractions allowed);
// 0 where an end has no position.
double RowMetres(const MapView& view, int row, int left, double px, const ViewToEarth& toEarth) {
    const double colat = view.viewTop + row * view.degPerScreenY;
    const double west = view.viewLeft - left * view.degPerScreenX;
    GeoPoint from{colat, west}, to{colat, west - px * view.degPerScreenX};
    if (toEarth && (!toEarth(GeoPoint(from), from) || !toEarth(GeoPoint(to), to)))
        return 0.0;
    return SphereDistance(from, to);
}

struct Step {
    double metres;  // of one unit
    const char16_t* name;
};

std::u16string Label(int value, const Step& unit) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end()) + u" " + unit.name;
}

// The round distances from the shortest up: 1, 2, 5, 10, 20 ... of the short unit while
// below one long unit, then of the long unit up to LongestBar.
std::vector<ScaleBar> RoundDistances(ScaleUnits units) {
    const Step shortUnit = units.feet ? Step{MetresPerFoot, u"ft"} : Step{1.0, u"m"};
    const Step longUnit =
        units.nauticalMiles ? Step{MetresPerNauticalMile, u"NM"} : Step{MetresPerKilometre, u"km"};
    std::vector<ScaleBar> out;
    for (const bool isShort : {true, false}) {
        const Step& unit = isShort ? shortUnit : longUnit;
        const double below = isShort ? longUnit.metres : LongestBar * 1.0001;
        for (int decade = 1; decade * unit.metres < below; decade *= 10) {
            for (int step : {1, 2, 5}) {
                const int value = step * decade;
                if (value * unit.metres < below)
                    out.push_back({0, value * unit.metres, Label(value, unit)});
            }
        }
    }
    return out;
}

}  // namespace

double SphereDistance(GeoPoint a, GeoPoint b) {
    const double c1 = DegToRad * a.colat;
    const double c2 = DegToRad * b.colat;
    const double dl = DegToRad * (b.west - a.west);
    const double s1 = std::sin((c2 - c1) / 2);
    const double s2 = std::sin(dl / 2);
    const double h = s1 * s1 + std::sin(c1) * std::sin(c2) * s2 * s2;
    return 2.0 * EarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

std::optional<ScaleBar> ChooseScaleBar(const MapView& view, int row, int left, ScaleUnits units,
                                       const ViewToEarth& toEarth) {
    const double perPixel = view.degPerScreenX;
    if (!(perPixel > 0.0) || !std::isfinite(perPixel) || !std::isfinite(view.viewLeft) ||
        !std::isfinite(view.viewTop) || !std::isfinite(view.degPerScreenY) ||
        ScaleBarMinPx * perPixel > WidestBarSpan)
        return std::nullopt;
    const double metresPerPx = RowMetres(view, row, left, MeasureSpan, toEarth) / MeasureSpan;
    if (!(metresPerPx > 0.0) || !std::isfinite(metresPerPx))
        return std::nullopt;

    // The longest round distance that fits.
    std::optional<ScaleBar> best;
    for (const ScaleBar& candidate : RoundDistances(units)) {
        if (candidate.metres / metresPerPx > ScaleBarMaxPx)
            break;
        best = candidate;
    }
    if (!best)
        return std::nullopt;
    // The first measure holds for a short span; over the bar itself the sphere decides.
    double length = best->metres / metresPerPx;
    for (int i = 0; i < Refinements; ++i) {
        const double measured = RowMetres(view, row, left, length, toEarth);
        if (!(measured > 0.0))
            return std::nullopt;
        length *= best->metres / measured;
    }
    best->lengthPx = static_cast<int>(std::lround(length));
    if (best->lengthPx < 1 || left + best->lengthPx >= AreaSize)
        return std::nullopt;
    return best;
}

}  // namespace marvenna::map
