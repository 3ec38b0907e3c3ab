#pragma once
// Route files with the user: the file dialogs and the message boxes around the reader and the
// writer of RouteFile.h. Used by the route editor and by the route panel that follows a route.
// User-interface thread only.

#include <string>
#include <vector>

#include "platform/widgets/Prompts.h"
#include "route/RouteFile.h"
#include "route/RouteModel.h"

namespace marvenna {

// Asks for a route file ("Route|*.wpt|txt|*.txt||") and reads it into `route`. Cancelled, or
// a file that cannot be opened: false, the route unchanged, nothing reported. Otherwise the
// route is replaced (true): "No Route File " with the file's path as caption (the route left
// empty) when its first line is no route header; and when waypoints could not be read (they
// stay in the route, not readable), one box for all of them (UnreadableWaypointsText) with
// the file's path as caption.
bool ReadRouteFile(Route& route, platform::Prompts& prompts);
// The same for a file chosen already (`choice.path`, its title the route's name).
bool ReadChosenRouteFile(Route& route, const platform::FileChoice& choice,
                         platform::Prompts& prompts);

// "3 waypoints could not be read: A, B, C" for the titles of `titles` (an empty title reads
// "(no title)"); after ten of them the rest are counted ("and 20 more").
std::u16string UnreadableWaypointsText(const std::vector<std::u16string>& titles);

// Saves `route` with `header` (the editor's controls at this moment) through the save dialog
// ("Route|*.WPT||"). Nothing at all for a route without waypoints. A radius text or a
// waypoint the file could not carry so that it reads back is refused with a message box
// before the dialog, and nothing is written. "can't save File! " (caption "Error") when the
// file cannot be written; the former file then stays as it was. True when the file was
// written; then `savedName` (when given) holds the file's name with its extension.
bool SaveRouteFile(const Route& route, const RouteHeader& header, platform::Prompts& prompts,
                   std::u16string* savedName = nullptr);

// Why a text cannot go into a route file, as the end of a message ("it holds ...").
std::u16string RouteTextFaultText(RouteTextFault fault);

}  // namespace marvenna
