// Any bytes as a positions file: the first line through the line reader and the parser, as
// the Go-To panel and the Trace screen read it. Besides not crashing: a position that the
// typed variant can hold comes back from the written line as it was read (to the written
// ten-thousandths of a minute), and the written line fits the readers' line room.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/NavState.h"
#include "core/PositionsFile.h"

using namespace marvenna;

namespace {

// A ten-thousandth of a minute [deg], and some room for the binary fractions.
constexpr double WrittenPrecision = 1.0 / 600000.0 + 1e-9;

bool Read(const char* data, size_t size, PositionsRecord& out) {
    LineFile file;
    file.openMemory(data, size);
    return ReadPositionsFile(file, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    navState = NavState{};
    PositionsRecord record;
    if (!Read(reinterpret_cast<const char*>(data), size, record))
        return 0;
    if (record.code != SentenceCode::Position)
        return 0;
    if (!(record.colat >= 0.0 && record.colat <= 180.0 && record.west >= -180.0 &&
          record.west <= 180.0 && record.obsCourse >= 0 && record.obsCourse <= 359))
        return 0;

    const std::string line = TypedPositionsLine(record.colat, record.west, record.altitude,
                                                record.obsFlag, record.obsCourse);
    if (line.size() + 1 > PositionsLineRoom)
        std::abort();
    PositionsRecord back;
    if (!Read(line.data(), line.size(), back) || back.code != SentenceCode::Position)
        std::abort();
    if (std::fabs(back.colat - record.colat) > WrittenPrecision ||
        std::fabs(back.west - record.west) > WrittenPrecision || back.altitude != record.altitude ||
        back.obsFlag != record.obsFlag || back.obsCourse != record.obsCourse)
        std::abort();
    return 0;
}
