#pragma once
// Writing GPX 1.1 in UTF-8, valid against the GPX 1.1 schema, as a stream: each call appends
// its elements to the sink at once. Texts are escaped; bytes that are no UTF-8, and the
// control characters XML 1.0 cannot carry, are replaced by U+FFFD. No Qt.
//
// The calls must come in the schema's order: waypoints, then routes, then tracks; within a
// route its points, within a track segments of points. The writer checks nothing of that.

#include <functional>
#include <string>
#include <string_view>

#include "gpx/GpxModel.h"

namespace marvenna::gpx {

// Where the text goes: returns 0, or an errno that ends the writing (every later call does
// nothing and end() returns it).
using GpxSink = std::function<int(std::string_view bytes)>;

class GpxWriter {
  public:
    explicit GpxWriter(GpxSink sink);

    // The declaration and the opening gpx element (with our namespace declared).
    void begin();
    // Point values: lat and lon must be decimals (GPX's ranges are the caller's to keep);
    // empty ele, time, geoidHeight, name, desc, sym and own.present false leave them out.
    void waypoint(const Point& point);
    void beginRoute(const RouteInfo& info);
    void routePoint(const Point& point);
    void endRoute();
    void beginTrack(const TrackInfo& info);
    void beginSegment();
    void trackPoint(const Point& point);
    void endSegment();
    void endTrack();
    // Closes the gpx element; 0 or the errno of the first failed write.
    int end();

  private:
    void put(std::string_view bytes);
    void point(const char* element, const char* indent, const Point& p);
    void element(const char* indent, const char* name, std::string_view text);
    GpxSink sink_;
    std::string buffer_;
    int error_ = 0;
};

// `text` escaped for XML character data or an attribute value in quotes, made valid UTF-8.
void AppendEscaped(std::string& out, std::string_view text);

}  // namespace marvenna::gpx
