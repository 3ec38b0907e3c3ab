// marvenna-nmea: runs the lines of a file through the program's own sentence parser and prints
// what the program would hold after each one, one tab-separated row per input line.

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/Gnss.h"
#include "core/GreatCircle.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/NumberReading.h"
#include "core/SentenceParser.h"
#include "tools/NmeaPipeline.h"
#include "tools/NmeaRows.h"

using namespace marvenna;

namespace {

// The separation the display setup gives at start-up.
constexpr int32_t StartGeoidSeparation = 48;

// The text itself contains "%.9f", so it has to go through fputs as it stands; used as a printf
// format it would ask for an argument that is not there.
const char* const UsageText =
    "usage: marvenna-nmea [--target LAT,LON] [--own] [--talkers LIST] [FILE|-]\n"
    "\n"
    "Reads FILE (standard input when FILE is - or absent) line by line with the program's own\n"
    "line reader (lines of up to 255 bytes; a longer line reads as an empty one), hands each\n"
    "line to the program's sentence parser, and prints one tab-separated row per line, after a\n"
    "header row that starts with '#':\n"
    "  code utc sats fixColat fixWest altitude geoidSep speedKmh course hdop vdop satellites\n"
    "code is the sentence code (1 GGA, 2 VTG, 3 GSA, 4 GSV, 5 RMC, 247..254 the program's own\n"
    "sentences, 255 anything else); fixColat is 90 - latitude and fixWest the longitude, west\n"
    "positive (%.9f); satellites lists prn,elevation,azimuth,snr,used for each table entry up\n"
    "to the first with prn 0, separated by spaces.\n"
    "The state starts as the program's does: everything 0 or empty, geoid separation 48.\n"
    "\n"
    "  --target LAT,LON  go-to target in signed decimal degrees (north and east positive);\n"
    "                    distance [m] and course [deg] to it follow, computed after each GGA\n"
    "  --own             also print the values of the program's own sentences: posColat\n"
    "                    posWest posAltitude posObsFlag posObsCourse routeToNext routeRadius\n"
    "                    routeLoop wptTitle wptPath calMapName mapTop mapBottom mapLeft\n"
    "                    mapRight and the four map neighbours\n"
    "  --talkers LIST    also read the GGA, RMC, VTG, GSA and GSV of these talkers, as the\n"
    "                    settings value \"Talkers\" makes the program do (LIST: GN, GL, GA,\n"
    "                    GB, BD, GQ, GI, separated by commas); satellites then lists the\n"
    "                    multi-GNSS table, each entry's prn after its constellation's letter\n"
    "                    (G GPS, R GLONASS, E Galileo, C BeiDou, J QZSS, I NavIC, X other)\n"
    "  --help            this text\n"
    "\n"
    "Texts are printed as UTF-8 with tab, carriage return, line feed and backslash written as\n"
    "\\t, \\r, \\n and \\\\, so one input line is always one output line.\n"
    "Exit status: 0, or 1 when FILE cannot be opened or read or the output cannot be\n"
    "written, 2 on a usage error.\n";

// Standard output as the rows' sink. A failed write ends the output: the rest of the rows
// would be lost, so the run says so and fails.
class StandardOutput final : public nmea::RowSink {
  public:
    // The first failure is kept: once error_ is set, later blocks are dropped without another
    // attempt, so error() still gives the original cause when main reports it.
    void write(std::string_view block) override {
        if (error_ != 0)
            return;
        // Cleared so that the value read after a failed write belongs to this block and not to
        // some earlier call.
        errno = 0;
        // Flushing with each block makes a full disk or closed pipe show up here; fwrite alone may
        // only fill the stdio buffer and still report success.
        if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size() ||
            std::fflush(stdout) != 0) {
            // A short write may leave errno at 0. EIO then stands in, since a zero error_ would
            // make failed() report success.
            error_ = errno != 0 ? errno : EIO;
        }
    }
    bool failed() const override { return error_ != 0; }
    int error() const { return error_; }

  private:
    int error_ = 0;
};

// Splits "47.5,19.25" with two strtod calls: the first must stop at the comma, the second at the
// end of the string, so trailing text is refused. lat and lon may already be overwritten when the
// result is false, so callers must not use them then.
bool ParseTarget(const char* arg, double& lat, double& lon) {
    char* end = nullptr;
    errno = 0;
    lat = std::strtod(arg, &end);
    if (end == arg || *end != ',')
        return false;
    const char* second = end + 1;
    lon = std::strtod(second, &end);
    if (end == second || *end != '\0')
        return false;
    // Both limits are inclusive. A "nan", which strtod accepts, fails these comparisons and is
    // refused, as is an infinity.
    return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0;
}

}  // namespace

int main(int argc, char** argv) {
    bool withTarget = false;
    bool withOwn = false;
    double targetLat = 0.0, targetLon = 0.0;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Acts as soon as the loop reaches it: arguments after it are not looked at, while a bad
        // one before it has already ended the run with 2.
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (arg == "--own") {
            withOwn = true;
        } else if (arg == "--talkers" || arg.starts_with("--talkers=")) {
            // Two spellings are taken: "--talkers GN,GL" uses up the next argument through ++i,
            // while "--talkers=GN,GL" points just past the '=' inside the same argument. Both
            // leave value a terminated string within argv.
            const char* value = nullptr;
            if (arg == "--talkers") {
                if (i + 1 >= argc) {
                    std::fputs("marvenna-nmea: --talkers needs a LIST\n", stderr);
                    return 2;
                }
                value = argv[++i];
            } else {
                value = argv[i] + std::strlen("--talkers=");
            }
            int unknown = 0;
            // This sets program-wide state rather than a local, so it must happen before any line
            // is parsed. A repeated option replaces the earlier list instead of adding to it.
            acceptedTalkers = ParseTalkerList(value, &unknown);
            // An empty result is refused too, because emptiness later means that the option was
            // not given.
            if (unknown != 0 || acceptedTalkers.empty()) {
                std::fprintf(stderr,
                             "marvenna-nmea: bad talkers \"%s\": want a list of GN, GL, GA, GB, "
                             "BD, GQ, GI\n",
                             value);
                return 2;
            }
        } else if (arg == "--target" || arg.starts_with("--target=")) {
            const char* value = nullptr;
            if (arg == "--target") {
                if (i + 1 >= argc) {
                    std::fputs("marvenna-nmea: --target needs LAT,LON\n", stderr);
                    return 2;
                }
                value = argv[++i];
            } else {
                value = argv[i] + std::strlen("--target=");
            }
            if (!ParseTarget(value, targetLat, targetLon)) {
                std::fprintf(stderr,
                             "marvenna-nmea: bad target \"%s\": want LAT,LON in signed decimal "
                             "degrees\n",
                             value);
                return 2;
            }
            withTarget = true;
        } else if (arg != "-" && arg.starts_with("-")) {
            // Names that merely begin like an option, such as "--own=1", end here because --own is
            // matched whole. A lone "-" is let through to become the path.
            std::fprintf(stderr, "marvenna-nmea: unknown option %s (see --help)\n", argv[i]);
            return 2;
        } else if (path != nullptr) {
            std::fputs("marvenna-nmea: give one FILE at most (see --help)\n", stderr);
            return 2;
        } else {
            path = argv[i];
        }
    }

    InitDegToRad();
    // The state has to be complete before WriteRowsPipelined is called, since parsing runs inside
    // that call.
    navState.geoidSeparation = StartGeoidSeparation;
    if (withTarget) {
        // The state counts from the north pole and positive to the west, so both values are
        // converted: a target of 47.5,19.25 becomes colatitude 42.5 and west -19.25, and latitude
        // -33.5 becomes 123.5.
        navState.targetColat = 90.0 - targetLat;
        navState.targetWest = -targetLon;
    }

    LineFile file;
    // The null test must come first: building a string_view from a null pointer is undefined.
    if (path == nullptr || std::string_view(path) == "-") {
        // The reader is handed a duplicate, so closing its descriptor would leave standard input
        // itself open.
        file.adopt(dup(0));
    } else if (!file.open(path)) {
        std::fprintf(stderr, "marvenna-nmea: cannot open %s: %s\n", path, std::strerror(errno));
        return 1;
    }

    StandardOutput out;
    nmea::RowOptions options;
    options.withTarget = withTarget;
    options.withOwn = withOwn;
    // Without --talkers the set stays empty and the rows keep the ordinary satellite table; any
    // accepted talker switches them to the multi-GNSS one.
    options.gnssSky = !acceptedTalkers.empty();
    // The rows are formatted and written on a second thread while this one parses.
    nmea::WriteRowsPipelined(file, out, options);
    // Checked only after the pipeline has returned. When both output and input failed, the output
    // error alone is reported; the exit status is 1 either way.
    if (out.failed()) {
        std::fprintf(stderr, "marvenna-nmea: cannot write the output: %s\n",
                     std::strerror(out.error()));
        return 1;
    }
    // A read that failed ended the rows early: they are not the whole file.
    if (file.readError() != 0) {
        std::fprintf(stderr, "marvenna-nmea: cannot read %s: %s\n",
                     path != nullptr ? path : "standard input", std::strerror(file.readError()));
        return 1;
    }
    return 0;
}
