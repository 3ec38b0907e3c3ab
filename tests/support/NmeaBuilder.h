#pragma once
// NMEA 0183 sentences for tests, with the checksum computed here rather than by hand:
// "$" + body + "*HH\r\n", HH the exclusive or of every character of the body. A test that
// means a sentence to be damaged writes it out as it stands instead.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace marvenna::test {

// The checksum of `body`, the characters between "$" and "*".
inline uint8_t NmeaChecksum(std::string_view body) {
    uint8_t sum = 0;
    for (const char c : body) sum ^= static_cast<uint8_t>(c);
    return sum;
}

// "$BODY*HH\r\n".
inline std::string NmeaSentence(std::string_view body) {
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(body));
    std::string sentence = "$";
    sentence.append(body).append(tail);
    return sentence;
}

// The fields joined by commas, the talker and type first: NmeaSentence({"GPGSA", "A", "3"}).
inline std::string NmeaSentence(std::initializer_list<std::string_view> fields) {
    std::string body;
    for (const std::string_view field : fields) {
        if (!body.empty())
            body += ',';
        body.append(field);
    }
    return NmeaSentence(body);
}

}  // namespace marvenna::test
