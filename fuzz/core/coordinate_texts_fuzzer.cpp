// Any bytes as what a user types into a screen's N/S and E/W fields, in each coordinate format
// (the first byte chooses it; the rest is split at the first line feed, N/S text first), as
// Save Position and the map's T L, B R and Add point read them. Besides not crashing (no
// GeographicLib exception may escape): a position read lies on the earth, and the texts the
// screens then show for it in the same format read back as a position.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/CoordinateFormats.h"

using namespace marvenna;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    constexpr CoordinateFormat Formats[] = {CoordinateFormat::Dms, CoordinateFormat::DecimalMinutes,
                                            CoordinateFormat::DecimalDegrees, CoordinateFormat::Utm,
                                            CoordinateFormat::Mgrs};
    const CoordinateFormat format = Formats[data[0] % 5];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = text.find('\n');
    const std::string_view northSouth = text.substr(0, split);
    const std::string_view eastWest =
        split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    const std::optional<TypedPosition> typed = ParsePositionTexts(northSouth, eastWest, format);
    if (!typed)
        return 0;
    if (!(typed->colat >= 0.0 && typed->colat <= 180.0 && typed->west >= -180.0 &&
          typed->west <= 180.0))
        std::abort();
    const PositionTexts shown = FormatPosition(typed->colat, typed->west, format);
    if (shown.northSouth == "---" || !ParsePositionTexts(shown.northSouth, shown.eastWest, format))
        std::abort();
    return 0;
}
