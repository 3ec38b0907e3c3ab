// marvenna-map: what the map makes of a chart's calibration, from the Qt-free model alone:
// the format read, the georeference and its corners; the image pixel of a position and the
// position of an image pixel.

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/CLocaleScope.h"
#include "map/ChartFiles.h"
#include "map/ChartReaders.h"

using namespace marvenna;
using namespace marvenna::map;

namespace {

// Checks the whole command line first, then opens the chart once and answers everything from its
// georeference. `info` prints a fixed report; `locate` and `where` share one path, through Answer,
// for either a single point from the arguments or a stream of lines split by TwoNumbers. Answers
// go to standard output and complaints to standard error. Info and Answer rely on main having
// checked that the georeference exists.
const char* const UsageText =
    "usage: marvenna-map info FILE\n"
    "       marvenna-map locate FILE [LAT LON]\n"
    "       marvenna-map where FILE [X Y]\n"
    "\n"
    "FILE is a map image or the calibration of one: the program's own \".cal\" (beside an\n"
    "image it always wins, as in the program), an OziExplorer \".map\", a world file (.jgw\n"
    ".jpgw .pgw .gfw .bpw .bmpw .tfw .wld, with a \".prj\" beside it or in geographic WGS 84),\n"
    "a KML or KMZ ground overlay, or a GeoTIFF. For an image the files beside it are tried in\n"
    "the program's order: NAME.cal, NAME.map, its world files, its GeoKeys.\n"
    "\n"
    "  info    the format read, the image and its size, the georeference's kind and\n"
    "          projection, and the four corners (top-left, top-right, bottom-right,\n"
    "          bottom-left) in signed decimal degrees, latitude first\n"
    "  locate  the image pixel X Y of the position LAT LON (signed decimal degrees, north\n"
    "          and east positive); (0, 0) is the top-left corner of the top-left pixel\n"
    "  where   the position LAT LON of the image pixel X Y\n"
    "\n"
    "Without the two numbers, locate and where read lines of two numbers (separated by\n"
    "spaces, tabs or a comma) from standard input and print one line for each; a line that\n"
    "is not two numbers prints \"-\" and a message on standard error.\n"
    "A KMZ's image is copied to $XDG_CACHE_HOME/marvenna/charts (or ~/.cache/...).\n"
    "Exit status: 0; 1 when FILE cannot be read as a chart, a point has no place on it, an\n"
    "input line is damaged or the output cannot be written; 2 on a usage error.\n";

int Usage(const char* problem) {
    std::fprintf(stderr, "marvenna-map: %s\n%s", problem, UsageText);
    return 2;
}

// Two numbers of a line: "A B", "A,B", "A, B", tabs too.
bool TwoNumbers(std::string_view line, double& a, double& b) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // Strips leading separators one at a time: " \t48.3, 10.4" becomes "48.3, 10.4" with cut at 4,
    // the end of the first number.
    size_t cut = line.find_first_of(", \t");
    while (cut != std::string_view::npos && cut == 0) {
        line.remove_prefix(1);
        cut = line.find_first_of(", \t");
    }
    // A blank line or a single number has no separator left and is refused.
    if (cut == std::string_view::npos)
        return false;
    // `rest` still starts with the separator. Blanks and then at most one comma are dropped, so
    // "48.3 , 10.4" leaves " 10.4" for ReadNumber, while in "1,,2" the second comma stays in front
    // of the 2.
    std::string_view rest = line.substr(cut);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == ',')
        rest.remove_prefix(1);
    const std::optional<double> x = ReadNumber(line.substr(0, cut));
    const std::optional<double> y = ReadNumber(rest);
    if (!x || !y)
        return false;
    // Written only once both numbers are read, so a refused line leaves a and b as they were.
    a = *x;
    b = *y;
    return true;
}

// One answer: "X Y" [px] to 4 decimals, "LAT LON" [deg] to 9 (a tenth of a millimetre).
bool Answer(const Georeference& g, bool locate, double a, double b, std::string& out) {
    char text[128];
    if (locate) {
        ImagePoint p;
        // A latitude beyond a pole is refused before the georeference is asked; longitude has no
        // such test here.
        if (std::fabs(a) > 90.0 || !g.toPixel(LatLon{a, b}, p))
            return false;
        std::snprintf(text, sizeof text, "%.4f %.4f\n", p.x, p.y);
    } else {
        LatLon ll;
        if (!g.toLatLon(ImagePoint{a, b}, ll))
            return false;
        std::snprintf(text, sizeof text, "%.9f %.9f\n", ll.lat, ll.lon);
    }
    // Set only on success; after a failure the caller chooses what to print.
    out = text;
    return true;
}

// Needs a chart whose georeference is set, since it is dereferenced untested. Its 0 says nothing
// about the printing: main checks the stream afterwards.
int Info(const ChartFile& chart, const std::string& path) {
    const Georeference& g = *chart.georeference;
    std::printf("file: %s\n", path.c_str());
    std::printf("format: %s (%s)\n", chart.format.c_str(), chart.sourcePath.c_str());
    std::printf("image: %s\n", chart.imagePath.c_str());
    std::printf("size: %d x %d\n", g.width(), g.height());
    std::printf("kind: %s\n", g.kindName().c_str());
    std::printf("projection: %s\n", g.projection().describe().c_str());
    // The names pair with corners() by index, so both must keep the same order, clockwise from the
    // top left.
    static const char* const names[4] = {"top-left", "top-right", "bottom-right", "bottom-left"};
    const std::array<LatLon, 4> corners = g.corners();
    for (int i = 0; i < 4; ++i)
        std::printf("%s: %.9f %.9f\n", names[i], corners[i].lat, corners[i].lon);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Made before a number is read or printed and kept until main returns, so it spans the
    // arguments, the chart and the output.
    const CLocaleScope cLocale;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    // Guards the reads of argv[1] and argv[2] below.
    if (argc < 3)
        return Usage("a command and a FILE are needed");
    const std::string command = argv[1];
    const std::string path = argv[2];
    // `where` gets no flag of its own: past the next check, neither info nor locate means where.
    const bool info = command == "info";
    const bool locate = command == "locate";
    if (!info && !locate && command != "where")
        return Usage(("unknown command \"" + command + "\"").c_str());
    // One number alone (argc 4) is refused, and info takes no numbers at all.
    if ((info && argc != 3) || (!info && argc != 3 && argc != 5))
        return Usage("wrong number of arguments");
    double a = 0, b = 0;
    if (argc == 5) {
        // Read before the chart is opened, so a malformed number gives status 2 even when FILE is
        // unreadable too.
        const std::optional<double> x = ReadNumber(argv[3]), y = ReadNumber(argv[4]);
        if (!x || !y)
            return Usage("the two values must be numbers");
        a = *x;
        b = *y;
    }
    const ChartFile chart = OpenChart(path);
    if (!chart.georeference) {
        std::fprintf(stderr, "marvenna-map: %s\n", chart.message.c_str());
        return 1;
    }
    int status = 0;
    if (info) {
        status = Info(chart, path);
    } else if (argc == 5) {
        std::string out;
        // a and b are latitude and longitude for locate, but X and Y for where.
        if (!Answer(*chart.georeference, locate, a, b, out)) {
            std::fprintf(stderr, "marvenna-map: %s %s has no place on this chart\n", argv[3],
                         argv[4]);
            return 1;
        }
        std::fputs(out.c_str(), stdout);
    } else {
        std::string line;
        long number = 0;
        // Each input line, even a blank one, gives one output line, so answer n belongs to line n.
        // A bad line doesn't stop the loop: good, bad, good prints an answer, "-" and an answer,
        // then exits with 1. Empty input prints nothing and gives 0.
        while (std::getline(std::cin, line)) {
            ++number;
            std::string out;
            if (!TwoNumbers(line, a, b)) {
                std::fprintf(stderr, "marvenna-map: line %ld: not two numbers\n", number);
                out = "-\n";
                status = 1;
            } else if (!Answer(*chart.georeference, locate, a, b, out)) {
                std::fprintf(stderr, "marvenna-map: line %ld: no place on this chart\n", number);
                out = "-\n";
                status = 1;
            }
            std::fputs(out.c_str(), stdout);
        }
    }
    // Covers all three commands; a failed write gives 1 whatever the status was before.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "marvenna-map: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
