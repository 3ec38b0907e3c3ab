// Parser and great-circle speed. One receiver second is GGA, RMC, GSA and three GSV; the
// program's own sentences are mixed in as they come from files. The whole-number reader, the
// field split and the parser also run over the demo flight's lines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/GreatCircle.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/NumberReading.h"
#include "core/SentenceParser.h"

using namespace marvenna;

namespace {

// Each line keeps its "\r\n", so the joined sentences form a log that can be cut at line feeds.
const char* const ReceiverSecond[] = {
    "$GPGGA,123519.00,4807.03812,N,01131.00045,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
    "$GPRMC,123519.00,A,4807.03812,N,01131.00045,E,022.4,084.4,230394,003.1,W*6A\r\n",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n",
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n",
    "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74\r\n",
    "$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,00,,,,*4D\r\n",
};

const char* const OwnSentences[] = {
    "$GPHOM,01131.0000,E,4807.0380,N,545,46,1,275*12\r\n",
    "$GPRT,1,250,0*12\r\n",
    "$GPWPT,Threshold 27,/home/pilot/pos/threshold27.pos*12\r\n",
    "$GPMT,48.25,north.cal*\r\n",
};

// Returns ten lines, the six of the receiver's second first and then the four own sentences,
// copied into strings before timing starts.
std::vector<std::string> Mix() {
    std::vector<std::string> lines;
    for (const char* s : ReceiverSecond) lines.emplace_back(s);
    for (const char* s : OwnSentences) lines.emplace_back(s);
    return lines;
}

// One iteration parses the whole mix, so an item is a sentence and ten are credited per iteration.
// The time shown per iteration is therefore that of ten sentences.
void BM_ParseSentenceMix(benchmark::State& state) {
    const std::vector<std::string> lines = Mix();
    size_t bytes = 0;
    for (const std::string& l : lines) bytes += l.size();
    for (auto _ : state) {
        for (const std::string& l : lines) benchmark::DoNotOptimize(ParseSentence(l.c_str()));
        // Makes the compiler treat memory as observed here, so what the parser stores in global
        // state cannot be optimised away between rounds.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ParseSentenceMix);

// A receiver log held in memory, read with ReadLine and parsed line by line.
void BM_ReadLineAndParseLog(benchmark::State& state) {
    std::string log;
    // Whole seconds are appended until the size reaches 8 MiB, so the log may end slightly above
    // that, but always on a complete line.
    while (log.size() < 8 * 1024 * 1024) {
        for (const char* s : ReceiverSecond) log += s;
    }
    char line[256];
    for (auto _ : state) {
        // A new LineFile each round starts again at the first byte. The log is declared outside
        // the loop and must stay unchanged while a file is open on it.
        LineFile file;
        file.openMemory(log.data(), log.size());
        while (ReadLine(file, line, sizeof line)) benchmark::DoNotOptimize(ParseSentence(line));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_ReadLineAndParseLog)->Unit(benchmark::kMillisecond);

// A plain memchr line scan over the same log, the ceiling for the two above.
void BM_LineScanCeiling(benchmark::State& state) {
    std::string log;
    while (log.size() < 8 * 1024 * 1024) {
        for (const char* s : ReceiverSecond) log += s;
    }
    for (auto _ : state) {
        const char* p = log.data();
        const char* end = p + log.size();
        size_t lines = 0;
        // After the last line feed p equals end, so memchr searches zero bytes, returns null and
        // ends the loop. A tail without a line feed would not be counted, but this log has none.
        while (const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
            p = static_cast<const char*>(lf) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_LineScanCeiling)->Unit(benchmark::kMillisecond);

// The demo flight's lines, each with its line end, as the tool hands them to the parser.
const std::vector<std::string>& DemoLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::ifstream in(MARVENNA_DEMO_DIR "/demo-flight.nmea", std::ios::binary);
        std::string line;
        while (std::getline(in, line)) out.push_back(line + '\n');
        return out;
    }();
    return lines;
}

// Every field of the demo flight the parser reads as a whole number: GSV's counts and
// satellite quadruples, GSA's prns, GGA's satellites, altitude and separation, RMC's course.
const std::vector<std::string_view>& DemoWholeNumberFields() {
    static const std::vector<std::string_view> fields = [] {
        std::vector<std::string_view> out;
        for (const std::string& line : DemoLines()) {
            SentenceFields f;
            SplitSentence(line, f);
            const std::string_view name = f.field[0];
            auto take = [&](int from, int to) {
                for (int i = from; i <= to && i < f.count; ++i) out.push_back(f.field[i]);
            };
            if (name == "$GPGSV")
                take(1, 19);
            if (name == "$GPGSA")
                take(3, 14);
            if (name == "$GPGGA") {
                take(7, 7);
                take(9, 9);
                take(11, 11);
            }
            if (name == "$GPRMC")
                take(8, 8);
        }
        return out;
    }();
    return fields;
}

template <int32_t (*Read)(std::string_view)>
void WholeNumbers(benchmark::State& state) {
    const std::vector<std::string_view>& fields = DemoWholeNumberFields();
    for (auto _ : state) {
        int32_t sum = 0;
        for (std::string_view f : fields) sum += Read(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fields.size()));
}

int32_t WholeNumberInline(std::string_view f) {
    return ReadWholeNumber(f);
}

// The parser's whole-number reader over the demo flight's number fields, and beside it the
// general form it falls back to (white space, sign, leading zeros, range).
void BM_ReadWholeNumber(benchmark::State& state) {
    WholeNumbers<WholeNumberInline>(state);
}
BENCHMARK(BM_ReadWholeNumber);

void BM_ReadWholeNumberGeneral(benchmark::State& state) {
    WholeNumbers<detail::ReadWholeNumberGeneral>(state);
}
BENCHMARK(BM_ReadWholeNumberGeneral);

// The field split of every line of the demo flight.
void BM_SplitSentence(benchmark::State& state) {
    const std::vector<std::string>& lines = DemoLines();
    size_t bytes = 0;
    for (const std::string& l : lines) bytes += l.size();
    SentenceFields f;
    for (auto _ : state) {
        for (const std::string& l : lines) {
            SplitSentence(l, f);
            benchmark::DoNotOptimize(f);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SplitSentence);

// ParseSentence over the demo flight's lines (zero-terminated, as the tool's line buffer).
void BM_ParseDemoFlight(benchmark::State& state) {
    const std::vector<std::string>& lines = DemoLines();
    size_t bytes = 0;
    for (const std::string& l : lines) bytes += l.size();
    for (auto _ : state) {
        for (const std::string& l : lines) benchmark::DoNotOptimize(ParseSentence(l.c_str()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ParseDemoFlight);

void BM_ComputeCourseDistance(benchmark::State& state) {
    InitDegToRad();
    // Positions are colatitude and west-positive longitude in degrees: 48.12 N gives 90 - 48.12 =
    // 41.88, and 11.51 E gives -11.51.
    navState.fixColat = 41.88;
    navState.fixWest = -11.51;
    navState.targetColat = 37.5;
    navState.targetWest = -13.4;
    for (auto _ : state) {
        // A changed input each round keeps the result from being reused. The step is tiny: a
        // million rounds move the fix by only 0.001 degrees, so the geometry stays practically the
        // same.
        navState.fixWest += 1e-9;
        ComputeCourseDistance();
        benchmark::DoNotOptimize(navState.targetDistance);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeCourseDistance);

}  // namespace

BENCHMARK_MAIN();
