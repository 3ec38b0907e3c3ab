// Any bytes as a run of sentences (one a line; the first byte picks the accepted talkers),
// parsed from a fresh record by the program's parser and by the reference copy of it kept
// with the core tests: the return code, the change mask, navState and gnssSky the same after
// every sentence.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/Gnss.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "tests/core/ReferenceSentenceParser.h"

using namespace marvenna;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    acceptedTalkers = TalkerSet{};
    acceptedTalkers.bits = data[0] % 4 == 0 ? 0u : data[0] & ((1u << TalkerCount) - 1);
    navState = NavState{};
    navState.geoidSeparation = 48;
    gnssSky = GnssSky{};
    NavState referenceNav = navState;
    GnssSky referenceSky = gnssSky;

    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);

        ParseChanges changed = 0;
        const SentenceCode code = ParseSentence(line, changed);
        std::swap(navState, referenceNav);
        std::swap(gnssSky, referenceSky);
        ParseChanges referenceChanged = 0;
        const SentenceCode referenceCode = reference::ParseSentence(line, referenceChanged);
        std::swap(navState, referenceNav);
        std::swap(gnssSky, referenceSky);
        if (code != referenceCode || changed != referenceChanged ||
            !reference::SameRecord(navState, referenceNav) || !(gnssSky == referenceSky))
            std::abort();
    }
    return 0;
}
