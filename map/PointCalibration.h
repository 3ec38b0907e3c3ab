#pragma once
// The calibration of a map image by three or more points, beside the described two-point
// calibration: points (an image pixel and a position each) are added and dropped, a
// projection for the fit is chosen (latitude/longitude, the UTM zone of the points, a
// Lambert conic through them), the affine georeference is fitted by least squares with the
// residual of each point, and the result is saved as an OziExplorer .map beside the image
// (the calibration file of the program holds only two edges, it cannot carry a turned or
// projected fit). The model of the flow; no Qt. User-interface thread.

#include <optional>
#include <string>
#include <vector>

#include "map/ChartReaders.h"
#include "map/Georeference.h"

namespace marvenna::map {

// The points a .map holds.
inline constexpr size_t MaxCalibrationPoints = 30;

enum class FitProjection : uint8_t {
    LatLon,   // affine in latitude and longitude
    Utm,      // the UTM zone of the points' mean longitude, north or south by their mean
    Lambert,  // two standard parallels at 1/6 and 5/6 of the points' latitudes (at least
              // 0.5 degrees apart), origin at their mean, central meridian at their mean
};

class PointCalibration {
  public:
    // Starts over for an image of width x height pixels.
    void reset(int width, int height);
    // Adds a point (position in the internal C/W form); false when MaxCalibrationPoints are
    // there already or a value is not finite.
    bool add(const ImagePoint& pixel, const GeoPoint& position);
    // Drops point `index` (0-based); false when there is none.
    bool drop(size_t index);
    const std::vector<TiePoint>& points() const { return points_; }

    void setProjection(FitProjection p) { projection_ = p; }
    FitProjection projectionChoice() const { return projection_; }
    // The projection of the choice for the current points; nullopt with `error` when there
    // are none, or the points lie where it has no zone (UTM beyond 84 N / 80 S).
    std::optional<Projection> projection(std::string& error) const;

    // The fit over the points: three or more, not on one line; `error` says why not
    // ("three or more points are needed", the fit's own reasons).
    AffineFit fit() const;

    // Writes the fit as IMAGE.map beside the image at `imagePath` (its extension replaced;
    // the .map names the image by its file name), replacing a former one atomically. 0, or
    // the errno of a failed write (the former file untouched); -1 with `error` when there is
    // no fit.
    int save(const std::string& imagePath, std::string& error) const;
    // The .map's path for `imagePath`.
    static std::string MapFileName(const std::string& imagePath);

  private:
    std::vector<TiePoint> points_;
    FitProjection projection_ = FitProjection::Utm;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace marvenna::map
