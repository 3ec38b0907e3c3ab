// Large scans: what opening, redrawing, dragging and zooming cost with the image drawn from its
// tile pyramid, and the memory the process holds meanwhile. The scans are made here at run
// time in the temporary folder (JPEG, written in strips with libjpeg, never committed), once;
// their pyramids go into a cache folder there too.
//
// - BM_Build/<w>/<h>: the first opening's build of the pyramid (one run).
// - BM_OpenToFirstFrame/<w>/<h>: from a built pyramid: opening it and drawing the first frame
//   at View all (the 1024 x 1024 scan, below the whole-decode size, is decoded whole: that is
//   the path it takes).
// - BM_Redraw/<w>/<h>/<zoom>: one redraw of the seven layers at View all (0) or 1:1 (1).
// - BM_DragStep/<w>/<h>: one drag step at 1:1 (3 px a step, on across the image, so that new
//   tiles come in as they would), the slot placed anew, the area drawn.
// - BM_ZoomStep/<w>/<h>: one step of a zoom in and out around the centre through 1:1, 1:2,
//   1:4 ... View all and back, each drawn.
// Counters: rss_mb, the process's resident memory after the run; tiles_mb, the decoded
// tiles held.

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "map/MapLayers.h"
#include "map/TilePyramid.h"

namespace {

using namespace marvenna;
using namespace marvenna::map;
namespace fs = std::filesystem;

double ResidentMb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

std::string Folder() {
    const fs::path folder = fs::temp_directory_path() / "marvenna-bench-scans";
    fs::create_directories(folder);
    return folder.string() + "/";
}

// A scan-like picture: paper, a grid every 500 px, contour lines, woods; JPEG at quality 85,
// one row at a time.
std::string Scan(int width, int height) {
    const std::string path =
        Folder() + "scan-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg";
    if (fs::exists(path))
        return path;
    const std::string part = path + ".part";
    FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr)
        return {};
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t r = 246, g = 242, b = 228;
            const double h = std::sin(x * 0.0031) * std::cos(y * 0.0027) * 40 + (x + y) * 0.002;
            if (h - std::floor(h) < 0.08) {
                r = 170, g = 110, b = 60;  // a contour
            } else if (std::sin(x * 0.0007 + y * 0.0011) > 0.6) {
                r = 200, g = 230, b = 180;  // woods
            }
            if (x % 500 < 2 || y % 500 < 2)
                r = 40, g = 60, b = 160;  // the grid
            row[size_t(x) * 3] = r;
            row[size_t(x) * 3 + 1] = g;
            row[size_t(x) * 3 + 2] = b;
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
    fs::rename(part, path);
    return path;
}

std::string Cache() {
    return Folder() + "cache/";
}

MapLook Look() {
    MapLook l;
    l.ground = {platform::MakeColour(200, 192, 192)};
    l.markerPen = {platform::MakeColour(253, 148, 39), 3};
    l.markerBrush = {platform::MakeColour(0, 0, 255)};
    return l;
}

SlotGeometry Slot(int width, int height) {
    SlotGeometry s;
    s.width = width;
    s.height = height;
    s.top = 40;
    s.bottom = 41;
    s.left = -10;
    s.right = -11;
    UpdateScale(s);
    return s;
}

// The view at 1:2^zoomOut around the image's centre.
MapView Around(const SlotGeometry& s, int zoomOut) {
    MapView v;
    v.degPerScreenX = s.degPerPixelX * (1 << zoomOut);
    v.degPerScreenY = s.degPerPixelY * (1 << zoomOut);
    v.viewLeft = -10.5 + 120 * v.degPerScreenX;
    v.viewRight = v.viewLeft - 240 * v.degPerScreenX;
    v.viewTop = 40.5 - 120 * v.degPerScreenY;
    v.viewBottom = v.viewTop + 240 * v.degPerScreenY;
    return v;
}

// The image of the scan as the map opens it: whole up to the whole-decode size, else its
// pyramid, built when none is there.
std::unique_ptr<MapImageSource> Open(const std::string& path) {
    std::string reason;
    const std::optional<ImageSize> size = ImageFileSize(path);
    if (!size)
        return nullptr;
    if (int64_t{size->width} * size->height <= WholeDecodeMaxPixels) {
        std::optional<platform::Surface> whole = DecodeWholeImage(path, reason);
        return whole ? std::make_unique<SurfaceImageSource>(std::move(*whole)) : nullptr;
    }
    std::unique_ptr<PyramidImageSource> p = PyramidImageSource::open(path, Cache(), reason);
    if (p && p->building()) {
        while (!p->buildEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!p->finish(reason))
            return nullptr;
    }
    return p;
}

void Draw(platform::Surface& area, MapImageSource& image, const SlotGeometry& slot,
          const MapView& view) {
    AreaInputs in;
    in.look = Look();
    in.view = view;
    in.current = {nullptr, slot.srcRect, slot.dstRect, &image};
    in.marker = true;
    in.fix = {40.5, -10.5};
    DrawMapArea(area, in);
}

void Counters(benchmark::State& state, MapImageSource* image) {
    state.counters["rss_mb"] = ResidentMb();
    if (auto* p = dynamic_cast<PyramidImageSource*>(image))
        state.counters["tiles_mb"] = static_cast<double>(p->tileCache().bytes()) / 1048576.0;
}

void BM_Build(benchmark::State& state) {
    const std::string path = Scan(int(state.range(0)), int(state.range(1)));
    const std::optional<PyramidKey> key = PyramidKeyOf(path);
    for (auto _ : state) {
        std::string reason;
        const std::string file = PyramidFileName(Cache(), key->canonicalPath);
        fs::create_directories(Cache());
        fs::remove(file);
        if (!BuildPyramid(path, file, *key, nullptr, reason))
            state.SkipWithError(reason.c_str());
    }
    state.counters["rss_mb"] = ResidentMb();
}

void BM_OpenToFirstFrame(benchmark::State& state) {
    const std::string path = Scan(int(state.range(0)), int(state.range(1)));
    Open(path);  // built before the clock runs
    platform::Surface area(AreaSize, AreaSize);
    std::unique_ptr<MapImageSource> image;
    for (auto _ : state) {
        image = Open(path);
        if (!image) {
            state.SkipWithError("cannot open the scan");
            break;
        }
        SlotGeometry slot = Slot(image->width(), image->height());
        Draw(area, *image, slot, ViewAll(slot));
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
    Counters(state, image.get());
}

void BM_Redraw(benchmark::State& state) {
    const std::string path = Scan(int(state.range(0)), int(state.range(1)));
    std::unique_ptr<MapImageSource> image = Open(path);
    if (!image) {
        state.SkipWithError("cannot open the scan");
        return;
    }
    SlotGeometry slot = Slot(image->width(), image->height());
    MapView view = ViewAll(slot);
    if (state.range(2) == 1) {
        view = Around(slot, 0);
        PlaceSlot(slot, view, slot.degPerPixelX, slot.degPerPixelY);
    }
    platform::Surface area(AreaSize, AreaSize);
    for (auto _ : state) {
        Draw(area, *image, slot, view);
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
    Counters(state, image.get());
}

void BM_DragStep(benchmark::State& state) {
    const std::string path = Scan(int(state.range(0)), int(state.range(1)));
    std::unique_ptr<MapImageSource> image = Open(path);
    if (!image) {
        state.SkipWithError("cannot open the scan");
        return;
    }
    SlotGeometry slot = Slot(image->width(), image->height());
    const MapView start = Around(slot, 0);
    platform::Surface area(AreaSize, AreaSize);
    // Across the image from its centre, to its right edge and from the left edge on, 3 px a
    // move, so that new tiles come in as they would.
    const int span = std::max(1, image->width() - AreaSize);
    int64_t step = 0;
    for (auto _ : state) {
        const int x =
            static_cast<int>((image->width() / 2 + 3 * step++) % span) - image->width() / 2;
        MapView view = start;
        view.viewLeft -= x * slot.degPerPixelX;
        view.viewRight -= x * slot.degPerPixelX;
        PlaceSlot(slot, view, slot.degPerPixelX, slot.degPerPixelY);
        Draw(area, *image, slot, view);
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
    Counters(state, image.get());
}

void BM_ZoomStep(benchmark::State& state) {
    const std::string path = Scan(int(state.range(0)), int(state.range(1)));
    std::unique_ptr<MapImageSource> image = Open(path);
    if (!image) {
        state.SkipWithError("cannot open the scan");
        return;
    }
    SlotGeometry slot = Slot(image->width(), image->height());
    int deepest = 0;
    while ((std::max(image->width(), image->height()) >> deepest) > AreaSize) ++deepest;
    platform::Surface area(AreaSize, AreaSize);
    int step = 0;
    for (auto _ : state) {
        // 0, 1, ... deepest, ... 1, 0, ...
        const int period = 2 * std::max(1, deepest);
        const int phase = step++ % period;
        const int zoom = phase <= deepest ? phase : period - phase;
        const MapView view = Around(slot, zoom);
        PlaceSlot(slot, view, slot.degPerPixelX, slot.degPerPixelY);
        Draw(area, *image, slot, view);
        benchmark::DoNotOptimize(area.pixel(120, 120));
    }
    Counters(state, image.get());
}

const std::vector<std::vector<int64_t>> Sizes = {
    {1024, 1024}, {8192, 8192}, {15400, 8260}, {30000, 30000}};

void Scans(benchmark::internal::Benchmark* b) {
    for (const auto& s : Sizes) b->Args({s[0], s[1]});
}
void LargeScans(benchmark::internal::Benchmark* b) {
    for (const auto& s : Sizes) {
        if (s[0] * s[1] > WholeDecodeMaxPixels)
            b->Args({s[0], s[1]});
    }
}
void ScansAndZooms(benchmark::internal::Benchmark* b) {
    for (const auto& s : Sizes) {
        b->Args({s[0], s[1], 0});
        b->Args({s[0], s[1], 1});
    }
}

BENCHMARK(BM_Build)->Apply(LargeScans)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstFrame)->Apply(Scans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->Apply(ScansAndZooms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep)->Apply(Scans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomStep)->Apply(Scans)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
