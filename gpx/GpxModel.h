#pragma once
// The parts of a GPX 1.1 file the program reads and writes: waypoints, routes of route points
// and tracks of segments of track points, each point with its latitude and longitude,
// elevation, time, name, description and symbol. Values are kept as the texts of the file
// (validated), so that what is read can be written again unchanged; GpxText.h reads them.
// No Qt.

#include <cstddef>
#include <string>

namespace marvenna::gpx {

inline constexpr const char* GpxNamespace = "http://www.topografix.com/GPX/1/1";
// GPX 1.0 files have the same waypoints, routes and tracks; they are read too.
inline constexpr const char* Gpx10Namespace = "http://www.topografix.com/GPX/1/0";
// Our own extension elements, for what GPX cannot say about our files.
inline constexpr const char* OwnNamespace = "https://marvenna.org/xmlns/gpx/1";
inline constexpr const char* OwnPrefix = "mv";

// The longest text kept of a name, description or symbol [bytes]: longer texts are cut at a
// character boundary, so that a file of one enormous name costs no more than this.
inline constexpr size_t TextRoom = 4096;

// What a positions file holds beyond its position and altitude (element `mv:pos` in a point's
// extensions): which of its two forms it was written in, its OBS flag and course, and how many
// decimals of a minute its latitude and longitude had, so that it is written again as it was.
struct OwnPosition {
    bool present = false;
    bool captured = false;    // the form with the receiver's texts, else the typed one
    bool obsFlag = false;     // typed form only
    std::string obsCourse;    // [deg] typed form only, the text as written
    int latMinuteDigits = 4;  // decimals of the minutes
    int lonMinuteDigits = 4;
};

struct Point {
    std::string lat;              // [deg north] decimal text
    std::string lon;              // [deg east] decimal text
    std::string ele;              // [m] decimal text; empty when the point has none
    std::string geoidHeight;      // [m] decimal text, geoid above the ellipsoid; empty: none
    std::string time;             // xsd:dateTime text; empty when none
    std::string name, desc, sym;  // UTF-8
    OwnPosition own;
    void clear() {
        lat.clear();
        lon.clear();
        ele.clear();
        geoidHeight.clear();
        time.clear();
        name.clear();
        desc.clear();
        sym.clear();
        own = OwnPosition{};
    }
};

// A route file's header (element `mv:route` in a route's extensions), texts as written.
struct OwnRoute {
    bool present = false;
    bool toNext = false;
    std::string radius;  // the radius text as typed
    bool loop = false;
};

struct RouteInfo {
    std::string name, desc;
    OwnRoute own;
};

struct TrackInfo {
    std::string name, desc;
};

}  // namespace marvenna::gpx
