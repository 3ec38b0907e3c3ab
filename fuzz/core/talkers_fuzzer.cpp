// Any bytes as lines of sentences, read with every multi-GNSS talker accepted. Checked: the
// table keeps within its room, holds no entry past its count, marks an entry used exactly
// when the last GSA of its constellation listed it, and every GSV cycle stores no more than
// it announced; and the GP lines alone, read with and without the option, leave navState
// the same (the option changes nothing the GP talker did).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Gnss.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"

using namespace marvenna;

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        lines.back().push_back(static_cast<char>(data[i]));
        if (data[i] == '\n')
            lines.emplace_back();
    }
    return lines;
}

bool IsGp(const std::string& line) {
    return line.rfind("$GP", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = Lines(data, size);

    // Everything, with the option.
    navState = NavState{};
    gnssSky = GnssSky();
    acceptedTalkers = ParseTalkerList("GN,GL,GA,GB,BD,GQ,GI");
    for (const std::string& line : lines) {
        ParseSentence(line.c_str());
        const GnssSky& sky = gnssSky;
        Check(sky.count >= 0 && sky.count <= GnssSatelliteCount);
        for (int i = sky.count; i < GnssSatelliteCount; ++i) {
            Check(sky.satellites[i] == GnssSatellite{});
        }
        for (int i = 0; i < sky.count; ++i) {
            const GnssSatellite& s = sky.satellites[i];
            const int c = static_cast<int>(s.system);
            Check(c >= 0 && c < ConstellationCount && s.source < GsvSourceCount);
            bool listed = false;
            for (int k = 0; k < sky.usedCount[c]; ++k) listed |= sky.usedPrn[c][k] == s.entry.prn;
            Check(s.entry.used == listed);
        }
        for (int source = 0; source < GsvSourceCount; ++source) {
            Check(sky.fill[source] >= 0);
            Check(sky.fill[source] <= sky.inView[source] || sky.fill[source] == 0);
        }
    }

    // The GP lines alone, with and without the option.
    std::vector<std::string> gp;
    for (const std::string& line : lines) {
        if (IsGp(line))
            gp.push_back(line);
    }
    navState = NavState{};
    for (const std::string& line : gp) ParseSentence(line.c_str());
    const NavState with = navState;
    acceptedTalkers = TalkerSet{};
    navState = NavState{};
    for (const std::string& line : gp) ParseSentence(line.c_str());
    Check(navState == with);
    return 0;
}
