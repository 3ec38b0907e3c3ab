// Received team messages: whatever a broker delivers, the reader never fails unsafely, and a
// report it takes is written back as JSON that reads as the same report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "team/TeamReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace marvenna::team;
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<TeamReport> report = DecodeTeamReport(message, why);
    if (!report) {
        if (why.empty())
            std::abort();  // a refusal always says why
        return 0;
    }
    if (!IsTeamName(report->name) && report->name.find_first_of("/+#") == std::string::npos)
        std::abort();  // a name it took is one a device may have, but for topic characters
    std::string again;
    const std::optional<TeamReport> back = DecodeTeamReport(EncodeTeamReport(*report), again);
    if (!back)
        std::abort();
    // Six decimals of a degree are what a report carries.
    TeamReport rounded = *report;
    rounded.lat = back->lat;
    rounded.lon = back->lon;
    if (!(*back == rounded))
        std::abort();
    if (std::abs(back->lat - report->lat) > 6e-7 || std::abs(back->lon - report->lon) > 6e-7)
        std::abort();
    return 0;
}
