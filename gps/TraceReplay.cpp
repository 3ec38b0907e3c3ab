/*
 * Checks a trace file and replays it tick by tick; the functions keep no state of their own, so a
 * replay's progress is the read position of the caller's LineFile.
 */
#include "gps/TraceReplay.h"

#include <cstring>

#include "core/SentenceParser.h"

namespace marvenna::gps {

int32_t ReplayPeriodMs(int selection) {
    // Selection 6 gives 10 ms; -1 and 7 both give 1000 ms.
    if (selection < 0 || static_cast<size_t>(selection) >= ReplaySpeeds.size()) {
        return ReplaySpeeds[RealTimeSpeed].periodMs;
    }
    return ReplaySpeeds[static_cast<size_t>(selection)].periodMs;
}

bool BeginsAsNmea(const char* line) {
    const char* dollar = std::strchr(line, '$');
    // Only the first "$" counts, so "x$GPGGA" passes and "$A$GPGGA" does not.
    return dollar != nullptr && std::strncmp(dollar, "$GP", 3) == 0;
}

bool IsNmeaTrace(LineFile& file) {
    char line[ReplayLineRoom];
    for (int i = 0; i < NmeaTestLines; ++i) {
        if (!ReadLine(file, line, sizeof line))
            return false;
        if (BeginsAsNmea(line))
            return true;
    }
    return false;
}

TickResult ReplayTick(LineFile& file, const UpdateFanOut& fanOut, ReplayLineSink* sink) {
    TickResult result;
    char line[ReplayLineRoom];
    while (result.lines < MaxLinesPerTick) {
        if (!ReadLine(file, line, sizeof line)) {
            result.end = TickEnd::EndOfFile;
            return result;
        }
        ++result.lines;
        if (sink != nullptr)
            sink->showLine(line);
        const SentenceCode code = ParseSentence(static_cast<const char*>(line));
        fanOut.dispatchReplay(code, line);
        // Tested before the loop's limit, so an RMC read as the sixth line ends the tick as Rmc,
        // not LineLimit.
        if (code == SentenceCode::Rmc) {
            result.end = TickEnd::Rmc;
            return result;
        }
    }
    result.end = TickEnd::LineLimit;
    return result;
}

}  // namespace marvenna::gps
