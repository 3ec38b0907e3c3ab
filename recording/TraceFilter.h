#pragma once
// Which received sentences a trace recording keeps: one flag per sentence type of the
// receiver, GGA and RMC on at the start of every run (the flags are not stored). No Qt.

#include <cstdint>

#include "core/SentenceParser.h"

namespace marvenna::recording {

struct TraceFilter {
    bool gga = true;
    bool vtg = false;
    bool gsa = false;
    bool gsv = false;
    bool rmc = true;

    // The flag of a receiver sentence type (codes 1 to 5); null for every other code.
    bool* flagOf(SentenceCode code);
    const bool* flagOf(SentenceCode code) const;
    // Inverts the flag of `code`; other codes do nothing.
    void toggle(SentenceCode code);

    friend bool operator==(const TraceFilter&, const TraceFilter&) = default;
};

// True for the five sentence types of the receiver (GGA, VTG, GSA, GSV, RMC).
bool IsReceiverSentence(SentenceCode code);

// Whether a trace keeps a sentence of `code`: only while the last GGA that carried a
// satellites field reported satellites in use, only the receiver's five types, and only
// those whose flag is on. The program's own sentences never go into a trace.
bool TraceKeeps(const TraceFilter& filter, SentenceCode code, int32_t satsInUse);

// Whether a track keeps the fix of this sentence: a GGA with satellites in use.
bool TrackKeeps(SentenceCode code, int32_t satsInUse);

}  // namespace marvenna::recording
