#pragma once
// Choosing one track or route of a GPX file, for the map's Trk > Import GPX... and the route
// editor's Import GPX...: the open dialog, a box (the file's name as caption) when the file
// cannot be read or holds none of that kind, and a list when it holds several. Through the
// Prompts interface only, without Qt of its own.

#include <optional>

#include "gpx/GpxConvert.h"
#include "platform/widgets/Prompts.h"

namespace marvenna {

inline constexpr char16_t GpxFilter[] = u"GPX|*.gpx||";

enum class GpxPartKind { Track, Route };

struct GpxChoice {
    platform::FileChoice file;
    size_t index = 0;  // of the part chosen, among the file's parts of that kind
};

// Nothing when the dialog or the list was cancelled, or the box was shown.
std::optional<GpxChoice> ChooseGpxPart(platform::Prompts& prompts, GpxPartKind kind);

}  // namespace marvenna
