// An offline tile set as the map's image: a 4096 x 4096 calibrated image stored as a tile set
// (JPEG tiles, every level down to one tile) in a temporary folder at start, then
//
// - BM_TileSetOpenToFirstFrame: opening the set and drawing View all into the 240 x 240 area
//   with no tile decoded yet;
// - BM_TileSetRedraw/<zoom>: one drawing at View all (0) or at 1:1 (1), tiles decoded before;
// - BM_TileSetDragStep: the 1:1 view moved by 3 pixels each drawing across the image, tiles
//   decoded as they come into the view (the cache holds what the view shows);
// - BM_TileSetZoomStep: the view going 1:1, 1:2, 1:4, 1:8 and back around one point, each step
//   a drawing, so that each level's tiles are fetched again once the cache has let them go.
//
// The counter rss_mb is the resident memory of the process after the run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "map/MbTiles.h"
#include "map/MbTilesWriter.h"
#include "map/TileSetImageSource.h"

namespace {

using namespace marvenna;
using namespace marvenna::map;

constexpr int Side = 4096;

struct Pattern : ExportImage {
    uint32_t pixel(int reduction, int x, int y) override {
        x <<= reduction;
        y <<= reduction;
        return 0xFF000000u | (uint32_t((x * 7) & 255) << 16) | (uint32_t((y * 5) & 255) << 8) |
               uint32_t(((x ^ y) * 3) & 255);
    }
};

bool Jpeg(std::span<const uint32_t> pixels, TileFormat, std::vector<uint8_t>& bytes,
          std::string& error) {
    const QImage tile(reinterpret_cast<const uchar*>(pixels.data()), TileSize, TileSize,
                      QImage::Format_ARGB32);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!tile.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 85)) {
        error = "not encoded";
        return false;
    }
    bytes.assign(data.begin(), data.end());
    return true;
}

// The set, written once.
const std::string& SetPath() {
    static const std::string path = [] {
        char name[] = "/tmp/bench-tileset-XXXXXX";
        static const std::string folder = ::mkdtemp(name);
        std::atexit([] { std::filesystem::remove_all(folder); });
        const std::string file = folder + "/bench.mbtiles";
        SlotGeometry slot;
        slot.width = Side;
        slot.height = Side;
        slot.top = 90 - 48.40;
        slot.bottom = 90 - 48.20;
        slot.left = -10.30;
        slot.right = -10.60;
        slot.degPerPixelX = (slot.left - slot.right) / Side;
        slot.degPerPixelY = (slot.bottom - slot.top) / Side;
        Pattern image;
        ExportOptions options;
        options.format = TileFormat::Jpeg;
        const ExportResult r = WriteTileSet(file, Georeference::Linear(slot), image, Jpeg, options);
        if (!r.ok)
            std::fprintf(stderr, "bench set: %s\n", r.error.c_str());
        return file;
    }();
    return path;
}

std::unique_ptr<TileSetImageSource> OpenSource() {
    std::string error;
    std::unique_ptr<TileSet> set = TileSet::Open(SetPath(), error);
    if (!set)
        return nullptr;
    return std::make_unique<TileSetImageSource>(std::move(set));
}

double ResidentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_TileSetOpenToFirstFrame(benchmark::State& state) {
    SetPath();  // written before the clock starts
    platform::Surface area(240, 240);
    for (auto _ : state) {
        std::unique_ptr<TileSetImageSource> source = OpenSource();
        if (!source) {
            state.SkipWithError("no tile set");
            return;
        }
        source->draw(area, {0, 0, 240, 240}, {0, 0, source->width(), source->height()});
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
    state.counters["rss_mb"] = ResidentMb();
}
BENCHMARK(BM_TileSetOpenToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_TileSetRedraw(benchmark::State& state) {
    std::unique_ptr<TileSetImageSource> source = OpenSource();
    if (!source) {
        state.SkipWithError("no tile set");
        return;
    }
    platform::Surface area(240, 240);
    const PixelBox src = state.range(0) == 0 ? PixelBox{0, 0, source->width(), source->height()}
                                             : PixelBox{1000, 1000, 240, 240};
    source->draw(area, {0, 0, 240, 240}, src);
    for (auto _ : state) {
        source->draw(area, {0, 0, 240, 240}, src);
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
    state.counters["rss_mb"] = ResidentMb();
}
BENCHMARK(BM_TileSetRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TileSetDragStep(benchmark::State& state) {
    std::unique_ptr<TileSetImageSource> source = OpenSource();
    if (!source) {
        state.SkipWithError("no tile set");
        return;
    }
    platform::Surface area(240, 240);
    int x = 0;
    for (auto _ : state) {
        x = (x + 3) % (source->width() - 240);
        source->draw(area, {0, 0, 240, 240}, {x, x, 240, 240});
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
    state.counters["rss_mb"] = ResidentMb();
}
BENCHMARK(BM_TileSetDragStep)->Unit(benchmark::kMicrosecond);

void BM_TileSetZoomStep(benchmark::State& state) {
    std::unique_ptr<TileSetImageSource> source = OpenSource();
    if (!source) {
        state.SkipWithError("no tile set");
        return;
    }
    platform::Surface area(240, 240);
    int step = 0;
    for (auto _ : state) {
        const int side = 240 << (step % 4);
        const int c = source->width() / 2;
        source->draw(area, {0, 0, 240, 240}, {c - side / 2, c - side / 2, side, side});
        benchmark::DoNotOptimize(area.pixel(120, 120));
        ++step;
    }
    state.counters["rss_mb"] = ResidentMb();
}
BENCHMARK(BM_TileSetZoomStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
