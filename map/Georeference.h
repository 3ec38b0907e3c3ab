#pragma once
// A map image's georeference: image pixel <-> latitude/longitude, both ways. Three kinds:
//   Linear           the map's own calibration file: four edges in colatitude C and west
//                    longitude W, W = left - x * degPerPixelX, C = top + y * degPerPixelY,
//                    the arithmetic of SlotGeometry bit for bit;
//   AffineLatLon     an affine map from the image pixel to (longitude, latitude) [deg];
//   AffineProjected  an affine map from the image pixel to (easting, northing) [m] of a
//                    projection (Projection.h), WGS 84.
// Image pixels are continuous: (0, 0) is the top-left corner of the top-left pixel, x right,
// y down, (width, height) the bottom-right corner (map/README.md). The least-squares fit of
// an affine georeference to three or more points is here too. No Qt; a const Georeference
// may be used from any thread.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "map/MapView.h"
#include "map/Projection.h"
#include "map/SlotGeometry.h"

namespace marvenna::map {

enum class GeoreferenceKind : uint8_t { Linear, AffineLatLon, AffineProjected };

// A point of the image [image px], not rounded.
struct ImagePoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const ImagePoint&, const ImagePoint&) = default;
};

// Signed latitude (north positive) and longitude (east positive) [deg].
struct LatLon {
    double lat = 0.0;
    double lon = 0.0;
    friend bool operator==(const LatLon&, const LatLon&) = default;
};

// The latitude/longitude box that holds the whole image [deg].
struct LatLonBox {
    double north = 0.0;
    double south = 0.0;
    double east = 0.0;
    double west = 0.0;
};

// plane = (a[0] + a[1] x + a[2] y, b[0] + b[1] x + b[2] y) for the image point (x, y).
struct AffineTransform {
    std::array<double, 3> a{};
    std::array<double, 3> b{};
};

class Georeference {
  public:
    // The calibration of `slot` (its edges, its degrees a pixel and its size) as it stands.
    static Georeference Linear(const SlotGeometry& slot);
    // An affine georeference of an image of width x height pixels; nullopt, with `error`
    // saying why, when the transform cannot be inverted or is no number.
    static std::optional<Georeference> Affine(const AffineTransform& pixelToPlane,
                                              const Projection& projection, int width, int height,
                                              std::string& error);

    GeoreferenceKind kind() const { return kind_; }
    const Projection& projection() const { return projection_; }
    const AffineTransform& transform() const { return forward_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The linear kind's edges and scale (the slot it was made from).
    const SlotGeometry& linear() const { return linear_; }

    // In the program's internal form (colatitude and west longitude [deg]). The linear kind
    // computes exactly x = (left - W) / degPerPixelX, y = (C - top) / degPerPixelY and
    // W = left - x * degPerPixelX, C = top + y * degPerPixelY. False where the projection
    // gives the position no place (beyond its domain, not finite).
    bool toPixel(const GeoPoint& position, ImagePoint& pixel) const;
    bool toGeo(const ImagePoint& pixel, GeoPoint& position) const;
    // The same in signed degrees.
    bool toPixel(const LatLon& position, ImagePoint& pixel) const;
    bool toLatLon(const ImagePoint& pixel, LatLon& position) const;

    // Top-left, top-right, bottom-right, bottom-left corners of the image.
    std::array<LatLon, 4> corners() const;
    // The box of the whole image: its edges, followed along at every 1/32 of their length
    // (a projected image's edges are curves in latitude and longitude). The linear kind's
    // box is its four edges exactly.
    LatLonBox box() const;
    // The box as C/W edges of a slot: top = 90 - north, bottom = 90 - south, left = -west,
    // right = -east, with degPerPixelX and degPerPixelY from them and the size.
    void boxEdges(SlotGeometry& slot) const;

    // "linear", "affine in latitude/longitude", "affine in a projected plane".
    std::string kindName() const;

  private:
    GeoreferenceKind kind_ = GeoreferenceKind::Linear;
    Projection projection_;
    AffineTransform forward_;  // image -> plane
    AffineTransform inverse_;  // plane -> image
    SlotGeometry linear_;
    int width_ = 0;
    int height_ = 0;
};

// The map screen draws a chart of another tool axis-aligned, its edges those of its box
// (boxEdges), so its area's C/W ("view space") is linear in the image's pixels. A position to
// that space: the image pixel the georeference gives it, read back through the slot's edges;
// and a point of that space back to the position of its image pixel. Without a georeference
// (nullptr) both are the identity, bit for bit. False where the position has no pixel.
bool ToViewSpace(const Georeference* georeference, const SlotGeometry& slot,
                 const GeoPoint& position, GeoPoint& viewPoint);
bool FromViewSpace(const Georeference* georeference, const SlotGeometry& slot,
                   const GeoPoint& viewPoint, GeoPoint& position);

// A point for the fit: where it is in the image, and where on the earth. `grid`: the
// position is given in the plane of the fit's projection [m] (a .map in grid coordinates),
// not in `position`.
struct TiePoint {
    ImagePoint pixel;
    LatLon position;
    bool grid = false;
    double easting = 0.0;  // [m] with `grid`
    double northing = 0.0;
};

struct AffineFit {
    std::optional<Georeference> georeference;  // none when refused
    std::vector<double> residuals;             // [m] per point, in their order
    std::string error;                         // why it was refused
};

// The least-squares affine fit of image -> plane of `projection` over `points`: three or
// more points, not all on one line in the image nor in the plane. Two points give the
// transform without rotation (a scale on each axis), as far as they differ in x and in y.
// The residual of a point is the distance on the WGS 84 ellipsoid [m] between its position
// and the position its pixel gets from the fit.
AffineFit FitAffine(std::span<const TiePoint> points, const Projection& projection, int width,
                    int height);

// The distance on the WGS 84 ellipsoid between two positions [m].
double GeodesicDistance(const LatLon& a, const LatLon& b);

}  // namespace marvenna::map
