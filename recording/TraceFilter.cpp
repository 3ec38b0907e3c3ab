/*
 * Decides which received sentences go into a trace or a track; the trace test and the toggle share
 * one flag lookup, so a code without a flag is neither kept nor toggled.
 */
#include "recording/TraceFilter.h"

namespace marvenna::recording {

bool* TraceFilter::flagOf(SentenceCode code) {
    // The cast to const picks the other overload; without it this method would call itself without
    // end.
    return const_cast<bool*>(static_cast<const TraceFilter&>(*this).flagOf(code));
}

const bool* TraceFilter::flagOf(SentenceCode code) const {
    switch (code) {
        case SentenceCode::Gga:
            return &gga;
        case SentenceCode::Vtg:
            return &vtg;
        case SentenceCode::Gsa:
            return &gsa;
        case SentenceCode::Gsv:
            return &gsv;
        case SentenceCode::Rmc:
            return &rmc;
        default:
            return nullptr;
    }
}

void TraceFilter::toggle(SentenceCode code) {
    if (bool* flag = flagOf(code))
        *flag = !*flag;
}

bool IsReceiverSentence(SentenceCode code) {
    // Relies on the five codes being consecutive, from Gga to Rmc.
    return code >= SentenceCode::Gga && code <= SentenceCode::Rmc;
}

bool TraceKeeps(const TraceFilter& filter, SentenceCode code, int32_t satsInUse) {
    if (satsInUse == 0)
        return false;
    const bool* flag = filter.flagOf(code);
    return flag != nullptr && *flag;
}

bool TrackKeeps(SentenceCode code, int32_t satsInUse) {
    return code == SentenceCode::Gga && satsInUse != 0;
}

}  // namespace marvenna::recording
