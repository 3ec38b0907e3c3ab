/*
 * Puts the file dialogs and message boxes around reading and writing a route. Reading opens the
 * chosen file, lets ReadRouteLines fill the route and then walks that route for waypoints to
 * report. Saving builds and checks all the bytes in memory before the dialog, and touches the disk
 * only once a name is chosen.
 */
#include "route/RouteFileGlue.h"

#include "core/LineFile.h"
#include "core/Windows1252.h"
#include "platform/io/Files.h"
#include "platform/io/ReplaceFile.h"

namespace marvenna {

namespace {

// Titles named in the box about unreadable waypoints; the rest are counted. Ten short
// titles fill the box at 240 x 320 without pushing its button off the screen.
constexpr size_t UnreadableTitlesNamed = 10;

// std::to_string gives only narrow text; its digits are ASCII, so widening each char yields the
// same characters in UTF-16.
std::u16string Decimal(size_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

bool ReadRouteFile(Route& route, platform::Prompts& prompts) {
    const platform::FileChoice choice = prompts.openFile(RouteOpenFilter, u"");
    if (!choice.chosen)
        return false;
    return ReadChosenRouteFile(route, choice, prompts);
}

bool ReadChosenRouteFile(Route& route, const platform::FileChoice& choice,
                         platform::Prompts& prompts) {
    LineFile file;
    // Nonzero is an open error. Returning before ReadRouteLines is what leaves the caller's route
    // as it was.
    if (platform::OpenLines(ToUtf8(choice.path), file) != 0)
        return false;
    const bool isRoute = ReadRouteLines(file, choice.title, route);
    file.close();
    if (!isRoute) {
        prompts.messageBox(u"No Route File ", choice.path, platform::BoxStyle::OkForeground);
        return true;
    }
    std::vector<std::u16string> unreadable;
    // Runs only on a route just filled by ReadRouteLines. The titles are collected first so that
    // one box can name them together, however many there are.
    for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w)) {
        if (!w->readable)
            unreadable.push_back(w->title);
    }
    if (!unreadable.empty()) {
        prompts.messageBox(UnreadableWaypointsText(unreadable), choice.path,
                           platform::BoxStyle::OkForeground);
    }
    return true;
}

// Twelve titles give "12 waypoints could not be read: ", the first ten titles and " and 2 more";
// exactly ten give no tail. The caller passes a list that is not empty.
std::u16string UnreadableWaypointsText(const std::vector<std::u16string>& titles) {
    std::u16string text = Decimal(titles.size());
    text +=
        titles.size() == 1 ? u" waypoint could not be read: " : u" waypoints could not be read: ";
    for (size_t i = 0; i < titles.size() && i < UnreadableTitlesNamed; ++i) {
        if (i > 0)
            text += u", ";
        text += titles[i].empty() ? u"(no title)" : titles[i];
    }
    if (titles.size() > UnreadableTitlesNamed)
        text += u" and " + Decimal(titles.size() - UnreadableTitlesNamed) + u" more";
    return text;
}

bool SaveRouteFile(const Route& route, const RouteHeader& header, platform::Prompts& prompts,
                   std::u16string* savedName) {
    if (route.isEmpty())
        return false;
    const RouteFileText text = RouteFileBytes(header, route);
    if (text.fault != RouteTextFault::None) {
        // A null `faulty` means that the fault lies in the header's radius text; otherwise it
        // points at the waypoint whose path becomes the caption.
        if (text.faulty == nullptr) {
            prompts.messageBox(u"can't save File! The radius " + RouteTextFaultText(text.fault),
                               u"Error", platform::BoxStyle::OkForeground);
        } else {
            prompts.messageBox(
                u"can't save File! The waypoint's title or path " + RouteTextFaultText(text.fault),
                text.faulty->path, platform::BoxStyle::OkForeground);
        }
        return false;
    }
    const platform::FileChoice choice = prompts.saveFile(RouteSaveFilter, u"");
    if (!choice.chosen)
        return false;
    if (ReplaceFileAtomically(ToUtf8(choice.path), text.bytes) != 0) {
        prompts.messageBox(u"can't save File! ", u"Error", platform::BoxStyle::OkForeground);
        return false;
    }
    // Reached only after the replacement succeeded, so the caller's string is unchanged when the
    // save is refused, cancelled or fails.
    if (savedName != nullptr)
        *savedName = choice.name;
    return true;
}

// Each text finishes a sentence the caller began, as in "The radius " followed by "is too long for
// a route file.". None leaves the switch and gives empty text.
std::u16string RouteTextFaultText(RouteTextFault fault) {
    switch (fault) {
        case RouteTextFault::None:
            break;
        case RouteTextFault::Separator:
            return u"holds \",\" or \"*\", which a route file cannot carry.";
        case RouteTextFault::LineEnd:
            return u"holds a line break, which a route file cannot carry.";
        case RouteTextFault::NotInCodePage:
            return u"holds characters a route file cannot carry.";
        case RouteTextFault::TooLong:
            return u"is too long for a route file.";
        case RouteTextFault::NotAWholeNumber:
            return u"is no whole number of metres.";
    }
    return u"";
}

}  // namespace marvenna
