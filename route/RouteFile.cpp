/*
 * Turns route files into a Route and back. Reading sends each line through the sentence parser,
 * which leaves its results in navState, and makes each waypoint from the positions file its line
 * names. Writing first checks the radius text and every title and path, because the format has no
 * escaping, and only then builds the bytes. The checks and the reader share RouteLineRoom, so a
 * change to the line format has to be made on both sides.
 */
#include "route/RouteFile.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/NavState.h"
#include "core/PositionsFile.h"
#include "core/SentenceParser.h"
#include "core/Windows1252.h"
#include "platform/io/Files.h"

namespace marvenna {
namespace {

// "$GPWPT," title "," path "*12\r\n" and the terminating zero of the reader's buffer.
constexpr size_t WaypointLineExtra = 7 + 1 + 5 + 1;

}  // namespace

std::optional<Waypoint> MakeWaypoint(const std::u16string& path, const std::u16string& title) {
    LineFile file;
    if (platform::OpenLines(ToUtf8(path), file) != 0)
        return std::nullopt;
    PositionsRecord record;
    const bool gotLine = ReadPositionsFile(file, record);
    file.close();
    // A file that opens but starts with another kind of sentence is refused here, before any field
    // of the record is used.
    if (!gotLine || record.code != SentenceCode::Position)
        return std::nullopt;
    Waypoint w;
    w.path = path;
    w.title = title;
    w.latitude = record.colat;
    w.longitude = record.west;
    w.altitude = record.altitude;
    w.approachCourse = record.obsCourse;
    w.hasApproachCourse = record.obsFlag;
    return w;
}

bool ReadRouteLines(LineFile& file, const std::u16string& name, Route& route) {
    route.clear();
    const auto line = std::make_unique<char[]>(RouteLineRoom);
    if (!ReadLine(file, line.get(), RouteLineRoom))
        return false;
    if (ParseSentence(line.get()) != SentenceCode::Route)
        return false;
    route.name = name;
    // The header values are copied out now, because the waypoint lines below go through the same
    // parser and navState.
    route.toNext = navState.routeToNext;
    route.toNextRadius = navState.routeRadius;
    route.loop = navState.routeLoop;
    while (ReadLine(file, line.get(), RouteLineRoom)) {
        if (ParseSentence(line.get()) != SentenceCode::Waypoint)
            continue;
        // The line's texts come back through navState, as every file line read through the
        // sentence parser does; the positions file goes through the parser too, and would
        // overwrite them: take the texts first.
        const std::u16string path = navState.wptPath;
        const std::u16string title = navState.wptTitle;
        std::optional<Waypoint> w = MakeWaypoint(path, title);
        if (!w) {
            w.emplace();
            w->path = path;
            w->title = title;
            w->readable = false;
        }
        route.append(std::move(*w));
    }
    return true;
}

RouteTextFault CheckRouteText(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c == u',' || c == u'*')
            return RouteTextFault::Separator;
        if (c == u'\n' || c == u'\r' || c == u'\0')
            return RouteTextFault::LineEnd;
    }
    // A round trip finds characters the code page lacks: "é" comes back unchanged, a Cyrillic
    // letter does not.
    if (FromWindows1252(ToWindows1252(text)) != text)
        return RouteTextFault::NotInCodePage;
    return RouteTextFault::None;
}

RouteTextFault CheckWaypointTexts(std::u16string_view title, std::u16string_view path) {
    if (const RouteTextFault f = CheckRouteText(title); f != RouteTextFault::None)
        return f;
    if (const RouteTextFault f = CheckRouteText(path); f != RouteTextFault::None)
        return f;
    // One byte per character once they pass the code-page check.
    if (title.size() + path.size() + WaypointLineExtra > RouteLineRoom)
        return RouteTextFault::TooLong;
    return RouteTextFault::None;
}

// To-next set, radius "100" and no loop give "$GPRT,1,100,0*12" and the line end.
std::string RouteHeaderLine(const RouteHeader& header) {
    std::string line = header.toNext ? "$GPRT,1," : "$GPRT,0,";
    line += ToWindows1252(header.radiusText);
    line += header.loop ? ",1*12\r\n" : ",0*12\r\n";
    return line;
}

std::string WaypointLine(std::u16string_view title, std::u16string_view path) {
    std::string line = "$GPWPT,";
    line += ToWindows1252(title);
    line += ',';
    line += ToWindows1252(path);
    line += "*12\r\n";
    return line;
}

bool IsWholeNumberText(std::u16string_view text) {
    const bool negative = !text.empty() && text.front() == u'-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // The digits are compared without their sign, so the limit depends on it: 2147483648 passes
    // after a "-" and fails without one.
    const int64_t limit = negative ? -int64_t{INT32_MIN} : int64_t{INT32_MAX};
    int64_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Testing after each digit stops a long text well before value could overflow 64 bits.
        if (value > limit)
            return false;
    }
    return true;
}

RouteFileText RouteFileBytes(const RouteHeader& header, const Route& route) {
    RouteFileText out;
    // A number's digits hold no separator and fit any line.
    if (!IsWholeNumberText(header.radiusText)) {
        out.fault = RouteTextFault::NotAWholeNumber;
        return out;
    }
    // All waypoints are checked before any byte is built, so a fault leaves bytes empty and never
    // half a file. Callers have to look at fault first.
    for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w)) {
        out.fault = CheckWaypointTexts(w->title, w->path);
        if (out.fault != RouteTextFault::None) {
            // Points into route, so it is usable only while the route keeps that waypoint.
            out.faulty = w;
            return out;
        }
    }
    out.bytes = RouteHeaderLine(header);
    for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w))
        out.bytes += WaypointLine(w->title, w->path);
    return out;
}

}  // namespace marvenna
