/*
 * Turns image pixels into geographic positions and back, either straight from a slot's edges or
 * through an affine transform and a projection. The factory functions fill a georeference once; an
 * affine one stores its transform together with the inverse, so the later const conversions only
 * evaluate formulas. The outline box follows the image's edges through these conversions, and the
 * view-space functions chain a georeference with a slot's edges. The fit reduces tie points to one
 * affine transform, builds the georeference through the same factory and measures its errors with
 * the finished object.
 */
#include "map/Georeference.h"

#include <algorithm>
#include <cmath>

#include <GeographicLib/Geodesic.hpp>

namespace marvenna::map {

namespace {

// Samples along each edge for the box of a curved image outline.
constexpr int BoxSamplesPerEdge = 32;
// Below this relative size a determinant counts as zero: the points lie on one line.
constexpr double DegenerateRatio = 1e-12;

// Solves the two plane equations by Cramer's rule. With a = {0, 2, 0} and b = {0, 0, -4}, det is
// -8 and the inverse scales are 0.5 and -0.25.
bool Invert(const AffineTransform& f, AffineTransform& inv) {
    const double det = f.a[1] * f.b[2] - f.a[2] * f.b[1];
    // Scaling either row scales det and size alike, so the test works equally for metres or tiny
    // fractions of a degree per pixel. An all-zero transform fails too, since 0 is not greater
    // than 0.
    const double size =
        (std::fabs(f.a[1]) + std::fabs(f.a[2])) * (std::fabs(f.b[1]) + std::fabs(f.b[2]));
    if (!std::isfinite(det) || !(std::fabs(det) > DegenerateRatio * size))
        return false;
    // x = (b2 (X - a0) - a2 (Y - b0)) / det, y = (-b1 (X - a0) + a1 (Y - b0)) / det
    inv.a[1] = f.b[2] / det;
    inv.a[2] = -f.a[2] / det;
    inv.b[1] = -f.b[1] / det;
    inv.b[2] = f.a[1] / det;
    // The offsets are chosen so that the plane point (a[0], b[0]) goes back to pixel (0, 0).
    inv.a[0] = -(inv.a[1] * f.a[0] + inv.a[2] * f.b[0]);
    inv.b[0] = -(inv.b[1] * f.a[0] + inv.b[2] * f.b[0]);
    return true;
}

bool AllFinite(const AffineTransform& f) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(f.a[i]) || !std::isfinite(f.b[i]))
            return false;
    }
    return true;
}

// A longitude brought within 180 degrees of `reference`.
double Near(double lon, double reference) {
    return reference + std::remainder(lon - reference, 360.0);
}

}  // namespace

// Takes the slot's scale as it is instead of deriving it from the edges, so later conversions use
// the slot's own figures. The projection and both transforms keep their defaults, which the linear
// conversions never read.
Georeference Georeference::Linear(const SlotGeometry& slot) {
    Georeference g;
    g.kind_ = GeoreferenceKind::Linear;
    g.linear_.width = slot.width;
    g.linear_.height = slot.height;
    g.linear_.top = slot.top;
    g.linear_.bottom = slot.bottom;
    g.linear_.left = slot.left;
    g.linear_.right = slot.right;
    g.linear_.degPerPixelX = slot.degPerPixelX;
    g.linear_.degPerPixelY = slot.degPerPixelY;
    g.width_ = slot.width;
    g.height_ = slot.height;
    return g;
}

std::optional<Georeference> Georeference::Affine(const AffineTransform& f,
                                                 const Projection& projection, int width,
                                                 int height, std::string& error) {
    Georeference g;
    // Checked before the inversion because Invert's determinant does not involve a[0] and b[0]; a
    // NaN offset would pass there.
    if (!AllFinite(f)) {
        error = "a transform that is no number";
        return std::nullopt;
    }
    if (!Invert(f, g.inverse_)) {
        error = "a transform that maps the image onto a line";
        return std::nullopt;
    }
    g.kind_ =
        projection.isLatLon() ? GeoreferenceKind::AffineLatLon : GeoreferenceKind::AffineProjected;
    g.projection_ = projection;
    g.forward_ = f;
    g.width_ = width;
    g.height_ = height;
    return g;
}

bool Georeference::toPixel(const GeoPoint& p, ImagePoint& pixel) const {
    if (kind_ == GeoreferenceKind::Linear) {
        // With left = -10 and 0.01 degrees a pixel, west longitude -10.5 gives x = 50. Nothing is
        // clipped to the image, so a position outside it gets a pixel outside 0..width; a zero
        // scale gives a non-finite result and false.
        pixel.x = (linear_.left - p.west) / linear_.degPerPixelX;
        pixel.y = (p.colat - linear_.top) / linear_.degPerPixelY;
        return std::isfinite(pixel.x) && std::isfinite(pixel.y);
    }
    // The two overloads call each other without looping: the linear kind is computed in this one,
    // the affine kinds in the one for signed degrees.
    return toPixel(LatLon{90.0 - p.colat, -p.west}, pixel);
}

bool Georeference::toGeo(const ImagePoint& pixel, GeoPoint& p) const {
    if (kind_ == GeoreferenceKind::Linear) {
        p.west = linear_.left - pixel.x * linear_.degPerPixelX;
        p.colat = linear_.top + pixel.y * linear_.degPerPixelY;
        return std::isfinite(p.west) && std::isfinite(p.colat);
    }
    LatLon ll;
    if (!toLatLon(pixel, ll))
        return false;
    p = {90.0 - ll.lat, -ll.lon};
    return true;
}

bool Georeference::toPixel(const LatLon& position, ImagePoint& pixel) const {
    if (kind_ == GeoreferenceKind::Linear)
        return toPixel(GeoPoint{90.0 - position.lat, -position.lon}, pixel);
    double x, y;
    if (!projection_.forward(position.lat, position.lon, x, y))
        return false;
    // An image running from longitude 179 to 183 has its centre at 181; a position at -178 becomes
    // 182 here and so falls inside, where -178 itself would land about 360 degrees to the left.
    if (kind_ == GeoreferenceKind::AffineLatLon) {
        // The longitude nearest the image's own (an image across the date line).
        x = Near(x, forward_.a[0] + forward_.a[1] * width_ * 0.5 + forward_.a[2] * height_ * 0.5);
    }
    const AffineTransform& i = inverse_;
    pixel.x = i.a[0] + i.a[1] * x + i.a[2] * y;
    pixel.y = i.b[0] + i.b[1] * x + i.b[2] * y;
    return std::isfinite(pixel.x) && std::isfinite(pixel.y);
}

bool Georeference::toLatLon(const ImagePoint& pixel, LatLon& position) const {
    if (kind_ == GeoreferenceKind::Linear) {
        GeoPoint p;
        if (!toGeo(pixel, p))
            return false;
        position = {90.0 - p.colat, -p.west};
        return true;
    }
    const AffineTransform& f = forward_;
    const double x = f.a[0] + f.a[1] * pixel.x + f.a[2] * pixel.y;
    const double y = f.b[0] + f.b[1] * pixel.x + f.b[2] * pixel.y;
    if (!projection_.reverse(x, y, position.lat, position.lon))
        return false;
    // The plane's longitude may run past 180, so 182 comes back as -178.
    if (kind_ == GeoreferenceKind::AffineLatLon)
        position.lon = std::remainder(position.lon, 360.0);
    // Also false for a NaN latitude. The position has already been written by then, so only the
    // return value tells whether it counts.
    return std::fabs(position.lat) <= 90.0;
}

std::array<LatLon, 4> Georeference::corners() const {
    const ImagePoint at[4] = {{0.0, 0.0},
                              {double(width_), 0.0},
                              {double(width_), double(height_)},
                              {0.0, double(height_)}};
    std::array<LatLon, 4> out{};
    // Each corner is wrapped on its own: for a latitude/longitude image from 179 to 183 the left
    // corners have longitude 179 and the right ones -177. box() keeps such longitudes continuous.
    for (int i = 0; i < 4; ++i) toLatLon(at[i], out[i]);
    return out;
}

LatLonBox Georeference::box() const {
    if (kind_ == GeoreferenceKind::Linear) {
        return {90.0 - linear_.top, 90.0 - linear_.bottom, -linear_.right, -linear_.left};
    }
    // These starting values, north below south, remain if no sample has a position.
    LatLonBox b{-90.0, 90.0, 0.0, 0.0};
    bool first = true;
    double reference = 0.0;
    // The first corner is repeated at the end so that edge e always runs from corner e to corner e
    // + 1.
    const ImagePoint corner[5] = {{0.0, 0.0},
                                  {double(width_), 0.0},
                                  {double(width_), double(height_)},
                                  {0.0, double(height_)},
                                  {0.0, 0.0}};
    for (int e = 0; e < 4; ++e) {
        for (int s = 0; s < BoxSamplesPerEdge; ++s) {
            // t stops at 31/32 because the end of an edge is the start of the next; the outline is
            // sampled at 128 points, each corner once.
            const double t = double(s) / BoxSamplesPerEdge;
            const ImagePoint p{corner[e].x + (corner[e + 1].x - corner[e].x) * t,
                               corner[e].y + (corner[e + 1].y - corner[e].y) * t};
            LatLon ll;
            if (!toLatLon(p, ll))
                continue;
            if (first) {
                reference = ll.lon;
                b = {ll.lat, ll.lat, ll.lon, ll.lon};
                first = false;
                continue;
            }
            // Measured against the first sample, so the box does not split at the date line: after
            // a first longitude of 179, -179 counts as 181. East may therefore exceed 180 and west
            // may fall below -180.
            const double lon = Near(ll.lon, reference);
            b.north = std::max(b.north, ll.lat);
            b.south = std::min(b.south, ll.lat);
            b.east = std::max(b.east, lon);
            b.west = std::min(b.west, lon);
        }
    }
    return b;
}

// Writes the edges and then lets UpdateScale derive the scale, so the slot's width and height must
// be set beforehand.
void Georeference::boxEdges(SlotGeometry& slot) const {
    if (kind_ == GeoreferenceKind::Linear) {
        slot.top = linear_.top;
        slot.bottom = linear_.bottom;
        slot.left = linear_.left;
        slot.right = linear_.right;
    } else {
        const LatLonBox b = box();
        slot.top = 90.0 - b.north;
        slot.bottom = 90.0 - b.south;
        slot.left = -b.west;
        slot.right = -b.east;
    }
    UpdateScale(slot);
}

std::string Georeference::kindName() const {
    switch (kind_) {
        case GeoreferenceKind::Linear:
            return "linear";
        case GeoreferenceKind::AffineLatLon:
            return "affine in latitude/longitude";
        case GeoreferenceKind::AffineProjected:
            return "affine in a projected plane";
    }
    return "?";
}

bool ToViewSpace(const Georeference* g, const SlotGeometry& slot, const GeoPoint& position,
                 GeoPoint& viewPoint) {
    if (g == nullptr) {
        viewPoint = position;
        return true;
    }
    ImagePoint pixel;
    if (!g->toPixel(position, pixel))
        return false;
    // The pixel is read back with the slot's linear scale, not the georeference's, so for a
    // rotated or projected chart the result is a drawing coordinate and not the true position.
    viewPoint.west = slot.left - pixel.x * slot.degPerPixelX;
    viewPoint.colat = slot.top + pixel.y * slot.degPerPixelY;
    return true;
}

// Reverses ToViewSpace only when given the same slot edges and scale, which must not be zero.
bool FromViewSpace(const Georeference* g, const SlotGeometry& slot, const GeoPoint& viewPoint,
                   GeoPoint& position) {
    if (g == nullptr) {
        position = viewPoint;
        return true;
    }
    const ImagePoint pixel{(slot.left - viewPoint.west) / slot.degPerPixelX,
                           (viewPoint.colat - slot.top) / slot.degPerPixelY};
    return g->toGeo(pixel, position);
}

double GeodesicDistance(const LatLon& a, const LatLon& b) {
    double s12;
    // Longitudes that differ by whole turns give the same distance, so wrapped and unwrapped ones
    // can be compared directly.
    GeographicLib::Geodesic::WGS84().Inverse(a.lat, a.lon, b.lat, b.lon, s12);
    return s12;
}

// Solves for each plane coordinate separately by least squares on centred values, then recovers
// the offsets. On refusal, error is set and the georeference stays empty.
AffineFit FitAffine(std::span<const TiePoint> points, const Projection& projection, int width,
                    int height) {
    AffineFit fit;
    const size_t n = points.size();
    if (n < 2) {
        fit.error = "a calibration needs at least two points";
        return fit;
    }
    // Every point in the plane, and its position for the residual.
    std::vector<double> px(n), py(n), gx(n), gy(n);
    std::vector<LatLon> given(n);
    for (size_t i = 0; i < n; ++i) {
        const TiePoint& t = points[i];
        px[i] = t.pixel.x;
        py[i] = t.pixel.y;
        // Grid points already have plane coordinates and need the reverse projection only for
        // their residual; the others are projected forward for the fit and keep their given
        // position.
        if (t.grid) {
            gx[i] = t.easting;
            gy[i] = t.northing;
            if (!projection.reverse(gx[i], gy[i], given[i].lat, given[i].lon)) {
                fit.error = "point " + std::to_string(i + 1) + " has no position";
                return fit;
            }
        } else {
            given[i] = t.position;
            if (!projection.forward(t.position.lat, t.position.lon, gx[i], gy[i])) {
                fit.error = "point " + std::to_string(i + 1) + " lies outside the projection";
                return fit;
            }
        }
        if (!std::isfinite(px[i]) || !std::isfinite(py[i])) {
            fit.error = "point " + std::to_string(i + 1) + " has no image position";
            return fit;
        }
        // Points at 179.9 and -179.9 become 179.9 and 180.1. Left as they are, they would average
        // to 0 and give a scale spanning almost the whole globe.
        if (projection.isLatLon() && i > 0)
            gx[i] = Near(gx[i], gx[0]);
    }
    // Lower case is the image, upper case the plane. Subtracting the means removes the constant
    // term, leaving a 2 x 2 system, and keeps large northings from swamping the products.
    double mx = 0, my = 0, mX = 0, mY = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += px[i];
        my += py[i];
        mX += gx[i];
        mY += gy[i];
    }
    const double count = static_cast<double>(n);
    mx /= count;
    my /= count;
    mX /= count;
    mY /= count;
    double sxx = 0, sxy = 0, syy = 0, sxX = 0, syX = 0, sxY = 0, syY = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = px[i] - mx, dy = py[i] - my;
        const double dX = gx[i] - mX, dY = gy[i] - mY;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
        sxX += dx * dX;
        syX += dy * dX;
        sxY += dx * dY;
        syY += dy * dY;
    }
    AffineTransform f;
    if (n == 2) {
        // No rotation: a scale on each axis.
        if (sxx == 0.0 || syy == 0.0) {
            fit.error = "the two points must differ in both image directions";
            return fit;
        }
        // Pixels x = 100 and 300 at eastings 5000 and 9000 give sxx = 20000 and sxX = 400000, so
        // the scale is 20 and the offset below is 7000 - 20 * 200 = 3000.
        f.a = {0.0, sxX / sxx, 0.0};
        f.b = {0.0, 0.0, syY / syy};
    } else {
        const double det = sxx * syy - sxy * sxy;
        // Compared with the squared spread, so the test does not depend on image size. The negated
        // form also refuses NaN, and coinciding points, where both sides are 0.
        if (!(det > DegenerateRatio * (sxx + syy) * (sxx + syy))) {
            fit.error = "the points lie on one line in the image";
            return fit;
        }
        f.a = {0.0, (sxX * syy - syX * sxy) / det, (syX * sxx - sxX * sxy) / det};
        f.b = {0.0, (sxY * syy - syY * sxy) / det, (syY * sxx - sxY * sxy) / det};
    }
    // Makes the fit pass through the mean point.
    f.a[0] = mX - f.a[1] * mx - f.a[2] * my;
    f.b[0] = mY - f.b[1] * mx - f.b[2] * my;
    std::string error;
    // Points well spread in the image can still share one line in the plane, for example equal
    // northings; b[1] and b[2] are then 0 and the inversion refuses them.
    std::optional<Georeference> g = Georeference::Affine(f, projection, width, height, error);
    if (!g) {
        fit.error = "the positions lie on one line";
        return fit;
    }
    fit.residuals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        LatLon at;
        // A point whose fitted position does not exist gets an infinite residual instead of
        // failing the fit. Two or three accepted points are met exactly apart from rounding, so
        // their residuals say nothing about accuracy.
        fit.residuals[i] =
            g->toLatLon(points[i].pixel, at) ? GeodesicDistance(at, given[i]) : HUGE_VAL;
    }
    fit.georeference = std::move(g);
    return fit;
}

}  // namespace marvenna::map
