#pragma once
// One routine reads every sentence the program meets: NMEA 0183 from the receiver (GGA, VTG,
// GSA, GSV, RMC of the GP talker, and of the talkers the multi-GNSS option accepts, see
// core/Gnss.h) and the program's own file lines (positions, routes, map calibration). It
// stores what the sentence carries into navState and says which it was.
// User-interface thread only. Never fails: damaged input is read as far as its fields go;
// the checksum is not verified.

#include <cstdint>
#include <string_view>

namespace marvenna {

enum class SentenceCode : uint8_t {
    Gga = 1,
    Vtg = 2,
    Gsa = 3,
    Gsv = 4,  // with fields 1 and 2 present
    Rmc = 5,
    Route = 247,        // "$GPRT"
    Waypoint = 248,     // "$GPWPT"
    MapName = 249,      // "$GPMAP"
    MapTop = 250,       // "$GPMT"
    MapBottom = 251,    // "$GPMB"
    MapLeft = 252,      // "$GPML"
    MapRight = 253,     // "$GPMR"
    Position = 254,     // "$GPHOM"
    Other = 255,
};

// Up to this many fields are kept (0 to 19, field 0 being the name with its "$").
inline constexpr int MaxSentenceFields = 20;

// The fields of one sentence, views into the caller's text; a field the sentence does not
// reach is empty. A "," closes a field, a "*" closes it and ends the split, and so does the
// end of the text or the closing of field 19.
struct SentenceFields {
    std::string_view field[MaxSentenceFields];
    int count = 0;  // fields closed
};
void SplitSentence(std::string_view text, SentenceFields& out);

// What one ParseSentence wrote, as a mask of groups of navState fields, for readers that
// keep those fields formatted as text: a group's bit is clear when the sentence touched none
// of its fields (it is also set on a write that leaves the values as they were).
using ParseChanges = uint32_t;
inline constexpr ParseChanges ChangedUtcText = 1u << 0;     // utcText (GGA)
inline constexpr ParseChanges ChangedSatellites = 1u << 1;  // the GP table's prn, elevation,
                                                            // azimuth, snr and used (GSV,
                                                            // GSA), and gnssSky
inline constexpr ParseChanges ChangedDopTexts = 1u << 2;    // hdopText and vdopText (GSA)

// `text`: zero-terminated, beginning with the "$" of the name; it is read up to its first
// zero byte.
SentenceCode ParseSentence(const char* text);
// The same over a text of known length (stops at an embedded zero byte all the same).
SentenceCode ParseSentence(std::string_view text);
// The same, with what it wrote in `changed` (0 when nothing of the groups above).
SentenceCode ParseSentence(std::string_view text, ParseChanges& changed);

}  // namespace marvenna
