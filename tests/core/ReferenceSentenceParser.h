#pragma once
// The reference sentence parser of the differential tests (see ReferenceSentenceParser.cpp):
// the same interface as core/SentenceParser.h, the same global records.
#include <string_view>

#include "core/SentenceParser.h"

namespace marvenna::reference {

void SplitSentence(std::string_view text, SentenceFields& out);
SentenceCode ParseSentence(std::string_view text, ParseChanges& changed);
SentenceCode ParseSentence(std::string_view text);
SentenceCode ParseSentence(const char* text);

}  // namespace marvenna::reference

#include <cstring>

#include "core/NavState.h"

namespace marvenna::reference {

// The whole record the same: doubles bit for bit (a damaged field may read NaN), the rest
// with ==.
inline bool SameRecord(NavState a, NavState b) {
    double* da[] = {&a.fixColat, &a.fixWest, &a.targetColat, &a.targetWest, &a.posColat,
                    &a.posWest,  &a.mapTop,  &a.mapBottom,   &a.mapLeft,    &a.mapRight};
    double* db[] = {&b.fixColat, &b.fixWest, &b.targetColat, &b.targetWest, &b.posColat,
                    &b.posWest,  &b.mapTop,  &b.mapBottom,   &b.mapLeft,    &b.mapRight};
    for (size_t i = 0; i < sizeof da / sizeof da[0]; ++i) {
        if (std::memcmp(da[i], db[i], sizeof(double)) != 0)
            return false;
        *db[i] = *da[i];
    }
    return a == b;
}

}  // namespace marvenna::reference
