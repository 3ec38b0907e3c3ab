#pragma once
// Track files (".trk"): the points of a recorded track as consecutive 16-byte records, each the
// point's colatitude then its west longitude [deg], IEEE 754 doubles, little-endian. Written by
// the track recording, read by the map's track overlay and by track following. No Qt.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace marvenna {

// One point in the internal angular forms of NavState.
struct TrackPoint {
    double colat = 0.0;  // [deg] 0 at the north pole .. 180
    double west = 0.0;   // [deg] positive west
    friend bool operator==(const TrackPoint&, const TrackPoint&) = default;
};

inline constexpr size_t TrackRecordBytes = 16;
// A track needs two points to have a line and a view.
inline constexpr size_t TrackMinimumPoints = 2;

// Number of whole records in a file of `length` bytes; a trailing part of a record is not one.
inline uint64_t TrackPointCount(uint64_t length) {
    return length / TrackRecordBytes;
}

// Decodes the whole records of `bytes` in file order into `out` (replacing what it held); a
// trailing part of a record is ignored.
void DecodeTrackRecords(std::string_view bytes, std::vector<TrackPoint>& out);

// The 16 bytes of one record.
std::array<char, TrackRecordBytes> EncodeTrackRecord(const TrackPoint& point);

// The length a track file is cut back to before records are appended to it, so that new
// records start on a record boundary: a part of a record left by an interrupted write (a crash,
// a removed card) is dropped; every whole record before it stays.
inline uint64_t AlignedTrackLength(uint64_t length) {
    return length - length % TrackRecordBytes;
}

}  // namespace marvenna
