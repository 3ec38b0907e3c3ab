/*
 * Converts route files to GPX routes and back. Both exports reduce their source to a header and a
 * list of titles and paths, then meet in WriteRoute, which reads each position from its file and
 * writes the GPX. Import collects one route through RoutePick, prepares every title, path and line
 * in memory, and then writes the folder, the positions files and the route file in that order.
 * Reading a route file goes through ParseSentence, which leaves a waypoint's values in the shared
 * navState, so they are copied out before the next line is parsed.
 */
#include "route/RouteGpx.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "core/NavState.h"
#include "core/PositionsFile.h"
#include "core/SentenceParser.h"
#include "core/Windows1252.h"
#include "gpx/GpxReader.h"
#include "platform/io/Files.h"
#include "platform/io/ReplaceFile.h"
#include "route/RouteFile.h"

namespace marvenna {

namespace {

// Splits at every "," and "*" and keeps empty fields, so that a field's number stays fixed:
// "a,1,,0" gives "a", "1", "" and "0". The views point into the caller's buffer and hold only
// while that buffer is unchanged.
std::vector<std::string_view> HeaderFields(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Runs one step past the last character so that the end of the line closes the final field; an
    // empty line gives one empty field.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',' || line[i] == '*') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::string Utf8Of8Bit(std::string_view bytes) {
    return ToUtf8(FromWindows1252(bytes));
}

}  // namespace

namespace {

struct Titled {
    std::u16string title;
    std::string path;  // UTF-8
};

// A waypoint without a usable position is counted and left out, and the export goes on. Only a
// failure to write the GPX file ends without `ok`, so a route whose waypoints were all skipped is
// still written, with no points.
gpx::ConvertResult WriteRoute(const gpx::RouteInfo& info, const std::vector<Titled>& waypoints,
                              const std::string& gpxPath, const SkippedWaypoint& onSkipped) {
    gpx::ConvertResult result;
    std::vector<gpx::Point> points;
    for (const Titled& w : waypoints) {
        LineFile positions;
        if (const int error = platform::OpenLines(w.path, positions)) {
            // Calling an empty std::function throws, and the callers' default is an empty one.
            if (onSkipped)
                onSkipped(w.path, platform::OpenErrorText(error));
            ++result.skipped;
            continue;
        }
        // Only the first line of a positions file is used. `point` stays empty both when there is
        // no line and when the line gives no position.
        char first[PositionsLineRoom];
        std::optional<gpx::Point> point;
        if (ReadLine(positions, first, sizeof first))
            point = gpx::WaypointOfPositionsLine(first, ToUtf8(w.title));
        if (!point) {
            if (onSkipped)
                onSkipped(w.path, "no $GPHOM line");
            ++result.skipped;
            continue;
        }
        points.push_back(std::move(*point));
    }
    // All points are gathered by now, so no positions file is read while the GPX file is being
    // written. The result of writer.end() is handed back to ReplaceConvertedFile.
    const int error = gpx::ReplaceConvertedFile(gpxPath, [&](const ReplaceWriter& write) {
        gpx::GpxWriter writer([&write](std::string_view bytes) { return write(bytes); });
        writer.begin();
        writer.beginRoute(info);
        for (const gpx::Point& p : points) writer.routePoint(p);
        writer.endRoute();
        return writer.end();
    });
    if (error != 0) {
        result.message = "can't write " + gpxPath + ": " + platform::ErrorText(error);
        return result;
    }
    result.ok = true;
    result.points = points.size();
    return result;
}

}  // namespace

gpx::ConvertResult RouteToGpx(const std::string& routePath, const std::string& gpxPath,
                              const SkippedWaypoint& onSkipped) {
    gpx::ConvertResult result;
    LineFile lines;
    if (const int error = platform::OpenLines(routePath, lines)) {
        result.message = "can't open " + routePath + ": " + platform::OpenErrorText(error);
        return result;
    }
    // One buffer serves the header and each later line, so whatever is needed from a line must be
    // taken before the next ReadLine.
    const auto line = std::make_unique<char[]>(RouteLineRoom);
    if (!ReadLine(lines, line.get(), RouteLineRoom) ||
        ParseSentence(line.get()) != SentenceCode::Route) {
        result.message = routePath + ": No Route File";
        return result;
    }
    gpx::RouteInfo info;
    info.name = gpx::FileTitle(routePath);
    info.own.present = true;
    const std::vector<std::string_view> header = HeaderFields(line.get());
    // A header with too few fields reads as empty text for the missing ones, which turns to-next
    // and loop off and leaves the radius empty.
    const auto field = [&header](size_t i) {
        return i < header.size() ? header[i] : std::string_view();
    };
    // Field 0 is the sentence's name, so the values start at 1. Only the first character of a flag
    // counts.
    info.own.toNext = field(1).substr(0, 1) == "1";
    // Kept as text and not turned into a number, so that its spelling survives the way back; only
    // the encoding changes, from Windows-1252 to UTF-8.
    info.own.radius = Utf8Of8Bit(field(2));
    info.own.loop = field(3).substr(0, 1) == "1";
    std::vector<Titled> waypoints;
    while (ReadLine(lines, line.get(), RouteLineRoom)) {
        if (ParseSentence(line.get()) != SentenceCode::Waypoint)
            continue;
        waypoints.push_back({navState.wptTitle, ToUtf8(navState.wptPath)});
    }
    return WriteRoute(info, waypoints, gpxPath, onSkipped);
}

gpx::ConvertResult RouteToGpx(const RouteHeader& header, const Route& route,
                              const std::string& name, const std::string& gpxPath,
                              const SkippedWaypoint& onSkipped) {
    gpx::RouteInfo info;
    info.name = name;
    info.own = {true, header.toNext, ToUtf8(header.radiusText), header.loop};
    std::vector<Titled> waypoints;
    // Waypoints marked unreadable are passed on too: WriteRoute tries their files again and skips
    // those that still fail.
    for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w))
        waypoints.push_back({w->title, ToUtf8(w->path)});
    return WriteRoute(info, waypoints, gpxPath, onSkipped);
}

std::string WaypointFolderOf(const std::string& routePath) {
    // The slash stays with the folder part: "maps/alps.wpt" gives "maps/alps", and a bare
    // "alps.wpt" gives "alps".
    const size_t slash = routePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : routePath.substr(0, slash + 1);
    return folder + gpx::FileTitle(routePath);
}

namespace {

// Receives the GPX reader's calls and keeps the header and points of one route. It counts the
// other routes as well, so that the caller can tell a missing route from an empty one.
class RoutePick : public gpx::GpxHandler {
  public:
    explicit RoutePick(size_t index) : index_(index) {}
    void beginRoute(const gpx::RouteInfo& info) override {
        // Compares the count before raising it: with index 1 the first route tests 0 and is passed
        // over, the second tests 1 and is kept.
        chosen_ = count_++ == index_;
        if (chosen_)
            info_ = info;
    }
    void routePoint(const gpx::Point& p) override {
        if (chosen_)
            points_.push_back(p);
    }
    void endRoute() override { chosen_ = false; }
    size_t count_ = 0;
    gpx::RouteInfo info_;
    std::vector<gpx::Point> points_;

  private:
    size_t index_;
    bool chosen_ = false;
};

// A point's name as a title a route file and a file name can carry.
std::u16string TitleOf(const std::string& name, size_t number) {
    std::u16string title;
    const std::u16string wide = WideFileName(name);
    for (char16_t c : wide) {
        // The limit applies before the blanks are trimmed, so a name cut just after a blank ends
        // up shorter than RouteTitleRoom.
        if (title.size() >= RouteTitleRoom)
            break;
        // A result of "?" marks a character without a place in Windows-1252. A real question mark
        // gives the same result, so the line below lets it through by itself. "Col/Hut, A*"
        // becomes "Col_Hut_ A_".
        const bool fits = c >= 0x20 && c != u',' && c != u'*' && c != u'/' && c != 0x7F &&
                          ToWindows1252(std::u16string(1, c)) != "?";
        title.push_back(fits || c == u'?' ? c : u'_');
    }
    // Blanks at the ends and a name of dots only make poor file names.
    while (!title.empty() && title.back() == u' ') title.pop_back();
    while (!title.empty() && title.front() == u' ') title.erase(0, 1);
    // The search also finds nothing in an empty title, so both an empty name and ".." become
    // "WPT3" for the third point.
    if (title.find_first_not_of(u'.') == std::u16string::npos)
        title = u"WPT" + FromWindows1252(std::to_string(number));
    return title;
}

}  // namespace

gpx::ConvertResult GpxToRoute(const std::string& gpxPath, const std::string& routePath,
                              size_t index) {
    gpx::ConvertResult result;
    RoutePick pick(index);
    const gpx::ReadResult read = gpx::ReadGpxFile(gpxPath, pick);
    if (!read.ok) {
        result.message = gpxPath + ": " + read.message;
        return result;
    }
    // `index` counts from 0 and the message from 1: index 2 in a file of two routes reports "no
    // route 3 (the file has 2)".
    if (pick.count_ <= index) {
        result.message =
            gpxPath + ": " +
            (pick.count_ == 0 ? std::string("no route in the file")
                              : "no route " + std::to_string(index + 1) + " (the file has " +
                                    std::to_string(pick.count_) + ")");
        return result;
    }
    if (pick.points_.empty()) {
        result.message = gpxPath + ": the route has no points";
        return result;
    }

    RouteHeader header{true, u"200", false};
    if (pick.info_.own.present)
        header = {pick.info_.own.toNext, WideFileName(pick.info_.own.radius), pick.info_.own.loop};
    // The radius can come from the GPX file's extension and hold any text, so it must pass both
    // tests before it goes into the header line.
    if (CheckRouteText(header.radiusText) != RouteTextFault::None ||
        !IsWholeNumberText(header.radiusText)) {
        result.message = gpxPath + ": the route's radius is no whole number a route file can carry";
        return result;
    }
    // The folder's full path, as the route file names its waypoints: the route file's own
    // folder resolved, so that every text is checked before anything is made.
    const std::string wanted = WaypointFolderOf(routePath);
    const size_t slash = wanted.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : wanted.substr(0, slash + 1);
    char resolved[PATH_MAX];
    // realpath fails for a folder that does not exist, so the route file's own folder must be
    // there already; the import makes only the last level.
    if (::realpath(parent.c_str(), resolved) == nullptr) {
        result.message = "can't use the folder " + parent + ": " + platform::ErrorText(errno);
        return result;
    }
    const std::string folder = std::string(resolved) + "/" + gpx::FileTitle(routePath);
    std::string bytes = RouteHeaderLine(header);
    std::set<std::u16string> taken;
    std::vector<std::pair<std::string, std::string>> files;  // path, positions line
    for (size_t i = 0; i < pick.points_.size(); ++i) {
        const std::u16string base = TitleOf(pick.points_[i].name, i + 1);
        std::u16string title = base;
        // insert() reports false for a title already taken, so three points named "Hut" become
        // "Hut", "Hut 2" and "Hut 3". A number that is itself taken is passed over.
        for (size_t n = 2; !taken.insert(title).second; ++n)
            title = base + u" " + FromWindows1252(std::to_string(n));
        const std::u16string path = WideFileName(folder) + u"/" + title + u".pos";
        // The title was already made fit by TitleOf, which is why the message speaks of the
        // folder. Returning here comes before mkdir, so nothing has been made yet.
        if (CheckWaypointTexts(title, path) != RouteTextFault::None) {
            result.message = "the folder " + folder +
                             " cannot be named in a route file (\",\", \"*\" or a character "
                             "outside Windows-1252, or too long)";
            return result;
        }
        bytes += WaypointLine(title, path);
        files.emplace_back(ToUtf8(path), gpx::PositionsLineOf(pick.points_[i]));
    }
    // A folder that exists already is used as it is: files with the same titles are replaced, and
    // others in it stay.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        result.message = "can't make the folder " + folder + ": " + platform::ErrorText(errno);
        return result;
    }
    for (const auto& [path, line] : files) {
        if (const int error = gpx::ReplaceConvertedFile(path, line); error != 0) {
            result.message = "can't write " + path + ": " + platform::ErrorText(error);
            return result;
        }
    }
    if (const int error = gpx::ReplaceConvertedFile(routePath, bytes); error != 0) {
        result.message = "can't write " + routePath + ": " + platform::ErrorText(error);
        return result;
    }
    result.ok = true;
    result.points = files.size();
    return result;
}

}  // namespace marvenna
