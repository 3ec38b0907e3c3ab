#pragma once
// The checksum of a received NMEA sentence: the two hexadecimal digits after its "*" are the
// exclusive-or of every byte between the "$" and the "*". The parser never looks at them (a
// sentence damaged in transit is read as far as its fields go); the sentence assembler checks
// them when the user asks for it ("VerifyChecksums"). No Qt.

#include <string_view>

namespace marvenna {

enum class ChecksumCheck {
    Absent,  // no "*", or nothing between the "*" and the line end
    Right,   // two hexadecimal digits (either case) that match
    Wrong,   // anything else after the "*": digits that do not match, one or three digits,
             // a byte that is no hexadecimal digit
};

// `line` is a sentence from its "$" through its line end ("\r\n", "\n" or none).
ChecksumCheck CheckSentenceChecksum(std::string_view line);

}  // namespace marvenna
