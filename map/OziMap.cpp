// The OziExplorer map data file: a header of fixed lines (title, image, map code, datum,
// reserved, magnetic variation, "Map Projection"), up to 30 "PointNN" lines, "Projection
// Setup", then keyword lines (MMPXY/MMPLL corners, IWH image size).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/AsciiText.h"
#include "core/CLocaleScope.h"
#include "map/ChartReaders.h"

namespace marvenna::map {

namespace {

// Compared as a prefix, so the version number after it is not checked.
constexpr std::string_view Signature = "OziExplorer Map Data File";
// Points a .map may hold.
constexpr int MaxPoints = 30;

// The carriage return is dropped at the end, which lets files with CRLF line ends pass through
// Lines, where only the line feed splits.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The views point into bytes, which has to outlive them. Blank lines are kept, because the header
// is addressed by line number; a final line feed adds no empty line.
std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        out.push_back(Trim(bytes.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

// Empty fields are kept so that an index is a fixed place in the line: "a,,c" gives three fields.
// There is at least one field even for an empty line, so callers may read [0] unchecked.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        out.push_back(Trim(line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Compares letters and digits alone, so "WGS 84", "wgs-84" and "WGS 1984" are all accepted.
bool IsWgs84(std::string_view datum) {
    std::string squeezed;
    for (char c : AsciiLower(datum)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            squeezed += c;
    }
    return squeezed == "wgs84" || squeezed == "wgs1984";
}

// The projection of the "Map Projection" line and the "Projection Setup" fields
// (lat0, lon0, k, FE, FN, parallel 1, parallel 2).
std::optional<Projection> ProjectionOf(std::string_view name,
                                       const std::vector<std::string_view>& setup, int utmZone,
                                       bool utmSouth, std::string& error) {
    // Index 0 is the keyword itself, so the parameters start at 1. A missing or empty field takes
    // the fallback, but unreadable text becomes NaN, so that damage does not pass for an omitted
    // value.
    auto field = [&](size_t i, double fallback) {
        if (i >= setup.size() || setup[i].empty())
            return fallback;
        return ReadNumber(setup[i]).value_or(NAN);
    };
    const std::string lower = AsciiLower(name);
    ProjectionParams p;
    if (lower == "latitude/longitude")
        return Projection();
    // Searched for inside the name, because it is usually written with "(UTM)" in front. The zone
    // comes from the points, not from the setup fields; 0 means none was found.
    if (lower.find("universal transverse mercator") != std::string::npos) {
        if (utmZone == 0) {
            error = "a UTM map without a zone";
            return std::nullopt;
        }
        std::optional<Projection> utm = Projection::Utm(utmZone, utmSouth);
        if (!utm)
            error = "UTM zone " + std::to_string(utmZone) + " does not exist";
        return utm;
    }
    if (lower.find("web mercator") != std::string::npos ||
        lower.find("google") != std::string::npos) {
        p.kind = ProjectionKind::WebMercator;
    } else if (lower == "transverse mercator") {
        p.kind = ProjectionKind::TransverseMercator;
        p.latitudeOfOrigin = field(1, 0.0);
        p.centralMeridian = field(2, 0.0);
        p.scale = field(3, 1.0);
        p.falseEasting = field(4, 0.0);
        p.falseNorthing = field(5, 0.0);
    } else if (lower == "lambert conformal conic") {
        p.kind = ProjectionKind::LambertConic;
        p.latitudeOfOrigin = field(1, 0.0);
        p.centralMeridian = field(2, 0.0);
        p.scale = field(3, 1.0);
        p.falseEasting = field(4, 0.0);
        p.falseNorthing = field(5, 0.0);
        // An omitted first parallel falls back to the latitude of origin, and an omitted second
        // one to the first.
        p.standardParallel1 = field(6, p.latitudeOfOrigin);
        p.standardParallel2 = field(7, p.standardParallel1);
        // Equal parallels mean the form with one parallel, whose latitude of origin is that
        // parallel: 46.5 with an empty second field gives one parallel and origin 46.5, whatever
        // field 1 says.
        p.twoParallels = p.standardParallel1 != p.standardParallel2;
        if (!p.twoParallels)
            p.latitudeOfOrigin = p.standardParallel1;
    } else if (lower == "mercator") {
        p.kind = ProjectionKind::Mercator;
        p.centralMeridian = field(2, 0.0);
        p.scale = field(3, 1.0);
        p.falseEasting = field(4, 0.0);
        p.falseNorthing = field(5, 0.0);
    } else {
        error = "projection \"" + std::string(name) + "\" is not one this program knows";
        return std::nullopt;
    }
    return Projection::Make(p, error);
}

// Degrees and minutes with the hemisphere letter; nullopt when damaged.
std::optional<double> Angle(std::string_view deg, std::string_view min, std::string_view hemi,
                            char negative, char positive, double limit) {
    // "48", "20.4", "N" gives 48 + 20.4 / 60 = 48.34, and "S" gives -48.34. The sign comes from
    // the letter alone, so negative degrees count as damage; empty minutes count as 0.
    const std::optional<double> d = ReadNumber(deg);
    const std::optional<double> m = min.empty() ? std::optional<double>(0.0) : ReadNumber(min);
    if (!d || !m || *d < 0 || *m < 0 || *m >= 60.0)
        return std::nullopt;
    double v = *d + *m / 60.0;
    if (hemi.size() != 1 || (hemi[0] != negative && hemi[0] != positive))
        return std::nullopt;
    if (hemi[0] == negative)
        v = -v;
    // Tested on the sum, so 90 degrees and half a minute is refused as a latitude.
    if (std::fabs(v) > limit)
        return std::nullopt;
    return v;
}

std::string PointName(int n) {
    return "point " + std::to_string(n);
}

}  // namespace

// Works in two passes. The first gathers the lines as text, because a point can be judged only
// once the projection is known, and a UTM projection takes its zone from the points. The second
// turns the gathered points into tie points. On failure the result is nullopt and error says why.
std::optional<OziMap> ParseOziMap(std::string_view bytes, std::string& error) {
    const std::vector<std::string_view> lines = Lines(bytes);
    if (lines.empty() || !StartsWith(lines[0], Signature)) {
        error = "not an OziExplorer map file";
        return std::nullopt;
    }
    if (lines.size() < 9) {
        error = "the file ends inside its header";
        return std::nullopt;
    }
    OziMap map;
    // The image line names a file of another machine ("C:\Maps\scan.jpg"): its name only.
    std::string_view image = lines[2];
    const size_t sep = image.find_last_of("/\\");
    if (sep != std::string_view::npos)
        image.remove_prefix(sep + 1);
    map.imageName = std::string(image);
    const std::string_view datum = Fields(lines[4])[0];
    if (!IsWgs84(datum)) {
        error = "datum " + std::string(datum) + " is not WGS 84";
        return std::nullopt;
    }
    std::string_view projectionName;
    std::vector<std::string_view> setup;
    struct RawPoint {
        int number;
        std::vector<std::string_view> f;
    };
    // Points stay as text until the projection is settled. The fields are views into bytes.
    std::vector<RawPoint> raw;
    std::vector<ImagePoint> cornerPixels(4);
    std::vector<LatLon> cornerPositions(4);
    // These flags tell a corner that was read from one still at its initial value; MMPXY and MMPLL
    // lines may come in either order.
    std::vector<bool> cornerPixel(4, false), cornerPosition(4, false);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (StartsWith(line, "Map Projection,")) {
            const std::vector<std::string_view> f = Fields(line);
            projectionName = f.size() > 1 ? f[1] : std::string_view();
        } else if (StartsWith(line, "Projection Setup,")) {
            setup = Fields(line);
        } else if (StartsWith(line, "Point") && line.size() > 7 && line[5] >= '0' &&
                   line[5] <= '9') {
            const std::vector<std::string_view> f = Fields(line);
            int number = 0;
            // "Point01" leaves "01", read as 1. A number that is unreadable or outside 1..30 drops
            // the line without failing the file.
            const std::string_view digits = f[0].substr(5);
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (r.ec != std::errc() || number < 1 || number > MaxPoints)
                continue;
            // A point without image position is an unused slot.
            if (f.size() < 4 || f[2].empty() || f[3].empty())
                continue;
            // The number serves error messages only; points keep the order of the file.
            raw.push_back({number, f});
        } else if (StartsWith(line, "MMPXY,") || StartsWith(line, "MMPLL,")) {
            const std::vector<std::string_view> f = Fields(line);
            int n = 0;
            if (f.size() < 4 ||
                std::from_chars(f[1].data(), f[1].data() + f[1].size(), n).ec != std::errc() ||
                n < 1 || n > 4) {
                continue;
            }
            const std::optional<double> a = ReadNumber(f[2]), b = ReadNumber(f[3]);
            if (!a || !b)
                continue;
            // The fourth character tells the two apart: X in MMPXY, L in MMPLL.
            if (line[3] == 'X') {
                cornerPixels[n - 1] = {*a, *b};
                cornerPixel[n - 1] = true;
            } else {
                cornerPositions[n - 1] = {*b, *a};  // longitude first
                // A latitude beyond 90 leaves the corner marked as missing.
                cornerPosition[n - 1] = std::fabs(*b) <= 90.0;
            }
        } else if (StartsWith(line, "IWH,")) {
            const std::vector<std::string_view> f = Fields(line);
            const std::optional<double> w = f.size() > 2 ? ReadNumber(f[2]) : std::nullopt;
            const std::optional<double> h = f.size() > 3 ? ReadNumber(f[3]) : std::nullopt;
            // The upper limit of 1048576 pixels a side keeps the casts in range. If either size
            // fails, both are left as they were.
            if (w && h && *w >= 1 && *h >= 1 && *w <= (1 << 20) && *h <= (1 << 20)) {
                map.width = static_cast<int>(*w);
                map.height = static_cast<int>(*h);
            }
        }
    }
    if (projectionName.empty()) {
        error = "no \"Map Projection\" line";
        return std::nullopt;
    }
    // The zone and hemisphere of a UTM map: the first grid point's, else the first point's.
    int zone = 0;
    bool south = false;
    for (const RawPoint& p : raw) {
        // Field 13 is the grid zone, 14 the easting, 15 the northing and 16 the hemisphere, the
        // places OziMapText writes them to.
        if (p.f.size() > 16 && !p.f[13].empty()) {
            const std::optional<double> z = ReadNumber(p.f[13]);
            // Must be a whole number in range before the cast; otherwise the next point is tried.
            if (z && *z >= 1 && *z <= 60 && *z == std::floor(*z)) {
                zone = static_cast<int>(*z);
                south = p.f[16] == "S";
                break;
            }
        }
    }
    // No grid zone was found, so it is worked out from the first point whose degrees can be read.
    if (zone == 0) {
        for (const RawPoint& p : raw) {
            if (p.f.size() > 11 && !p.f[6].empty()) {
                const std::optional<double> lat = Angle(p.f[6], p.f[7], p.f[8], 'S', 'N', 90);
                const std::optional<double> lon = Angle(p.f[9], p.f[10], p.f[11], 'W', 'E', 180);
                if (lat && lon) {
                    // Zones are 6 degrees wide from 180 west: longitude 11.5 gives 191.5 / 6 =
                    // 31.9, so zone 32. Longitude 180 would give 61 and is held at 60.
                    zone =
                        std::clamp(static_cast<int>(std::floor((*lon + 180.0) / 6.0)) + 1, 1, 60);
                    south = *lat < 0;
                    break;
                }
            }
        }
    }
    // Zone and hemisphere count only for a UTM name; other projections ignore them.
    std::optional<Projection> projection = ProjectionOf(projectionName, setup, zone, south, error);
    if (!projection)
        return std::nullopt;
    map.projection = *projection;
    for (const RawPoint& p : raw) {
        TiePoint t;
        // Unlike an unused slot, a point with unreadable pixels fails the whole file, since a
        // calibration without it would be silently different.
        const std::optional<double> x = ReadNumber(p.f[2]), y = ReadNumber(p.f[3]);
        if (!x || !y) {
            error = PointName(p.number) + " has a damaged image position";
            return std::nullopt;
        }
        t.pixel = {*x, *y};
        // Degrees win when a point has both; its grid fields are then not compared with them.
        if (p.f.size() > 11 && !p.f[6].empty()) {
            const std::optional<double> lat = Angle(p.f[6], p.f[7], p.f[8], 'S', 'N', 90);
            const std::optional<double> lon = Angle(p.f[9], p.f[10], p.f[11], 'W', 'E', 180);
            if (!lat || !lon) {
                error = PointName(p.number) + " has a damaged position";
                return std::nullopt;
            }
            t.position = {*lat, *lon};
        } else if (p.f.size() > 15 && !p.f[14].empty()) {
            const std::optional<double> e = ReadNumber(p.f[14]), n = ReadNumber(p.f[15]);
            // Eastings and northings mean nothing on a latitude/longitude map.
            if (!e || !n || map.projection.isLatLon()) {
                error = PointName(p.number) + " has damaged grid coordinates";
                return std::nullopt;
            }
            // Eastings count from the zone's own central meridian, so a point of another zone
            // would land far away if read in this one. Points without a zone are taken to be in
            // the map's.
            if (p.f.size() > 16 && map.projection.params().utmZone != 0 && !p.f[13].empty()) {
                const std::optional<double> z = ReadNumber(p.f[13]);
                // A zone is a whole number of 1..60: anything else is another zone (and no
                // number to turn into an int).
                if (!z || *z != map.projection.params().utmZone ||
                    (p.f[16] == "S") != map.projection.params().utmSouth) {
                    error = PointName(p.number) + " lies in another UTM zone";
                    return std::nullopt;
                }
            }
            // The position is left unset: a grid point is carried as easting and northing, and
            // OziMapText converts it back when it needs degrees.
            t.grid = true;
            t.easting = *e;
            t.northing = *n;
        } else {
            error = PointName(p.number) + " has no position";
            return std::nullopt;
        }
        map.points.push_back(t);
    }
    if (map.points.size() < 2) {
        // No points of its own: the corners the tool wrote, where all four are whole.
        map.points.clear();
        // Each corner with both its pixel and its position becomes a tie point, and two of them
        // are enough to go on. A single point of the file's own was dropped above and is not mixed
        // with them.
        for (int i = 0; i < 4; ++i) {
            if (cornerPixel[i] && cornerPosition[i]) {
                TiePoint t;
                t.pixel = cornerPixels[i];
                t.position = cornerPositions[i];
                map.points.push_back(t);
            }
        }
        if (map.points.size() < 2) {
            error = "fewer than two calibration points";
            return std::nullopt;
        }
    }
    return map;
}

// Fits an affine georeference through the tie points in the map's projection. The size is the
// caller's, not the one of the IWH line kept in the map.
std::optional<Georeference> GeoreferenceOf(const OziMap& map, int width, int height,
                                           std::string& error) {
    const AffineFit fit = FitAffine(map.points, map.projection, width, height);
    if (!fit.georeference) {
        error = fit.error;
        return std::nullopt;
    }
    return fit.georeference;
}

namespace {

// The names have to be ones ProjectionOf recognises after lowering their case, or a written map
// could not be read back.
std::string ProjectionName(const Projection& p) {
    switch (p.kind()) {
        case ProjectionKind::LatLon:
            return "Latitude/Longitude";
        case ProjectionKind::TransverseMercator:
            return p.params().utmZone != 0 ? "(UTM) Universal Transverse Mercator"
                                           : "Transverse Mercator";
        case ProjectionKind::LambertConic:
            return "Lambert Conformal Conic";
        case ProjectionKind::Mercator:
            return "Mercator";
        case ProjectionKind::WebMercator:
            return "(WebMerc) Web Mercator";
    }
    return "Latitude/Longitude";
}

// Degrees and minutes of an angle: "  48, 20.400000,N".
std::string DegreesMinutes(double v, char positive, char negative) {
    // The sign goes into the letter: -48.34 with 'N' and 'S' becomes "  48, 20.400000,S", the form
    // Angle reads.
    const double a = std::fabs(v);
    double d = std::floor(a);
    double m = (a - d) * 60.0;
    // The limit is half of the last printed digit. Minutes of 59.9999996 would print as 60.000000,
    // which Angle refuses, so they are carried into the next degree.
    if (m >= 59.9999995) {  // would print as 60
        d += 1;
        m = 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%4d,%10.6f,%c", static_cast<int>(d), m,
                  v < 0 ? negative : positive);
    return text;
}

std::string Pixel(double v) {
    char text[32];
    // Whole values are printed as integers, 100 as "  100", and others with three decimals, 100.5
    // as "100.500". The bound keeps the cast to int in range.
    if (v == std::floor(v) && std::fabs(v) < 1e9)
        std::snprintf(text, sizeof text, "%5d", static_cast<int>(v));
    else
        std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

}  // namespace

// Writes the layout ParseOziMap reads, with the projection on the ninth line. An empty string
// stands for failure: too many points, a value that is not finite, or a conversion that did not
// work.
std::string OziMapText(std::string_view title, std::string_view imageName,
                       const Projection& projection, const std::vector<TiePoint>& points,
                       const Georeference& georeference) {
    if (points.size() > static_cast<size_t>(MaxPoints))
        return {};
    // Has to last until the final line is printed: printf takes its decimal sign from the locale,
    // and a decimal comma would split one field into two.
    const CLocaleScope cLocale;
    std::string out = "OziExplorer Map Data File Version 2.2\r\n";
    out += std::string(title) + "\r\n" + std::string(imageName) + "\r\n";
    out += "1 ,Map Code,\r\n";
    out += "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\n";
    out += "Reserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n";
    out += "Map Projection," + ProjectionName(projection) +
           ",PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
    const ProjectionParams& pp = projection.params();
    char line[256];
    for (int i = 0; i < MaxPoints; ++i) {
        // All 30 slots are written. An unused one has empty pixel fields, by which ParseOziMap
        // skips it.
        if (i >= static_cast<int>(points.size())) {
            std::snprintf(line, sizeof line,
                          "Point%02d,xy,     ,     ,in, deg,    ,        ,N,    ,        ,W, "
                          "grid,   ,           ,           ,N\r\n",
                          i + 1);
            out += line;
            continue;
        }
        const TiePoint& t = points[i];
        LatLon position = t.position;
        // The degrees are written for grid points too, so the easting and northing are converted
        // back first.
        if (t.grid && !projection.reverse(t.easting, t.northing, position.lat, position.lon))
            return {};
        // Checked before printing: DegreesMinutes casts the degrees to int, which has no defined
        // result for NaN or infinity.
        if (!std::isfinite(t.pixel.x) || !std::isfinite(t.pixel.y) ||
            !std::isfinite(position.lat) || !std::isfinite(position.lon)) {
            return {};
        }
        // Outside UTM the grid fields stay empty and the degrees alone carry the position.
        std::string grid = " grid,   ,           ,           ,N";
        if (pp.utmZone != 0) {
            double e = t.easting, n = t.northing;
            // A grid point keeps its own coordinates instead of a value that went to degrees and
            // back; other points are projected here.
            if (!t.grid && !projection.forward(position.lat, position.lon, e, n))
                return {};
            std::snprintf(line, sizeof line, " grid, %2d,%12.3f,%12.3f,%c", pp.utmZone, e, n,
                          pp.utmSouth ? 'S' : 'N');
            grid = line;
        }
        // The order fixes the indexes used when reading: pixels at 2 and 3, latitude from 6,
        // longitude from 9, grid zone at 13.
        std::snprintf(line, sizeof line, "Point%02d,xy,%s,%s,in, deg,%s,%s,%s\r\n", i + 1,
                      Pixel(t.pixel.x).c_str(), Pixel(t.pixel.y).c_str(),
                      DegreesMinutes(position.lat, 'N', 'S').c_str(),
                      DegreesMinutes(position.lon, 'E', 'W').c_str(), grid.c_str());
        out += line;
    }
    // The order is that of the field indexes in ProjectionOf. With a single parallel it is written
    // twice, and the equal values are read back as one parallel.
    std::snprintf(line, sizeof line, "Projection Setup,%.9f,%.9f,%.9f,%.3f,%.3f,%.9f,%.9f,,,\r\n",
                  pp.latitudeOfOrigin, pp.centralMeridian, pp.scale, pp.falseEasting,
                  pp.falseNorthing, pp.standardParallel1,
                  pp.twoParallels ? pp.standardParallel2 : pp.standardParallel1);
    out += line;
    out += "Map Feature = MF ; Map Comment = MC     These follow if they exist\r\n";
    out += "Track File = TF      These follow if they exist\r\n";
    out += "Moving Map Parameters = MM?    These follow if they exist\r\n";
    out += "MM0,Yes\r\nMMPNUM,4\r\n";
    const double w = georeference.width(), h = georeference.height();
    // Clockwise from the top left, on the outer edges of the image, so w and h rather than w - 1
    // and h - 1. Both loops below number them 1 to 4, and the reader pairs pixel and position by
    // that number.
    const ImagePoint corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(line, sizeof line, "MMPXY,%d,%d,%d\r\n", i + 1,
                      static_cast<int>(corners[i].x), static_cast<int>(corners[i].y));
        out += line;
    }
    for (int i = 0; i < 4; ++i) {
        LatLon ll;
        if (!georeference.toLatLon(corners[i], ll))
            return {};
        // Longitude comes first here, unlike in the point lines.
        std::snprintf(line, sizeof line, "MMPLL,%d,%12.6f,%12.6f\r\n", i + 1, ll.lon, ll.lat);
        out += line;
    }
    LatLon a, b;
    georeference.toLatLon({0, h / 2}, a);
    georeference.toLatLon({w, h / 2}, b);
    // Metres a pixel along the middle row: 12500 m across 5000 pixels gives 2.5. An image without
    // width gets 0 instead of a division by zero.
    std::snprintf(line, sizeof line, "MM1B,%.6f\r\n", w > 0 ? GeodesicDistance(a, b) / w : 0.0);
    out += line;
    out += "MOP,Map Open Position,0,0\r\n";
    // Width and height are fields 2 and 3, after the keyword and its description, where
    // ParseOziMap looks for them.
    std::snprintf(line, sizeof line, "IWH,Map Image Width/Height,%d,%d\r\n", georeference.width(),
                  georeference.height());
    out += line;
    return out;
}

}  // namespace marvenna::map
