#pragma once
// Route files (".wpt"): 8-bit text (Windows-1252), lines ending with "\r\n",
//   $GPRT,<to-next 1|0>,<radius text>,<loop 1|0>*12
//   $GPWPT,<title>,<path of the positions file>*12      one line per waypoint, in route order
// read through the line reader and the sentence parser, which splits fields at "," and "*":
// nothing is escaped, so no title, path or radius text may hold either (nor a line end).
// Also how a waypoint is made from its positions file.
//
// No Qt: the file dialogs and message boxes belong to the screens, which hand in the chosen
// path and show what these functions report. User-interface thread only (the reader goes
// through the sentence parser, which writes navState).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/LineFile.h"
#include "route/RouteModel.h"

namespace marvenna {

// The file dialogs' filters: reading offers ".txt" too, saving only ".WPT".
inline constexpr const char16_t* RouteOpenFilter = u"Route|*.wpt|txt|*.txt||";
inline constexpr const char16_t* RouteSaveFilter = u"Route|*.WPT||";

// Room of the reader's line buffer, line feed and terminating zero included [bytes]. A path
// the system can open is shorter than 4096 bytes and a file name shorter than 256, so a
// waypoint line of an openable positions file always fits; the writer refuses what would not
// (RouteTextFault::TooLong), so that whatever is written reads back.
inline constexpr size_t RouteLineRoom = 16 * 1024;

// Route and positions files are opened for reading through platform::OpenLines (a regular
// file only, without waiting, with a shared lock) and replaced through the one atomic replace
// (platform/io/ReplaceFile.h).

// A waypoint from its positions file: the first line goes through the sentence parser, and
// the position, altitude and OBS course are the position-file fields of navState after it.
// nullopt when the file cannot be opened or is no positions file (no line, or a first line
// that is no "$GPHOM" sentence: a route file, a track), so that no waypoint takes the
// position another file left in navState. `path` is opened as UTF-8.
std::optional<Waypoint> MakeWaypoint(const std::u16string& path, const std::u16string& title);

// Reads a route file from `file` into `route`: empties the route; a first line that is no
// "$GPRT" sentence (also no line at all) makes it no route file (false, the route stays
// empty). Otherwise `name` becomes the route's name, the header gives toNext, toNextRadius
// and loop, and every following "$GPWPT" line appends a waypoint made from its positions
// file, in file order; other lines are skipped. A waypoint whose positions file cannot be
// read (MakeWaypoint) is kept with its title and path and `readable` false, so that saving
// the route again loses none. Bytes after the last line feed are not a line; a line longer
// than RouteLineRoom reads as an empty one (skipped).
bool ReadRouteLines(LineFile& file, const std::u16string& name, Route& route);

// Why a text cannot go into a route file as it is.
enum class RouteTextFault {
    None,
    Separator,        // holds "," or "*", where the reader would split it
    LineEnd,          // holds a line feed, carriage return or zero byte
    NotInCodePage,    // holds a character Windows-1252 cannot carry: it would read back changed
    TooLong,          // the waypoint's line would not fit RouteLineRoom
    NotAWholeNumber,  // a radius text that would not read back as the number it shows
};
RouteTextFault CheckRouteText(std::u16string_view text);
// Both texts, and the length of their line.
RouteTextFault CheckWaypointTexts(std::u16string_view title, std::u16string_view path);

// The header as the editor's controls give it at the moment of saving.
struct RouteHeader {
    bool toNext = false;
    std::u16string radiusText;  // as typed
    bool loop = false;
};

// The lines as they are written, "\r\n" included. Texts go through the 8-bit conversion
// unchecked: call the checks first.
std::string RouteHeaderLine(const RouteHeader& header);
std::string WaypointLine(std::u16string_view title, std::u16string_view path);

// A radius text the file carries so that it reads back as typed: a whole number of metres,
// digits with a "-" in front or not ("-1" is what a route without to-next shows), that fits
// 32 bits. Anything else ("abc", "1,5", "", " 5") would read back as another number.
bool IsWholeNumberText(std::u16string_view text);

// The whole file for `route` with `header`; nullopt when the radius text or a waypoint
// cannot be written so that it reads back (`fault` says why, `faulty` is the waypoint, or
// nullptr for the radius text).
struct RouteFileText {
    std::string bytes;
    RouteTextFault fault = RouteTextFault::None;
    const Waypoint* faulty = nullptr;
};
RouteFileText RouteFileBytes(const RouteHeader& header, const Route& route);

}  // namespace marvenna
