#pragma once
// The pixels of a surface that have one colour, as a sorted list that prints like data.

#include "platform/drawing/Surface.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace marvenna::platform {

inline void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << "," << p.y << ")"; }

inline bool PointLess(const Point& a, const Point& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

inline std::vector<Point> PixelsOf(const Surface& surface, ColourRef colour) {
    std::vector<Point> found;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            if (surface.pixel(x, y) == colour) found.push_back({x, y});
        }
    }
    return found;
}

// Every point of the rectangle [x0, x1] x [y0, y1], both ends included.
inline std::vector<Point> Block(int x0, int y0, int x1, int y1) {
    std::vector<Point> points;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) points.push_back({x, y});
    }
    return points;
}

inline std::vector<Point> Sorted(std::vector<Point> points) {
    std::sort(points.begin(), points.end(), PointLess);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

}  // namespace marvenna::platform
