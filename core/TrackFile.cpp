/*
 * Turns track points into 16-byte records and back by passing each double's bit pattern through a
 * 64-bit integer whose bytes are handled one at a time.
 */
#include "core/TrackFile.h"

#include <bit>
#include <cstring>

namespace marvenna {

namespace {

// The file is little-endian whatever the machine's order is.
uint64_t LoadLittleEndian(const char* bytes) {
    uint64_t value = 0;
    // Begins with the most significant byte; without the unsigned cast a byte from 0x80 up could
    // sign-extend over the bits already gathered.
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

void StoreLittleEndian(uint64_t value, char* bytes) {
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

}  // namespace

void DecodeTrackRecords(std::string_view bytes, std::vector<TrackPoint>& out) {
    // 40 bytes give 2 records; the last 8 are never read.
    const size_t count = bytes.size() / TrackRecordBytes;
    out.resize(count);
    const char* record = bytes.data();
    for (size_t i = 0; i < count; ++i, record += TrackRecordBytes) {
        out[i].colat = std::bit_cast<double>(LoadLittleEndian(record));
        out[i].west = std::bit_cast<double>(LoadLittleEndian(record + 8));
    }
}

std::array<char, TrackRecordBytes> EncodeTrackRecord(const TrackPoint& point) {
    std::array<char, TrackRecordBytes> record{};
    StoreLittleEndian(std::bit_cast<uint64_t>(point.colat), record.data());
    StoreLittleEndian(std::bit_cast<uint64_t>(point.west), record.data() + 8);
    return record;
}

}  // namespace marvenna
