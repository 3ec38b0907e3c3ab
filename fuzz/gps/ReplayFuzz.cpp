// Arbitrary bytes as a trace file: the "$GP" test of "Load File", then ticks of the replay
// until the file ends, with every slot of a fan-out plugged. Checked on the way: a tick
// handles at most six lines and ends early only after an RMC, every line is the one the
// hooks get and fits the buffer with at most its own line feed, no hook outside the replay's
// list is called, and the ticks together handle exactly the file's lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/NavState.h"
#include "gps/TraceReplay.h"

namespace {

using namespace marvenna;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

struct Sink final : gps::ReplayLineSink {
    void showLine(std::string_view line) override {
        Check(line.size() < gps::ReplayLineRoom);
        const size_t lineFeed = line.find('\n');
        Check(lineFeed == std::string_view::npos || lineFeed + 1 == line.size());
        shown = line;
    }
    std::string_view shown;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    navState = NavState{};
    const char* text = reinterpret_cast<const char*>(data);
    LineFile file;
    file.openMemory(text, size);
    gps::IsNmeaTrace(file);

    gps::UpdateFanOut fanOut;
    Sink sink;
    int calls = 0;
    SentenceCode last = SentenceCode::Other;
    for (size_t i = 0; i < gps::UpdateHookCount; ++i) {
        const auto slot = static_cast<gps::UpdateHookSlot>(i);
        const bool inReplay =
            slot != gps::UpdateHookSlot::TrackPanel && slot != gps::UpdateHookSlot::RoutePanel;
        fanOut.plug(slot, [&, inReplay](SentenceCode code, const char* line) {
            Check(inReplay);
            Check(std::string_view(line) == sink.shown);
            last = code;
            ++calls;
        });
    }
    fanOut.plugLog([](const char*, size_t) { Check(false); });

    size_t lineFeeds = 0;
    for (size_t i = 0; i < size; ++i) lineFeeds += text[i] == '\n';

    file.openMemory(text, size);
    size_t lines = 0;
    for (;;) {
        calls = 0;
        const gps::TickResult tick = gps::ReplayTick(file, fanOut, &sink);
        Check(tick.lines >= 0 && tick.lines <= gps::MaxLinesPerTick);
        Check(calls == tick.lines * 6);
        lines += static_cast<size_t>(tick.lines);
        if (tick.end == gps::TickEnd::EndOfFile)
            break;
        Check(tick.lines > 0);
        Check((tick.end == gps::TickEnd::Rmc) == (last == SentenceCode::Rmc));
        if (tick.end == gps::TickEnd::LineLimit)
            Check(tick.lines == gps::MaxLinesPerTick);
    }
    Check(lines == lineFeeds);
    return 0;
}
