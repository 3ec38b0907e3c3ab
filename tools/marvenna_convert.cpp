// marvenna-convert: the program's files to GPX and back, and what a track tells.
//
//   marvenna-convert [-n N] IN OUT    converts by the extensions (.trk .wpt .pos .trc .gpx)
//   marvenna-convert info FILE        length, times, speeds, climb of a .gpx, .trk or .trc
//
// Exit status: 0 done, 1 bad input or a file that cannot be read or written (with a message),
// 2 a usage error.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/TrackFile.h"
#include "gpx/FileFigures.h"
#include "gpx/GpxConvert.h"
#include "gpx/GpxReader.h"
#include "gpx/GpxText.h"
#include "gpx/TrackStats.h"
#include "platform/io/Files.h"
#include "route/RouteGpx.h"

namespace {

using namespace marvenna;

// Turns one command line into one call: main strips the options, then hands the remaining two
// arguments to Info or Convert. Convert picks a library function by the pair of lower-cased
// extensions, and that function does the reading and writing itself. Problems go to standard error
// and figures to standard output. The handlers return the exit status directly, so main passes on
// whatever they give.
constexpr const char* Usage =
    "usage: marvenna-convert [-n N] IN OUT\n"
    "       marvenna-convert info FILE\n"
    "Converts by the file extensions: .trk (track), .wpt (route), .pos (positions file),\n"
    ".trc (trace, into GPX only) to .gpx, and .gpx to .trk, .wpt or .pos. -n N takes the\n"
    "N-th track, route or waypoint of a GPX file (1 first, the default). `info` prints the\n"
    "length, duration, moving time, speeds and climb of a track.\n";

// A dot counts only after the last slash: "logs.d/flight" has no extension, "logs.d/Flight.TRK"
// gives "trk". A path ending in a dot gives an empty string too, which Convert then refuses.
std::string Extension(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string ext(path.substr(dot + 1));
    // Only A to Z are changed, by arithmetic, so the result doesn't depend on the locale.
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "marvenna-convert: %s\n", message.c_str());
    return 1;
}

int UsageError(const char* what) {
    std::fprintf(stderr, "marvenna-convert: %s\n%s", what, Usage);
    return 2;
}

// Rounds to whole seconds before splitting, so 59.6 s gives 00:01:00 and not 00:00:60. Hours
// aren't wrapped into days: 90000 s gives 25:00:00.
std::string Clock(double seconds) {
    const auto s = static_cast<long long>(std::floor(seconds + 0.5));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

void Print(const gpx::TrackFigures& f) {
    std::printf("points: %llu\n", static_cast<unsigned long long>(f.points));
    std::printf("length 2D: %.3f km\n", f.length2d / 1000);
    std::printf("length 3D: %.3f km\n", f.length3d / 1000);
    // The time and speed fields are printed only for a timed track; otherwise one line says so,
    // and elevations follow the same pattern below.
    if (f.timed) {
        std::printf("duration: %s (%.0f s)\n", Clock(f.duration).c_str(), f.duration);
        std::printf("moving time: %s (%.0f s, above %.0f km/h)\n", Clock(f.movingTime).c_str(),
                    f.movingTime, gpx::MovingSpeed * 3.6);
        std::printf("average speed: %.2f m/s = %.2f km/h (while moving)\n", f.averageSpeed,
                    f.averageSpeed * 3.6);
        std::printf("maximum speed: %.2f m/s = %.2f km/h\n", f.maxSpeed, f.maxSpeed * 3.6);
    } else {
        std::printf("duration: no times\n");
    }
    if (f.elevated) {
        std::printf("climb: %.1f m\n", f.climb);
        std::printf("descent: %.1f m (dead band %.0f m)\n", f.descent, gpx::ClimbHysteresis);
        std::printf("elevation: %.1f .. %.1f m\n", f.minEle, f.maxEle);
    } else {
        std::printf("climb: no elevations\n");
    }
}

int Info(const std::string& path) {
    std::string message;
    const std::optional<gpx::FileFigures> read = gpx::ReadFileFigures(path, message);
    if (!read)
        return Fail(message);
    Print(read->figures);
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : Fail("can't write the output");
}

// `index` counts from 0 and reaches only the three conversions out of GPX.
int Convert(const std::string& in, const std::string& out, size_t index) {
    const std::string from = Extension(in);
    const std::string to = Extension(out);
    gpx::ConvertResult r;
    if (to == "gpx" && from == "trk") {
        r = gpx::TrackToGpx(in, out);
    } else if (to == "gpx" && from == "trc") {
        r = gpx::TraceToGpx(in, out);
    } else if (to == "gpx" && from == "pos") {
        r = gpx::PositionsToGpx(in, out);
    } else if (to == "gpx" && from == "wpt") {
        // The callback only reports a waypoint; whether the conversion succeeded is still decided
        // by r.ok below.
        r = RouteToGpx(in, out, [](const std::string& path, const std::string& why) {
            std::fprintf(stderr, "marvenna-convert: waypoint %s left out: %s\n", path.c_str(),
                         why.c_str());
        });
    } else if (from == "gpx" && to == "trk") {
        r = gpx::GpxToTrack(in, out, index);
    } else if (from == "gpx" && to == "wpt") {
        r = GpxToRoute(in, out, index);
    } else if (from == "gpx" && to == "pos") {
        r = gpx::GpxToPositions(in, out, index);
    } else {
        // Equal extensions, a .trc as output and a missing extension also end here, as a usage
        // error.
        std::fprintf(stderr, "marvenna-convert: no conversion from .%s to .%s\n%s", from.c_str(),
                     to.c_str(), Usage);
        return 2;
    }
    if (!r.ok)
        return Fail(r.message);
    // Left-out points are a warning: the status stays 0.
    if (r.skipped > 0)
        std::fprintf(stderr, "marvenna-convert: %llu points left out\n",
                     static_cast<unsigned long long>(r.skipped));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    size_t index = 0;
    // With "-n" alone this is skipped, and the count of files below refuses it.
    if (args.size() >= 2 && args[0] == "-n") {
        char* end = nullptr;
        const unsigned long n = std::strtoul(args[1].c_str(), &end, 10);
        // strtoul accepts "-1" and returns a huge value, hence the separate test of the sign; *end
        // refuses trailing text such as "3x".
        if (args[1].empty() || *end != '\0' || n < 1 || args[1][0] == '-')
            return UsageError("-n takes a number from 1");
        // "-n 3" becomes index 2.
        index = n - 1;
        args.erase(args.begin(), args.begin() + 2);
    }
    // No conversion is lost to this word, as an input named "info" has no extension.
    if (args.size() == 2 && args[0] == "info")
        return Info(args[1]);
    if (args.size() != 2)
        return UsageError("two files are needed");
    return Convert(args[0], args[1], index);
}
