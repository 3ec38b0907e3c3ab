#include "route/RouteFileGlue.h"

#include "core/LineFile.h"
#include "core/Windows1252.h"

namespace marvenna {

bool ReadRouteFile(Route& route, platform::Prompts& prompts) {
    const platform::FileChoice choice = prompts.openFile(RouteOpenFilter, u"");
    if (!choice.chosen)
        return false;
    return ReadChosenRouteFile(route, choice, prompts);
}

bool ReadChosenRouteFile(Route& route, const platform::FileChoice& choice,
                         platform::Prompts& prompts) {
    LineFile file;
    if (!OpenForSharedReading(ToUtf8(choice.path), file))
        return false;
    const bool isRoute =
        ReadRouteLines(file, choice.title, route, [&prompts](const std::u16string& path) {
            prompts.messageBox(u"can't read File! ", path, platform::BoxStyle::OkForeground);
        });
    file.close();
    if (!isRoute)
        prompts.messageBox(u"No Route File ", choice.path, platform::BoxStyle::OkForeground);
    return true;
}

bool SaveRouteFile(const Route& route, const RouteHeader& header, platform::Prompts& prompts) {
    if (route.isEmpty())
        return false;
    const RouteFileText text = RouteFileBytes(header, route);
    if (text.fault != RouteTextFault::None) {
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
    int error = 0;
    if (!ReplaceFileAtomically(ToUtf8(choice.path), text.bytes, error)) {
        prompts.messageBox(u"can't save File! ", u"Error", platform::BoxStyle::OkForeground);
        return false;
    }
    return true;
}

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
    }
    return u"";
}

}  // namespace marvenna
