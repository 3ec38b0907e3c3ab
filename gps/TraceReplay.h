#pragma once
// The rules of trace replay, apart from the simulate panel that drives them: the speeds of
// timer 152, the "$GP" test a file must pass to be accepted, and one tick, which reads up to
// six lines of the open trace, has each parsed and handed to the replay's hooks, and ends
// early after an RMC, so that a receiver's report of GGA ... RMC replays as one tick.
// No Qt; user-interface thread only (the parser writes navState).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/LineFile.h"
#include "gps/UpdateFanOut.h"

namespace marvenna::gps {

inline constexpr int ReplayTimerId = 152;

// One entry of the speed list: its text and the period of timer 152 it selects [ms].
struct ReplaySpeed {
    std::string_view text;
    int32_t periodMs;
};
inline constexpr std::array<ReplaySpeed, 7> ReplaySpeeds{{
    {"1/2", 2000},
    {"real", 1000},
    {" *   2", 500},
    {" *   5", 200},
    {" * 10", 100},
    {" * 20", 50},
    {"max", 10},
}};
// "real": selected after set-up; a receiver's one report a second replays at its own pace.
inline constexpr int RealTimeSpeed = 1;

// The period a speed list selection stands for [ms]; a selection outside the list (none
// made) keeps "real".
int32_t ReplayPeriodMs(int selection);

// 256 bytes: a line of up to 255 bytes, line feed included, and its terminating zero. A
// longer line reads as an empty one (ReadLine), which parses to SentenceCode::Other.
inline constexpr size_t ReplayLineRoom = 256;
inline constexpr int MaxLinesPerTick = 6;
// The lines the "$GP" test looks at.
inline constexpr int NmeaTestLines = 2;

// True when the three characters that begin at the first "$" of `line` (zero-terminated)
// are "$GP".
bool BeginsAsNmea(const char* line);

// The "$GP" test of "Load File": reads up to NmeaTestLines lines from the start of `file`;
// true when one of them BeginsAsNmea. A line that cannot be read (the end of the file, or
// bytes without a line feed) matches nothing. Leaves `file` wherever the reading stopped.
bool IsNmeaTrace(LineFile& file);

// How a tick ended.
enum class TickEnd {
    Rmc,        // the last line handled was an RMC
    LineLimit,  // MaxLinesPerTick lines were handled, none of them an RMC
    EndOfFile,  // the file ended (after the lines counted); the replay is over
};

struct TickResult {
    int lines = 0;  // lines read, parsed and handed to the hooks in this tick
    TickEnd end = TickEnd::LineLimit;
    bool operator==(const TickResult&) const = default;
};

// Told of every line before it is parsed: the line as read, line feed included (or empty,
// for a line too long for the buffer). Valid for the call only.
class ReplayLineSink {
  public:
    virtual void showLine(std::string_view line) = 0;

  protected:
    ~ReplayLineSink() = default;
};

// One tick of timer 152 over the open `file`: up to MaxLinesPerTick times, reads the next
// line; at the end of the file, stops with TickEnd::EndOfFile (the caller closes the file);
// otherwise tells `sink` (may be nullptr), parses the line from its first character, and
// calls fanOut.dispatchReplay with the code and the line (the replay's hooks, in their
// order: no track or route following, no log). Stops after an RMC.
TickResult ReplayTick(LineFile& file, const UpdateFanOut& fanOut, ReplayLineSink* sink);

}  // namespace marvenna::gps
