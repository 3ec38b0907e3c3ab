#pragma once
// SHA-256 (FIPS 180-4) of a byte string: names that must tell long texts apart in a few
// bytes, such as the user's calibration files named after an image's whole path. No Qt.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace marvenna {

std::array<uint8_t, 32> Sha256(std::string_view bytes);

// The digest as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace marvenna
