/*
 * Converts between latitude/longitude in degrees and plane coordinates for five kinds of
 * projection. Make checks the parameters and prepares an engine once; forward and reverse then
 * only read it, and they undo each other by applying the same offsets in opposite order.
 * Transverse Mercator and Lambert are left to GeographicLib, both Mercators are computed here with
 * one formula, and latitude/longitude passes through as x = longitude, y = latitude.
 */
#include "map/Projection.h"

#include <cmath>
#include <cstdio>

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/LambertConformalConic.hpp>
#include <GeographicLib/Math.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include "core/CLocaleScope.h"

namespace marvenna::map {

namespace {

using GeographicLib::Math;

constexpr double WgsA = 6378137.0;            // WGS 84 major radius [m]
constexpr double WgsF = 1.0 / 298.257223563;  // WGS 84 flattening
constexpr double Degree = M_PI / 180.0;

// Has to run before the range checks in Make: a comparison with NaN is false, so a NaN latitude
// would pass them.
bool Finite(const ProjectionParams& p) {
    return std::isfinite(p.latitudeOfOrigin) && std::isfinite(p.centralMeridian) &&
           std::isfinite(p.scale) && std::isfinite(p.falseEasting) &&
           std::isfinite(p.falseNorthing) && std::isfinite(p.standardParallel1) &&
           std::isfinite(p.standardParallel2);
}

// Normalises a longitude to [-180, 180).
double WrapLon(double lon) {
    double r = std::remainder(lon, 360.0);
    // remainder gives -180 to 180 with both ends; 180 is turned into -180 so that the meridian has
    // one value.
    if (r >= 180.0)
        r -= 360.0;
    return r;
}

}  // namespace

// What Make prepares for one projection. tm is filled for Transverse Mercator only and lcc for
// Lambert only, so each may be used only under its own kind. The radius serves both Mercators, the
// spherical one too.
struct Projection::Engine {
    std::optional<GeographicLib::TransverseMercator> tm;
    std::optional<GeographicLib::LambertConformalConic> lcc;
    double e = 0.0;        // eccentricity (Mercator on the ellipsoid), 0 on the sphere
    double radius = WgsA;  // [m]
    double y0 = 0.0;       // [m] northing of the latitude of origin before the false northing
};

Projection::Projection() = default;

// Builds a projection or gives nullopt with the reason in `error`. Checks common to all kinds come
// first, those of one kind in its case.
std::optional<Projection> Projection::Make(const ProjectionParams& p, std::string& error) {
    if (!Finite(p)) {
        error = "projection parameters that are no numbers";
        return std::nullopt;
    }
    // A latitude of origin of exactly 90 passes here, as a Lambert cone may start at the pole;
    // Transverse Mercator refuses it below. The parallels have to stay short of the pole.
    if (std::fabs(p.latitudeOfOrigin) > 90.0 || std::fabs(p.standardParallel1) >= 90.0 ||
        std::fabs(p.standardParallel2) >= 90.0) {
        error = "a projection latitude beyond 90 degrees";
        return std::nullopt;
    }
    // The Mercator formulas divide by the scale on the way back. Latitude/longitude does not use
    // it.
    if (p.kind != ProjectionKind::LatLon && !(p.scale > 0.0)) {
        error = "a projection scale factor that is not positive";
        return std::nullopt;
    }
    Projection out;
    out.params_ = p;
    auto engine = std::make_shared<Engine>();
    // The GeographicLib constructors throw on parameters they cannot take; callers get that as
    // nullopt and a text like the other refusals.
    try {
        switch (p.kind) {
            case ProjectionKind::LatLon:
                break;
            case ProjectionKind::TransverseMercator: {
                if (std::fabs(p.latitudeOfOrigin) >= 90.0) {
                    error = "a Transverse Mercator origin at a pole";
                    return std::nullopt;
                }
                engine->tm.emplace(WgsA, WgsF, p.scale);
                double x0;
                // The library counts northings from its own origin. Projecting the latitude of
                // origin on the central meridian gives the amount to subtract, so that this
                // latitude gets y = falseNorthing there. The easting x0 is not needed.
                engine->tm->Forward(0.0, p.latitudeOfOrigin, 0.0, x0, engine->y0);
                break;
            }
            case ProjectionKind::LambertConic: {
                if (p.twoParallels) {
                    // Parallels such as 30 and -30 would make the cone a cylinder. Both at 0 are
                    // let through.
                    if (p.standardParallel1 + p.standardParallel2 == 0.0 &&
                        p.standardParallel1 != 0.0) {
                        error = "Lambert standard parallels symmetric about the equator";
                        return std::nullopt;
                    }
                    // Two parallels fix the cone by themselves, so the scale on them is 1 and
                    // p.scale is not used; with one parallel p.scale applies on it.
                    engine->lcc.emplace(WgsA, WgsF, p.standardParallel1, p.standardParallel2, 1.0);
                } else {
                    engine->lcc.emplace(WgsA, WgsF, p.standardParallel1, p.scale);
                }
                double x0;
                engine->lcc->Forward(0.0, p.latitudeOfOrigin, 0.0, x0, engine->y0);
                break;
            }
            case ProjectionKind::Mercator:
                // e = sqrt(f(2 - f)), about 0.0818 for this flattening. The Mercators leave y0 at
                // 0: their northings count from the equator and latitudeOfOrigin has no effect on
                // them.
                engine->e = std::sqrt(WgsF * (2.0 - WgsF));
                break;
            case ProjectionKind::WebMercator:
                engine->e = 0.0;
                break;
        }
    } catch (const std::exception& ex) {
        error = std::string("projection parameters refused: ") + ex.what();
        return std::nullopt;
    }
    if (!std::isfinite(engine->y0)) {
        error = "a projection origin with no place on it";
        return std::nullopt;
    }
    // Attached only after every check has passed, so a failed Make leaves no half-prepared
    // projection.
    out.engine_ = std::move(engine);
    return out;
}

// Fills in the fixed UTM parameters for a zone from 1 to 60; other zones give nullopt.
std::optional<Projection> Projection::Utm(int zone, bool south) {
    if (zone < 1 || zone > 60)
        return std::nullopt;
    ProjectionParams p;
    p.kind = ProjectionKind::TransverseMercator;
    // The middle of the 6 degree zone: zone 1 gives -177, zone 32 gives 9, zone 60 gives 177.
    p.centralMeridian = zone * 6.0 - 183.0;
    p.scale = 0.9996;
    p.falseEasting = 500000.0;
    // South of the equator the northings would be negative; the 10000000 m keep them positive.
    p.falseNorthing = south ? 10000000.0 : 0.0;
    p.utmZone = zone;
    p.utmSouth = south;
    std::string ignored;
    return Make(p, ignored);
}

// x and y count only when the result is true: a refused input leaves them untouched, while a
// result that is not finite has already been written to them.
bool Projection::forward(double lat, double lon, double& x, double& y) const {
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90.0)
        return false;
    const ProjectionParams& p = params_;
    switch (p.kind) {
        // Reads no engine, as a projection made by the default constructor has not been through
        // Make.
        case ProjectionKind::LatLon:
            x = lon;
            y = lat;
            return true;
        case ProjectionKind::TransverseMercator: {
            double tx, ty;
            engine_->tm->Forward(p.centralMeridian, lat, lon, tx, ty);
            x = tx + p.falseEasting;
            // On the central meridian at the latitude of origin ty equals y0, which leaves
            // falseNorthing.
            y = ty - engine_->y0 + p.falseNorthing;
            break;
        }
        case ProjectionKind::LambertConic: {
            double tx, ty;
            engine_->lcc->Forward(p.centralMeridian, lat, lon, tx, ty);
            x = tx + p.falseEasting;
            y = ty - engine_->y0 + p.falseNorthing;
            break;
        }
        case ProjectionKind::Mercator:
        case ProjectionKind::WebMercator: {
            // The northing grows without limit towards the poles, so they have no place on this
            // projection.
            if (std::fabs(lat) >= 90.0)
                return false;
            const double k = engine_->radius * p.scale;
            // The short way round: from a central meridian of 170 to longitude -170 the difference
            // is 20, not -340.
            const double dlon = WrapLon(lon - p.centralMeridian);
            // taupf turns the tangent of the geographic latitude into that of the conformal
            // latitude. With e = 0 it changes nothing, which leaves the plain spherical formula
            // for Web Mercator.
            const double taup = Math::taupf(std::tan(lat * Degree), engine_->e);
            x = k * dlon * Degree + p.falseEasting;
            y = k * std::asinh(taup) + p.falseNorthing;
            break;
        }
    }
    return std::isfinite(x) && std::isfinite(y);
}

bool Projection::reverse(double x, double y, double& lat, double& lon) const {
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    const ProjectionParams& p = params_;
    switch (p.kind) {
        case ProjectionKind::LatLon:
            lat = y;
            lon = x;
            return true;
        case ProjectionKind::TransverseMercator:
            // The offsets of forward undone: the false northing comes off and y0 goes back on
            // before the library is asked.
            engine_->tm->Reverse(p.centralMeridian, x - p.falseEasting,
                                 y - p.falseNorthing + engine_->y0, lat, lon);
            break;
        case ProjectionKind::LambertConic:
            engine_->lcc->Reverse(p.centralMeridian, x - p.falseEasting,
                                  y - p.falseNorthing + engine_->y0, lat, lon);
            break;
        case ProjectionKind::Mercator:
        case ProjectionKind::WebMercator: {
            const double k = engine_->radius * p.scale;
            // The steps of forward backwards: sinh undoes asinh, tauf undoes taupf, atan undoes
            // tan. The longitude is wrapped again, since central meridian plus offset can pass
            // 180.
            const double taup = std::sinh((y - p.falseNorthing) / k);
            lat = std::atan(Math::tauf(taup, engine_->e)) / Degree;
            lon = WrapLon(p.centralMeridian + (x - p.falseEasting) / k / Degree);
            break;
        }
    }
    return std::isfinite(lat) && std::isfinite(lon);
}

// The text for display; numbers are written with a decimal point whatever the user's locale.
std::string Projection::describe() const {
    const CLocaleScope cLocale;
    const ProjectionParams& p = params_;
    char text[256];
    switch (p.kind) {
        case ProjectionKind::LatLon:
            return "Latitude/Longitude";
        case ProjectionKind::TransverseMercator:
            // The zone is only a label here: the conversions use the meridian, scale and offsets,
            // so a change of utmZone alone alters this text and no coordinate.
            if (p.utmZone != 0) {
                std::snprintf(text, sizeof text, "UTM zone %d%c", p.utmZone,
                              p.utmSouth ? 'S' : 'N');
                return text;
            }
            std::snprintf(text, sizeof text,
                          "Transverse Mercator (lat0 %.9g, lon0 %.9g, k %.9g, FE %.3f, FN %.3f)",
                          p.latitudeOfOrigin, p.centralMeridian, p.scale, p.falseEasting,
                          p.falseNorthing);
            return text;
        case ProjectionKind::LambertConic:
            // The scale is shown only in the form with one parallel, the only one of the two in
            // which Make uses it.
            if (p.twoParallels) {
                std::snprintf(text, sizeof text,
                              "Lambert Conformal Conic (parallels %.9g and %.9g, lat0 %.9g, "
                              "lon0 %.9g, FE %.3f, FN %.3f)",
                              p.standardParallel1, p.standardParallel2, p.latitudeOfOrigin,
                              p.centralMeridian, p.falseEasting, p.falseNorthing);
            } else {
                std::snprintf(text, sizeof text,
                              "Lambert Conformal Conic (parallel %.9g, k %.9g, lon0 %.9g, "
                              "FE %.3f, FN %.3f)",
                              p.standardParallel1, p.scale, p.centralMeridian, p.falseEasting,
                              p.falseNorthing);
            }
            return text;
        case ProjectionKind::Mercator:
            std::snprintf(text, sizeof text, "Mercator (lon0 %.9g, k %.9g, FE %.3f, FN %.3f)",
                          p.centralMeridian, p.scale, p.falseEasting, p.falseNorthing);
            return text;
        case ProjectionKind::WebMercator:
            return "Web Mercator";
    }
    // Reached only by a kind outside the enumeration.
    return "?";
}

}  // namespace marvenna::map
