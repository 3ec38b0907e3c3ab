// Export and import of a 1 000 000-point track (track file <-> GPX), through the real files
// and the atomic replace, as marvenna-convert does them. The resident memory of an import is
// measured by running the tool under /usr/bin/time (bench/README.md).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/TrackFile.h"
#include "gpx/GpxConvert.h"

namespace {

using namespace marvenna;

constexpr size_t TrackPoints = 1000000;

// A folder with a track of TrackPoints points (a random walk, like a recording) and the GPX
// made of it, removed at exit.
struct Files {
    std::string dir, track, gpx, back;
    Files() {
        char name[] = "/tmp/marvenna-bench-gpx-XXXXXX";
        dir = ::mkdtemp(name);
        track = dir + "/t.trk";
        gpx = dir + "/t.gpx";
        back = dir + "/back.trk";
        std::mt19937_64 random(1);
        std::normal_distribution<double> step(0.0, 1e-4);
        std::string bytes;
        bytes.reserve(TrackPoints * TrackRecordBytes);
        TrackPoint p{41.68, -10.45};
        for (size_t i = 0; i < TrackPoints; ++i) {
            p.colat += step(random);
            p.west += step(random);
            const auto r = EncodeTrackRecord(p);
            bytes.append(r.data(), r.size());
        }
        std::ofstream(track, std::ios::binary) << bytes;
        gpx::TrackToGpx(track, gpx);
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& Shared() {
    static Files files;
    return files;
}

void BM_ExportTrack(benchmark::State& state) {
    Files& f = Shared();
    for (auto _ : state) {
        const gpx::ConvertResult r = gpx::TrackToGpx(f.track, f.dir + "/out.gpx");
        if (!r.ok || r.points != TrackPoints)
            state.SkipWithError(r.message.c_str());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TrackPoints));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(f.gpx)));
}
BENCHMARK(BM_ExportTrack)->Unit(benchmark::kMillisecond);

void BM_ImportTrack(benchmark::State& state) {
    Files& f = Shared();
    for (auto _ : state) {
        const gpx::ConvertResult r = gpx::GpxToTrack(f.gpx, f.back);
        if (!r.ok || r.points != TrackPoints)
            state.SkipWithError(r.message.c_str());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TrackPoints));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(f.gpx)));
}
BENCHMARK(BM_ImportTrack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
