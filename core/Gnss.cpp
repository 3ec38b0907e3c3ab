#include "core/Gnss.h"

#include <algorithm>

#include "core/NumberReading.h"
#include "core/SentenceParser.h"

namespace marvenna {

TalkerSet acceptedTalkers;
GnssSky gnssSky;

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The constellation of a satellite: by its talker, and for the combined "GN" talker by the
// PRN ranges of NMEA 0183 (GPS 1-32, GLONASS 65-96, QZSS 193-200) and the BeiDou numbers
// 201-263 that receivers used before BeiDou had a talker of its own. Among the GP talker's
// satellites, 33-64 are SBAS, which belongs to no constellation of the sky view's legend,
// and 193-200 QZSS.
Constellation SystemOf(int source, int32_t prn) {
    switch (source) {
        case 0:
            if (prn >= 33 && prn <= 64)
                return Constellation::Other;
            return prn >= 193 && prn <= 200 ? Constellation::Qzss : Constellation::Gps;
        case 1 + static_cast<int>(Talker::Gl):
            return Constellation::Glonass;
        case 1 + static_cast<int>(Talker::Ga):
            return Constellation::Galileo;
        case 1 + static_cast<int>(Talker::Gb):
        case 1 + static_cast<int>(Talker::Bd):
            return Constellation::BeiDou;
        case 1 + static_cast<int>(Talker::Gq):
            return Constellation::Qzss;
        case 1 + static_cast<int>(Talker::Gi):
            return Constellation::NavIc;
        default:
            break;
    }
    if (prn >= 1 && prn <= 32)
        return Constellation::Gps;
    if (prn >= 65 && prn <= 96)
        return Constellation::Glonass;
    if (prn >= 193 && prn <= 200)
        return Constellation::Qzss;
    if (prn >= 201 && prn <= 263)
        return Constellation::BeiDou;
    return Constellation::Other;
}

bool ListedAsUsed(const GnssSky& sky, Constellation system, int32_t prn) {
    const int c = static_cast<int>(system);
    const int32_t* first = sky.usedPrn[c];
    return std::find(first, first + sky.usedCount[c], prn) != first + sky.usedCount[c];
}

}  // namespace

TalkerSet ParseTalkerList(std::string_view text, int* unknown) {
    TalkerSet set;
    int strangers = 0;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ',' || text[at] == ' ')) ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ',' && text[end] != ' ') ++end;
        if (end == at)
            break;
        const std::string_view name = text.substr(at, end - at);
        at = end;
        if (name.size() == 2 && Upper(name[0]) == 'G' && Upper(name[1]) == 'P')
            continue;
        bool known = false;
        for (int t = 0; t < TalkerCount; ++t) {
            if (name.size() == 2 && Upper(name[0]) == TalkerNames[t][0] &&
                Upper(name[1]) == TalkerNames[t][1]) {
                set.add(static_cast<Talker>(t));
                known = true;
            }
        }
        if (!known)
            ++strangers;
    }
    if (unknown != nullptr)
        *unknown = strangers;
    return set;
}

void GnssSkyFromGsv(int source, const SentenceFields& f) {
    GnssSky& sky = gnssSky;
    if (ReadWholeNumber(f.field[2]) == 1) {
        // A new cycle of this talker: its satellites of the last cycle go.
        if (!f.field[3].empty())
            sky.inView[source] = ReadWholeNumber(f.field[3]);
        sky.fill[source] = 0;
        GnssSatellite* end =
            std::remove_if(sky.satellites, sky.satellites + sky.count,
                           [source](const GnssSatellite& s) { return s.source == source; });
        sky.count = static_cast<int32_t>(end - sky.satellites);
        std::fill(end, sky.satellites + GnssSatelliteCount, GnssSatellite{});
    }
    for (int group = 4; group <= 16; group += 4) {
        if (sky.fill[source] >= sky.inView[source] || sky.count >= GnssSatelliteCount)
            break;
        if (f.field[group].empty())
            break;
        GnssSatellite& s = sky.satellites[sky.count++];
        s = GnssSatellite{};
        s.entry.prn = ReadWholeNumber(f.field[group]);
        s.entry.elevation = ReadWholeNumber(f.field[group + 1]);
        s.entry.azimuth = ReadWholeNumber(f.field[group + 2]);
        s.entry.snr = ReadWholeNumber(f.field[group + 3]);
        s.system = SystemOf(source, s.entry.prn);
        s.source = static_cast<uint8_t>(source);
        s.entry.used = ListedAsUsed(sky, s.system, s.entry.prn);
        ++sky.fill[source];
    }
}

void GnssSkyFromGsa(int source, const SentenceFields& f) {
    GnssSky& sky = gnssSky;
    // The constellation: the system id of NMEA 4.10 (field 18) when there is one, else the
    // talker's, and for "GN" the range of the first satellite listed.
    Constellation system =
        source == 0 ? Constellation::Gps
                    : SystemOf(source, f.field[3].empty() ? 0 : ReadWholeNumber(f.field[3]));
    if (!f.field[18].empty()) {
        const int32_t id = ReadWholeNumber(f.field[18]);
        if (id >= 1 && id <= 6)
            system = static_cast<Constellation>(id - 1);
    }
    const int c = static_cast<int>(system);
    sky.usedCount[c] = 0;
    for (int i = 3; i <= 14; ++i) {
        if (f.field[i].empty())
            break;
        sky.usedPrn[c][sky.usedCount[c]++] = ReadWholeNumber(f.field[i]);
    }
    for (int i = 0; i < sky.count; ++i) {
        GnssSatellite& s = sky.satellites[i];
        if (s.system == system)
            s.entry.used = ListedAsUsed(sky, system, s.entry.prn);
    }
}

}  // namespace marvenna
