// marvenna-tiles: offline tile sets (MBTiles) as the map reads them, and a calibrated map
// image stored as one for other programs: `info` tells what the map makes of a set, `export`
// reprojects an image through its calibration into Web Mercator tiles and reads the result
// back.

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CLocaleScope.h"
#include "map/ChartFiles.h"
#include "map/MbTiles.h"
#include "map/MbTilesWriter.h"
#include "tools/ImageTileExport.h"

using namespace marvenna;
using namespace marvenna::map;

namespace {

const char* const UsageText =
    "usage: marvenna-tiles info FILE.mbtiles\n"
    "       marvenna-tiles export [--format png|jpeg] [--min-zoom N] [--max-zoom N]\n"
    "                             [--name TEXT] IMAGE OUT.mbtiles\n"
    "\n"
    "  info    the tile set's metadata, the row order used and why, its levels with their\n"
    "          tile counts and ranges, the map image it makes (the deepest level over its\n"
    "          bounds) and that image's four corners in signed decimal degrees\n"
    "  export  IMAGE through its calibration (as the map finds it: NAME.cal, NAME.map, world\n"
    "          files, GeoKeys) into Web Mercator tiles of 256 x 256 pixels, PNG (the default)\n"
    "          or JPEG, rows in TMS order; the levels are chosen from the image's pixel size\n"
    "          unless given. OUT is built beside itself under a temporary name and replaced\n"
    "          when whole; then it is read back and its info printed.\n"
    "Exit status: 0; 1 when a file cannot be read or written; 2 on a usage error.\n";

// Returns the usage exit status so that callers can print and leave in one statement. The problem
// text is only used during the call, so a temporary string's c_str() is fine.
int Usage(const char* problem) {
    std::fprintf(stderr, "marvenna-tiles: %s\n%s", problem, UsageText);
    return 2;
}

// Serves both the info command and the read-back after an export; its return value is the exit
// status in either case.
int Info(const std::string& path) {
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(path, error);
    // The null test guards the countTiles call, and both steps report through the same error
    // string. Counting comes before any printing, so a failure here leaves standard output empty.
    if (!set || !set->countTiles(error)) {
        std::fprintf(stderr, "marvenna-tiles: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    const TileSetMetadata& m = set->metadata();
    std::printf("file: %s\n", path.c_str());
    std::printf("name: %s\n", m.name.c_str());
    // A string_view need not be terminated, so it is copied into a std::string for %s; that
    // temporary lives until printf has returned.
    const std::string_view format = TileFormatName(m.format);
    std::printf("format: %s\n", format.empty() ? "(not given)" : std::string(format).c_str());
    if (m.bounds) {
        std::printf("bounds: %.9f %.9f %.9f %.9f (west south east north)\n", m.bounds->west,
                    m.bounds->south, m.bounds->east, m.bounds->north);
    } else {
        std::printf("bounds: (not given)\n");
    }
    // These test whether the values are present, not whether they are nonzero, and the line
    // appears only when both ends are known.
    if (m.minZoom && m.maxZoom)
        std::printf("zoom: %d..%d\n", *m.minZoom, *m.maxZoom);
    // Latitude comes first here, unlike the bounds line, which starts with west.
    if (m.center)
        std::printf("center: %.9f %.9f\n", m.center->lat, m.center->lon);
    for (const std::string& line : m.ignored) std::printf("ignored: %s\n", line.c_str());
    std::printf("rows: %s (%s)\n", set->rowOrder() == TileRowOrder::Tms ? "tms" : "xyz",
                set->rowOrderSource());
    for (const TileLevel& l : set->levels()) {
        std::printf("level %d: %lld tiles, columns %d..%d, rows %d..%d\n", l.zoom,
                    static_cast<long long>(l.tiles), l.range.firstColumn, l.range.lastColumn,
                    l.range.firstRow, l.range.lastRow);
    }
    std::printf("image: level %d, tiles %d..%d x %d..%d, %d x %d\n", set->deepestLevel(),
                set->imageTiles().firstColumn, set->imageTiles().lastColumn,
                set->imageTiles().firstRow, set->imageTiles().lastRow, set->width(), set->height());
    // The labels are paired with corners() by index, so this order, clockwise from the top left,
    // must match the order in which the corners are returned.
    static const char* const names[4] = {"top-left", "top-right", "bottom-right", "bottom-left"};
    const std::array<LatLon, 4> corners = set->georeference().corners();
    for (int i = 0; i < 4; ++i)
        std::printf("%s: %.9f %.9f\n", names[i], corners[i].lat, corners[i].lon);
    return 0;
}

// Progress on stderr, a line at each tenth of a stage.
void TellProgress(const char* stage, int permille) {
    // Both values survive between calls, so a line is printed only when the stage or the tenth
    // changes: 250 gives tenth 2 and prints 20%, 299 stays silent, 300 prints 30%. A new stage
    // prints even at the same tenth.
    static std::string lastStage;
    static int lastTenth = -1;
    const int tenth = permille / 100;
    if (lastStage == stage && tenth == lastTenth)
        return;
    lastStage = stage;
    lastTenth = tenth;
    std::fprintf(
        stderr, "marvenna-tiles: %s %d%%\n",
        std::strcmp(stage, "build") == 0 ? "building the image's tiles:" : "writing:", tenth * 10);
}

// Success needs two things: the export itself and the reading back of its result. If Info cannot
// open or count the new file, the command returns 1 although the "written" line has already
// appeared.
int Export(const std::string& imagePath, const std::string& out, const ExportOptions& options) {
    tools::ImageExportSettings settings;
    settings.cacheFolder = tools::UserPyramidCacheFolder();
    settings.progress = TellProgress;
    const tools::ImageExportResult exported =
        tools::ExportImageFile(imagePath, out, options, settings);
    const ExportResult& result = exported.written;
    if (!result.ok) {
        std::fprintf(stderr, "marvenna-tiles: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("written: %lld tiles, levels %d..%d\n", static_cast<long long>(result.tiles),
                result.minZoom, result.maxZoom);
    return Info(out);
}

// Accepts a whole decimal number from 0 to MaxTileLevel. "12" passes; "12a" and an empty text are
// refused through end, and a number too large for long through errno. On failure level keeps its
// former value.
bool Level(const char* text, int& level) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > MaxTileLevel)
        return false;
    // The range test above makes this narrowing from long lossless.
    level = static_cast<int>(v);
    return true;
}

// Drops the folders and the last extension only: "/maps/north.v2.png" gives "north.v2". A name
// whose only dot comes first, such as ".hidden", stays whole, and a path ending in a slash gives
// an empty string.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
    // Kept as a named object so that it lasts until main returns; an unnamed temporary would be
    // destroyed at the end of this statement.
    const CLocaleScope cLocale;
    // Help is recognised only as the sole argument, and has to be tested before the argument count
    // below, which would reject it.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    if (argc < 3)
        return Usage("a command and a FILE are needed");
    const std::string command = argv[1];
    int status = 0;
    if (command == "info") {
        if (argc != 3)
            return Usage("wrong number of arguments");
        status = Info(argv[2]);
    } else if (command == "export") {
        ExportOptions options;
        std::vector<std::string> files;
        // Records that --name was given, so an explicitly empty name is kept and not replaced by
        // the one taken from the image.
        bool named = false;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            // Each option that takes a value requires this, so argv[++i] cannot run past the
            // arguments. An option left last without its value drops through to the '-' branch and
            // ends as a usage error.
            const bool hasValue = i + 1 < argc;
            if (a == "--format" && hasValue) {
                const std::string f = argv[++i];
                if (f == "png")
                    options.format = TileFormat::Png;
                else if (f == "jpeg" || f == "jpg")
                    options.format = TileFormat::Jpeg;
                else
                    return Usage("the format is png or jpeg");
            } else if ((a == "--min-zoom" || a == "--max-zoom") && hasValue) {
                // The conditional yields the field itself, so Level writes straight into minZoom
                // or maxZoom. A level not given keeps the default from ExportOptions.
                if (!Level(argv[++i], a == "--min-zoom" ? options.minZoom : options.maxZoom))
                    return Usage("a level is a whole number 0..30");
            } else if (a == "--name" && hasValue) {
                options.name = argv[++i];
                named = true;
            } else if (a.size() > 1 && a[0] == '-') {
                return Usage(("unknown option \"" + a + "\"").c_str());
            } else {
                // Options and files may be mixed freely; only the order of the files counts, image
                // first and output second.
                files.push_back(a);
            }
        }
        if (files.size() != 2)
            return Usage("export takes an IMAGE and an OUT.mbtiles");
        if (!named)
            options.name = FileNameOf(files[0]);
        options.description = "exported by marvenna-tiles";
        status = Export(files[0], files[1], options);
    } else {
        return Usage(("unknown command \"" + command + "\"").c_str());
    }
    // Output may sit in the stdio buffer until now, so a failure can first appear in this flush,
    // while ferror catches one from an earlier print. Either turns a successful status into 1.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "marvenna-tiles: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
