#pragma once
// The map projections a chart may be drawn in, over the WGS 84 ellipsoid: none (latitude and
// longitude themselves), Transverse Mercator (UTM among it), Lambert Conformal Conic with one
// or two standard parallels, Mercator on the ellipsoid and Web Mercator (the sphere of the
// ellipsoid's major radius). Forward: latitude/longitude [deg] to easting/northing [m] with
// the false origin applied; reverse: back. GeographicLib does the projections; no Qt.
//
// A Projection is a value: copying it is cheap (the projection's coefficients are shared) and
// any thread may use a const one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace marvenna::map {

enum class ProjectionKind : uint8_t {
    LatLon,              // plane coordinates are longitude (x) and latitude (y) [deg]
    TransverseMercator,  // UTM is the zone's central meridian, 0.9996, 500 km, 0 or 10 000 km
    LambertConic,        // one standard parallel (scale at it) or two (scale 1 on both)
    Mercator,            // on the ellipsoid
    WebMercator,         // on the sphere of radius 6 378 137 m
};

struct ProjectionParams {
    ProjectionKind kind = ProjectionKind::LatLon;
    double latitudeOfOrigin = 0.0;   // [deg] where the false northing is counted from
    double centralMeridian = 0.0;    // [deg]
    double scale = 1.0;              // at the central meridian (TM), at the parallel (LCC 1SP)
    double falseEasting = 0.0;       // [m]
    double falseNorthing = 0.0;      // [m]
    double standardParallel1 = 0.0;  // [deg] LCC
    double standardParallel2 = 0.0;  // [deg] LCC with twoParallels
    bool twoParallels = false;
    int utmZone = 0;  // 1..60 when these are a UTM zone's (for the description only)
    bool utmSouth = false;
};

class Projection {
  public:
    // Latitude and longitude themselves.
    Projection();
    // The projection of `params`; nullopt, with `error` saying why, for parameters no
    // projection can have (not finite, a scale <= 0, parallels at a pole or on both sides
    // of the equator symmetrically, a latitude beyond +-90).
    static std::optional<Projection> Make(const ProjectionParams& params, std::string& error);
    // UTM zone 1..60, north or south; nullopt for another zone.
    static std::optional<Projection> Utm(int zone, bool south);

    const ProjectionParams& params() const { return params_; }
    ProjectionKind kind() const { return params_.kind; }
    bool isLatLon() const { return params_.kind == ProjectionKind::LatLon; }

    // [deg] -> [m] (LatLon: x = lon, y = lat). False where the point has no image (a pole
    // on Mercator, not finite).
    bool forward(double lat, double lon, double& x, double& y) const;
    // [m] -> [deg], longitude in [-180, 180). False when not finite.
    bool reverse(double x, double y, double& lat, double& lon) const;

    // One line for people: "UTM zone 32N", "Transverse Mercator (lat0 0, lon0 9, k 0.9996,
    // FE 500000, FN 0)", "Lambert Conformal Conic (...)", "Latitude/Longitude".
    std::string describe() const;

    struct Engine;

  private:
    ProjectionParams params_;
    std::shared_ptr<const Engine> engine_;
};

}  // namespace marvenna::map
