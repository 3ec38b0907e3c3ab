/*
 * Compares the exclusive-or of the bytes before the first "*" with the two digits after it;
 * "$A*41" is Right, as 4 * 16 + 1 is the code of "A".
 */
#include "core/NmeaChecksum.h"

#include <cstdint>

#include "core/NumberReading.h"

namespace marvenna {

ChecksumCheck CheckSentenceChecksum(std::string_view line) {
    const size_t star = line.find('*');
    if (star == std::string_view::npos)
        return ChecksumCheck::Absent;
    std::string_view given = line.substr(star + 1);
    // The line feed goes first, since the carriage return is last only once it is gone.
    if (!given.empty() && given.back() == '\n')
        given.remove_suffix(1);
    if (!given.empty() && given.back() == '\r')
        given.remove_suffix(1);
    if (given.empty())
        return ChecksumCheck::Absent;

    const size_t first = line.empty() || line.front() != '$' ? 0 : 1;
    uint8_t sum = 0;
    for (size_t i = first; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
    // Any other leftover byte, even a trailing space, makes the length differ from 2.
    if (given.size() != 2)
        return ChecksumCheck::Wrong;
    const int high = HexDigitValue(given[0]);
    const int low = HexDigitValue(given[1]);
    if (high < 0 || low < 0)
        return ChecksumCheck::Wrong;
    return high * 16 + low == sum ? ChecksumCheck::Right : ChecksumCheck::Wrong;
}

}  // namespace marvenna
