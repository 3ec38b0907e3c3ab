/*
 * Leads from the open dialog to one part of a GPX file: the file is listed, its tracks or routes
 * are taken according to the kind, and the result carries the file with a zero-based index.
 */
#include "route/GpxChoice.h"

#include <string>
#include <vector>

#include "core/Windows1252.h"

namespace marvenna {

std::optional<GpxChoice> ChooseGpxPart(platform::Prompts& prompts, GpxPartKind kind) {
    const bool tracks = kind == GpxPartKind::Track;
    GpxChoice choice;
    choice.file = prompts.openFile(GpxFilter, u"");
    if (!choice.file.chosen)
        return std::nullopt;
    gpx::GpxContents contents;
    std::string message;
    const bool read = gpx::ListGpx(ToUtf8(choice.file.path), contents, message);
    const std::vector<gpx::GpxPart>& parts = tracks ? contents.tracks : contents.routes;
    // The box prefers the message from ListGpx and falls back to the fixed text for the kind.
    if (!read || parts.empty()) {
        prompts.messageBox(message.empty()
                               ? (tracks ? u"no track in the file" : u"no route in the file")
                               : WideFileName(message),
                           choice.file.name, platform::BoxStyle::OkForeground);
        return std::nullopt;
    }
    // A single part needs no list and keeps index 0. With three parts the labels count from 1 to
    // 3, while choosing the second gives index 1.
    if (parts.size() > 1) {
        std::vector<std::u16string> items;
        for (size_t i = 0; i < parts.size(); ++i)
            items.push_back(
                WideFileName(gpx::PartLabel(parts[i], tracks ? "track" : "route", i + 1)));
        const int chosen = prompts.chooseItem(tracks ? u"Tracks" : u"Routes", items);
        if (chosen < 0)
            return std::nullopt;
        choice.index = static_cast<size_t>(chosen);
    }
    return choice;
}

}  // namespace marvenna
