// Rows per second of marvenna-nmea in process: its line reader, the sentence parser and the
// row writer over a log held in memory, the rows handed to a sink that drops them. Beside
// it the same log read and parsed without rows, the ceiling of the tool, and the lines only
// read, the ceiling of its line reader.
//
// The log is a synthetic 1 Hz receiver stream (GGA, GSA, three GSV, RMC a second; position,
// altitude, time and signal strengths change from second to second as a receiver's do).
// MARVENNA_BENCH_NMEA=FILE adds the same measurements over FILE (real captures, say).
// ToolRowsPipelined is the tool's own loop, with the rows on a second thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/GreatCircle.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "tools/NmeaPipeline.h"
#include "tools/NmeaRows.h"

using namespace marvenna;

namespace {

constexpr size_t LogSize = 16 * 1024 * 1024;  // [bytes] of the synthetic log
constexpr size_t LineRoom = 256;              // the tool's line room

class DiscardSink final : public nmea::RowSink {
  public:
    void write(std::string_view block) override { bytes += block.size(); }
    size_t bytes = 0;
};

// `body` with its checksum and line end.
std::string Sentence(const char* body) {
    unsigned sum = 0;
    for (const char* p = body + 1; *p != '\0'; ++p) sum ^= static_cast<unsigned char>(*p);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
    return std::string(body) + tail;
}

std::string SyntheticLog() {
    struct Satellite {
        int prn, elevation, azimuth, snr;
    };
    std::vector<Satellite> sky;
    for (int i = 0; i < 11; ++i) sky.push_back({2 + 3 * i, 10 + 7 * i, (37 * i) % 360, 30 + i});
    uint32_t random = 12345;
    auto next = [&random] {
        random = random * 1103515245u + 12345u;
        return (random >> 16) & 0x7FFF;
    };
    double lat = 48.3184, lon = 10.4527, altitude = 516.3;
    std::string log;
    char body[128];
    for (int second = 0; log.size() < LogSize; ++second) {
        const int t = 36000 + second;
        const double course = std::fmod(second * 0.7, 360.0);
        lat += 0.0004 * std::cos(course * 0.0174533);
        lon += 0.0006 * std::sin(course * 0.0174533);
        altitude += static_cast<double>(next() % 41) / 10.0 - 2.0;
        const double latMin = (lat - std::floor(lat)) * 60.0;
        const double lonMin = (lon - std::floor(lon)) * 60.0;
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", t / 3600 % 24, t / 60 % 60, t % 60);
        std::snprintf(body, sizeof body,
                      "$GPGGA,%s,%02d%07.4f,N,%03d%07.4f,E,1,10,0.9,%.1f,M,47.9,M,,", time,
                      static_cast<int>(lat), latMin, static_cast<int>(lon), lonMin, altitude);
        log += Sentence(body);
        log += Sentence("$GPGSA,A,3,02,05,08,11,14,17,20,23,26,29,,,1.5,0.9,1.2");
        for (Satellite& s : sky)
            s.snr = std::clamp(s.snr + static_cast<int>(next() % 3) - 1, 10, 55);
        for (int message = 0; message < 3; ++message) {
            int n = std::snprintf(body, sizeof body, "$GPGSV,3,%d,11", message + 1);
            for (int i = message * 4; i < std::min(message * 4 + 4, 11); ++i) {
                const Satellite& s = sky[static_cast<size_t>(i)];
                n += std::snprintf(body + n, sizeof body - static_cast<size_t>(n),
                                   ",%02d,%02d,%03d,%02d", s.prn, s.elevation, s.azimuth, s.snr);
            }
            log += Sentence(body);
        }
        std::snprintf(body, sizeof body,
                      "$GPRMC,%s,A,%02d%07.4f,N,%03d%07.4f,E,%.1f,%.1f,140624,,,A", time,
                      static_cast<int>(lat), latMin, static_cast<int>(lon), lonMin,
                      100.0 + 20.0 * std::sin(second / 50.0), course);
        log += Sentence(body);
    }
    return log;
}

const std::string& Synthetic() {
    static const std::string log = SyntheticLog();
    return log;
}

void Reset() {
    navState = NavState{};
    navState.geoidSeparation = 48;
    navState.targetColat = 90.0 - 48.1;
    navState.targetWest = -11.6;
}

// The tool's loop over `log`: rows as the tool writes them (with the go-to target when
// `withTarget`), or only reading and parsing, or (not `parse`) only reading the lines.
void RunTool(benchmark::State& state, const std::string& log, bool rows, bool withTarget,
             bool parse = true) {
    InitDegToRad();
    size_t lines = 0;
    size_t rowBytes = 0;
    char line[LineRoom];
    for (auto _ : state) {
        Reset();
        LineFile file;
        file.openMemory(log.data(), log.size());
        DiscardSink sink;
        {
            nmea::RowWriter writer(sink, withTarget, false);
            if (rows)
                writer.header();
            size_t length = 0;
            while (ReadLine(file, line, sizeof line, length)) {
                if (!parse) {
                    benchmark::DoNotOptimize(line[0]);
                    ++lines;
                    continue;
                }
                ParseChanges changed = 0;
                const SentenceCode code = ParseSentence(std::string_view(line, length), changed);
                if (withTarget && code == SentenceCode::Gga)
                    ComputeCourseDistance();
                if (rows)
                    writer.row(code, changed);
                ++lines;
            }
        }
        rowBytes += sink.bytes;
        benchmark::DoNotOptimize(navState.satellites[0].prn);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    if (rows) {
        state.counters["out/in"] =
            static_cast<double>(rowBytes) /
            (static_cast<double>(log.size()) * static_cast<double>(state.iterations()));
    }
}

// The tool's own loop (tools/NmeaPipeline.h): the rows formatted on a second thread while
// this one reads and parses. Wall-clock time: the two threads overlap.
void RunPipelined(benchmark::State& state, const std::string& log) {
    InitDegToRad();
    size_t rowBytes = 0;
    for (auto _ : state) {
        Reset();
        LineFile file;
        file.openMemory(log.data(), log.size());
        DiscardSink sink;
        nmea::WriteRowsPipelined(file, sink, {});
        rowBytes += sink.bytes;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
    state.counters["out/in"] =
        static_cast<double>(rowBytes) /
        (static_cast<double>(log.size()) * static_cast<double>(state.iterations()));
}

void ToolRows(benchmark::State& state) {
    RunTool(state, Synthetic(), true, false);
}
BENCHMARK(ToolRows)->Unit(benchmark::kMillisecond);

void ToolRowsPipelined(benchmark::State& state) {
    RunPipelined(state, Synthetic());
}
BENCHMARK(ToolRowsPipelined)->Unit(benchmark::kMillisecond)->UseRealTime();

void ToolRowsWithTarget(benchmark::State& state) {
    RunTool(state, Synthetic(), true, true);
}
BENCHMARK(ToolRowsWithTarget)->Unit(benchmark::kMillisecond);

void ReadAndParseOnly(benchmark::State& state) {
    RunTool(state, Synthetic(), false, false);
}
BENCHMARK(ReadAndParseOnly)->Unit(benchmark::kMillisecond);

// The line reader alone, the floor under the two above.
void ReadLinesOnly(benchmark::State& state) {
    RunTool(state, Synthetic(), false, false, false);
}
BENCHMARK(ReadLinesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    static std::string fileLog;
    if (const char* path = std::getenv("MARVENNA_BENCH_NMEA")) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "bench_tools: cannot read %s\n", path);
            return 1;
        }
        fileLog.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        benchmark::RegisterBenchmark("ToolRowsFile", [](benchmark::State& s) {
            RunTool(s, fileLog, true, false);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ToolRowsPipelinedFile",
                                     [](benchmark::State& s) { RunPipelined(s, fileLog); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("ReadAndParseOnlyFile", [](benchmark::State& s) {
            RunTool(s, fileLog, false, false);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ReadLinesOnlyFile", [](benchmark::State& s) {
            RunTool(s, fileLog, false, false, false);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
