/*
 * Collects pixel and position pairs for an image and turns them into an affine georeference, then
 * into the text of a .map file. Points are stored as north latitude and east longitude. The chosen
 * projection is worked out afresh from the current points at each fit, so adding or dropping a
 * point can move the UTM zone or the Lambert parallels. Saving runs the fit again instead of
 * keeping a result, and the image size given at the reset goes into that fit.
 */
#include "map/PointCalibration.h"

#include <algorithm>
#include <cmath>

#include "platform/io/ReplaceFile.h"

namespace marvenna::map {

namespace {

// The least distance of the Lambert parallels [deg], so that a small sheet gets a cone.
constexpr double LambertParallelSpan = 0.5;
// UTM's latitudes.
constexpr double UtmNorth = 84.0;
constexpr double UtmSouth = -80.0;

}  // namespace

// The projection choice stays as it was; only the points and the image size start over.
void PointCalibration::reset(int width, int height) {
    points_.clear();
    width_ = width;
    height_ = height;
}

bool PointCalibration::add(const ImagePoint& pixel, const GeoPoint& position) {
    if (points_.size() >= MaxCalibrationPoints || !std::isfinite(pixel.x) ||
        !std::isfinite(pixel.y) || !std::isfinite(position.colat) ||
        !std::isfinite(position.west) || position.colat < 0.0 || position.colat > 180.0) {
        return false;
    }
    TiePoint t;
    t.pixel = pixel;
    // From colatitude and west longitude to north latitude and east longitude: colat 40, west -10
    // becomes 50, 10. The longitude is not brought into a range here; projection() wraps it.
    t.position = {90.0 - position.colat, -position.west};
    points_.push_back(t);
    return true;
}

bool PointCalibration::drop(size_t index) {
    if (index >= points_.size())
        return false;
    // Later points move down by one, so indexes a caller holds beyond this one no longer fit.
    points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::optional<Projection> PointCalibration::projection(std::string& error) const {
    if (points_.empty()) {
        error = "no points";
        return std::nullopt;
    }
    double lat = 0, minLat = 90, maxLat = -90;
    // Longitudes about the first point's, so that points across 180 average right.
    const double reference = points_.front().position.lon;
    double lon = 0;
    for (const TiePoint& t : points_) {
        lat += t.position.lat;
        minLat = std::min(minLat, t.position.lat);
        maxLat = std::max(maxLat, t.position.lat);
        // Points at 179 and -179 add up as 179 and 181, whose mean is 180; a plain mean would give
        // 0, the wrong side of the globe.
        lon += reference + std::remainder(t.position.lon - reference, 360.0);
    }
    const double n = static_cast<double>(points_.size());
    lat /= n;
    lon = std::remainder(lon / n, 360.0);
    switch (projection_) {
        case FitProjection::LatLon:
            return Projection();
        case FitProjection::Utm: {
            if (lat > UtmNorth || lat < UtmSouth) {
                error = "no UTM zone this close to the pole";
                return std::nullopt;
            }
            // Longitude 10 gives floor(190 / 6) + 1 = 32. A mean of exactly 180 would give 61,
            // which the clamp takes back to 60.
            const int zone =
                std::clamp(static_cast<int>(std::floor((lon + 180.0) / 6.0)) + 1, 1, 60);
            return Projection::Utm(zone, lat < 0);
        }
        case FitProjection::Lambert: {
            ProjectionParams p;
            p.kind = ProjectionKind::LambertConic;
            p.twoParallels = true;
            double span = maxLat - minLat;
            // Latitudes from 40 to 46 give parallels at 41 and 45. Points less than 0.75 degrees
            // apart in latitude would put them closer than 0.5, so they are then set 0.25 either
            // side of the mean.
            double low = minLat + span / 6, high = maxLat - span / 6;
            if (high - low < LambertParallelSpan) {
                low = lat - LambertParallelSpan / 2;
                high = lat + LambertParallelSpan / 2;
            }
            // Projection::Make refuses parallels at 90 degrees or beyond.
            p.standardParallel1 = std::clamp(low, -89.0, 89.0);
            p.standardParallel2 = std::clamp(high, -89.0, 89.0);
            p.latitudeOfOrigin = lat;
            p.centralMeridian = lon;
            return Projection::Make(p, error);
        }
    }
    return Projection();
}

AffineFit PointCalibration::fit() const {
    AffineFit out;
    if (points_.size() < 3) {
        out.error = "three or more points are needed";
        return out;
    }
    // The reason for a missing projection goes straight into the result's error.
    const std::optional<Projection> p = projection(out.error);
    if (!p)
        return out;
    return FitAffine(points_, *p, width_, height_);
}

std::string PointCalibration::MapFileName(const std::string& imagePath) {
    const size_t slash = imagePath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot before the file name belongs to a directory: "maps.v2/sheet" becomes
    // "maps.v2/sheet.map", not "maps.map".
    const size_t dot = imagePath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return imagePath + ".map";
    return imagePath.substr(0, dot) + ".map";
}

int PointCalibration::save(const std::string& imagePath, std::string& error) const {
    const AffineFit f = fit();
    if (!f.georeference) {
        error = f.error;
        return -1;
    }
    const size_t slash = imagePath.rfind('/');
    const std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    const std::string text =
        OziMapText(name, name, f.georeference->projection(), points_, *f.georeference);
    // Checked before the write, so a former .map stays as it was.
    if (text.empty()) {
        error = "a point the .map cannot hold";
        return -1;
    }
    return ReplaceFileAtomically(MapFileName(imagePath), text);
}

}  // namespace marvenna::map
