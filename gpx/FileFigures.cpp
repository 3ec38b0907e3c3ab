/*
 * Turns a track file into its figures and an elevation profile, choosing the way in by the file's
 * extension. A GPX file is read by a handler that sorts its points into tracks and routes; a trace
 * is first converted to a temporary GPX file and then takes the same way; a track file is decoded
 * block by block. Every way ends in a Collector, which is fed points in file order, and whose
 * result is taken once the reading is over.
 */
#include "gpx/FileFigures.h"

#include <unistd.h>

#include <cstdlib>

#include "core/TrackFile.h"
#include "gpx/GpxConvert.h"
#include "gpx/GpxReader.h"
#include "gpx/GpxText.h"
#include "platform/io/Files.h"

namespace marvenna::gpx {
namespace {

std::string Extension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.b/log" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

// The figures and the profile of the points handed to it, segment by segment.
class Collector {
  public:
    void beginSegment() {
        stats_.beginSegment();
        // The next point has no predecessor, so the gap between two segments adds no distance,
        // while distance_ itself runs on from segment to segment.
        havePrevious_ = false;
    }
    void add(const StatsPoint& p) {
        stats_.add(p);
        if (havePrevious_)
            distance_ += SurfaceDistance(previous_.lat, previous_.lon, p.lat, p.lon);
        previous_ = p;
        havePrevious_ = true;
        // A point without elevation makes no sample but has already lengthened distance_, so later
        // samples keep their true place along the track.
        if (p.ele)
            all_.push_back({distance_, *p.ele});
    }
    FileFigures result() const {
        FileFigures out;
        out.figures = stats_.figures();
        // With 4500 samples the step is 4500 / 2000 + 1 = 3: indices 0, 3 ... 4497 are taken, and
        // the last one, 4499, is added below because 4499 % 3 is not 0.
        const size_t step = all_.size() / ProfileSampleLimit + 1;
        for (size_t i = 0; i < all_.size(); i += step) out.profile.push_back(all_[i]);
        if (!all_.empty() && (all_.size() - 1) % step != 0)
            out.profile.push_back(all_.back());
        return out;
    }

  private:
    TrackStatistics stats_;
    bool havePrevious_ = false;
    StatsPoint previous_;
    double distance_ = 0.0;
    std::vector<ProfileSample> all_;
};

StatsPoint Of(const Point& p) {
    StatsPoint s;
    s.lat = ReadDecimal(p.lat).value_or(0.0);
    s.lon = ReadDecimal(p.lon).value_or(0.0);
    s.ele = ReadDecimal(p.ele);
    s.time = ReadDateTime(p.time);
    return s;
}

// The points of a GPX file's tracks (each segment apart), and of its routes.
class GpxCollector : public GpxHandler {
  public:
    Collector tracks, routes;
    bool anyTrack = false;
    void beginSegment() override { tracks.beginSegment(); }
    void beginRoute(const RouteInfo&) override { routes.beginSegment(); }
    void beginTrack(const TrackInfo&) override { anyTrack = true; }
    void trackPoint(const Point& p) override { tracks.add(Of(p)); }
    void routePoint(const Point& p) override { routes.add(Of(p)); }
};

std::optional<FileFigures> FromTrackFile(const std::string& path, std::string& message) {
    platform::File file;
    if (!file.open(path, platform::FileMode::Read)) {
        message = path + ": " + file.errorText();
        return std::nullopt;
    }
    Collector c;
    // A whole number of records, so a full read never splits one.
    std::vector<char> buffer(4096 * TrackRecordBytes);
    std::vector<TrackPoint> points;
    for (;;) {
        const int64_t n = file.read(buffer.data(), buffer.size());
        if (n < 0) {
            message = path + ": " + file.errorText();
            return std::nullopt;
        }
        if (n == 0)
            break;
        points.clear();
        DecodeTrackRecords(std::string_view(buffer.data(), static_cast<size_t>(n)), points);
        // Colatitude and west longitude become latitude and east longitude: colat 40, west -11
        // gives 50, 11.
        for (const TrackPoint& t : points)
            c.add({90 - t.colat, -t.west, std::nullopt, std::nullopt});
        if (static_cast<size_t>(n) % TrackRecordBytes != 0)
            break;  // a cut record ends it
    }
    return c.result();
}

// A temporary file of ours for a trace's fixes as GPX.
std::string Temporary() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/marvenna-figures-XXXXXX";
    // mkstemp writes the final name over the X's in path and creates the file; the caller has to
    // unlink it.
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

}  // namespace

std::optional<FileFigures> ReadFileFigures(const std::string& path, std::string& message) {
    const std::string ext = Extension(path);
    if (ext == "trk")
        return FromTrackFile(path, message);
    if (ext != "gpx" && ext != "trc") {
        message = path + ": not a .gpx, .trc or .trk file";
        return std::nullopt;
    }
    std::string gpxPath = path;
    std::string scratch;
    if (ext == "trc") {
        scratch = Temporary();
        if (scratch.empty()) {
            message = path + ": can't make a temporary file";
            return std::nullopt;
        }
        const ConvertResult r = TraceToGpx(path, scratch);
        if (!r.ok) {
            ::unlink(scratch.c_str());
            message = r.message;
            return std::nullopt;
        }
        gpxPath = scratch;
    }
    GpxCollector c;
    const ReadResult read = ReadGpxFile(gpxPath, c);
    // Comes before the check of read.ok, so that a failed read leaves no temporary file either.
    if (!scratch.empty())
        ::unlink(scratch.c_str());
    if (!read.ok) {
        message = path + ": " + read.message;
        return std::nullopt;
    }
    return c.anyTrack ? c.tracks.result() : c.routes.result();
}

}  // namespace marvenna::gpx
