// The receive path: how many bytes a second ring, cutter and parser take on one core, and how
// long a sentence takes from the pseudo-terminal's master side to navState with the real
// reader thread (50 ms sleep when the port is empty) and timer 151 (100 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "core/NavState.h"
#include "gps/DemoReceiver.h"
#include "gps/SentenceAssembler.h"
#include "gps/SerialLink.h"
#include "support/LoopbackServer.h"
#include "support/Pty.h"
#include "support/RecordingPrompts.h"

namespace {

using namespace marvenna;
using Clock = std::chrono::steady_clock;

// The link side over a plain ring, as in the assembler's tests.
class RingSide final : public gps::ReceiveSide {
  public:
    bool hasPort() const override { return true; }
    bool takeByte(uint8_t& byte, bool& gapBefore) override { return ring.take(byte, gapBefore); }
    void reopenPort() override {}
    void setEvents(gps::LinkEvents*) override {}
    gps::ReceiveRing ring;
};

std::string DemoTrace() {
    auto trace = gps::DemoReceiver::ReadTraceFile(MARVENNA_DEMO_DIR "/demo-flight.nmea");
    return trace ? *trace : std::string("$GPGGA,1*00\r\n");
}

// Bytes put into the ring, drained by full ticks (MaxDrainPerTick), cut and parsed; every
// sentence goes through the fan-out to one hook.
void BM_DrainAndAssemble(benchmark::State& state) {
    const std::string trace = DemoTrace();
    RingSide link;
    gps::UpdateFanOut fanOut;
    int64_t sentences = 0;
    fanOut.plug(gps::UpdateHookSlot::Navigate, [&](SentenceCode, const char*) { ++sentences; });
    gps::SentenceAssembler assembler{link, fanOut};
    size_t at = 0;
    for (auto _ : state) {
        for (int i = 0; i < gps::MaxDrainPerTick; ++i) {
            link.ring.put(static_cast<uint8_t>(trace[at]));
            at = at + 1 == trace.size() ? 0 : at + 1;
        }
        assembler.tick();
    }
    state.SetBytesProcessed(state.iterations() * gps::MaxDrainPerTick);
    state.counters["sentences/s"] =
        benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrainAndAssemble);

// One GGA written to the master at a random moment; the time until navState holds it.
// range(0) == 0: the tick runs as soon as the reader thread has put the sentence in the ring
// (the reader thread's part alone). range(0) == 1: ticks every 100 ms as timer 151 does.
void BM_MasterToNavState(benchmark::State& state) {
    const bool timerTicks = state.range(0) == 1;
    testing::Pty pty;
    platform::SetPortOverride("COM8:", pty.path());
    testing::RecordingPrompts prompts;
    gps::SerialLink link{prompts};
    gps::UpdateFanOut fanOut;
    gps::SentenceAssembler assembler{link, fanOut};
    link.StartReaderThread();
    link.OpenPort("COM8:", 57600, 0);
    std::mt19937 random(7);
    double worstMs = 0;
    int second = 0;
    Clock::time_point nextTick = Clock::now();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
        char sentence[96];
        std::snprintf(sentence, sizeof sentence,
                      "$GPGGA,12%02d%02d,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
                      second / 60 % 60, second % 60);
        ++second;
        const std::string expected =
            std::string(sentence).substr(9, 2) + ":" + std::string(sentence).substr(11, 2);
        const Clock::time_point written = Clock::now();
        pty.write(sentence);
        for (;;) {
            if (timerTicks) {
                while (nextTick <= Clock::now()) nextTick += std::chrono::milliseconds(100);
                std::this_thread::sleep_until(nextTick);
                assembler.tick();
            } else if (link.ring().unreadCount() > 0) {
                assembler.tick();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            if (std::string(navState.utcText).substr(3) == expected)
                break;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - written).count();
        worstMs = std::max(worstMs, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worstMs;
    link.StopLink();
    platform::ClearPortOverride("COM8:");
}
BENCHMARK(BM_MasterToNavState)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// A receiver sending the demo trace at range(0) bytes a second for 8 s (longer than the ring
// holds the excess of a drain that is too slow), through the real
// reader thread and ticks every 100 ms as timer 151 runs them; "lost" is the share of the
// sent bytes that never reached the log hook. range(1) == 0: a pseudo-terminal, written
// without waiting as a UART's receiver fills (bytes the line had no room for count as sent
// and lost, an overrun); range(1) == 1: NMEA over TCP from a loopback server.
void BM_RateSweep(benchmark::State& state) {
    const int64_t rate = state.range(0);
    const bool overTcp = state.range(1) == 1;
    const std::string trace = DemoTrace();
    testing::Pty pty;
    testing::LoopbackServer server;
    if (overTcp)
        platform::SetPortOverride("COM7:", "tcp:127.0.0.1:" + std::to_string(server.port()));
    else
        platform::SetPortOverride("COM7:", pty.path());
    testing::RecordingPrompts prompts;
    gps::SerialLink link{prompts};
    gps::UpdateFanOut fanOut;
    int64_t logged = 0;
    fanOut.plugLog([&](const char*, size_t length) { logged += static_cast<int64_t>(length); });
    gps::SentenceAssembler assembler{link, fanOut};
    link.StartReaderThread();
    link.OpenPort("COM7:", 57600, 0);
    if (overTcp && !server.accept()) {
        state.SkipWithError("no connection");
        return;
    }
    double lostShare = 0;
    int64_t overrun = 0;
    for (auto _ : state) {
        logged = 0;
        std::atomic<bool> sending{true};
        std::atomic<int64_t> sent{0};
        std::atomic<int64_t> overrunBytes{0};
        std::thread sender([&] {
            size_t at = 0;
            const Clock::time_point start = Clock::now();
            int64_t due = 0;
            std::string chunk;
            while (sending.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const auto elapsed =
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
                const int64_t target = rate * elapsed.count() / 1000000;
                chunk.clear();
                for (; due < target; ++due) {
                    chunk.push_back(trace[at]);
                    at = at + 1 == trace.size() ? 0 : at + 1;
                }
                if (chunk.empty())
                    continue;
                sent += static_cast<int64_t>(chunk.size());
                if (overTcp) {
                    server.send(chunk);
                } else {
                    const ssize_t n = pty.writeSome(chunk);
                    overrunBytes += static_cast<int64_t>(chunk.size()) - std::max<ssize_t>(n, 0);
                }
            }
        });
        Clock::time_point nextTick = Clock::now();
        const Clock::time_point end = nextTick + std::chrono::seconds(8);
        while (Clock::now() < end) {
            nextTick += std::chrono::milliseconds(gps::AssemblerTickMs);
            std::this_thread::sleep_until(nextTick);
            assembler.tick();
        }
        sending.store(false);
        sender.join();
        // What is still on its way is not lost: a few more ticks take it.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gps::AssemblerTickMs));
            assembler.tick();
        }
        lostShare = 1.0 - static_cast<double>(logged) / static_cast<double>(sent.load());
        overrun = overrunBytes.load();
    }
    state.counters["lost_%"] = 100.0 * lostShare;
    state.counters["overrun_B"] = static_cast<double>(overrun);
    state.counters["ring_dropped_B"] = static_cast<double>(link.ring().droppedBytes());
    state.counters["max_per_tick"] = assembler.echoMax();
    link.StopLink();
    platform::ClearPortOverride("COM7:");
}
BENCHMARK(BM_RateSweep)
    ->ArgsProduct({{4800, 11520, 20000, 50000, 200000, 1000000}, {0}})
    ->ArgsProduct({{11520, 50000, 200000, 1000000}, {1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
