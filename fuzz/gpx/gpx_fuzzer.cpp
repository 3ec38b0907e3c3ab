// The GPX reader on any bytes: it never crashes, every point it hands over converts to our
// forms (a track point, a positions line that reads back), and what it read, written by our
// writer, reads back as the same events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gpx/GpxConvert.h"
#include "gpx/GpxReader.h"
#include "gpx/GpxWriter.h"

namespace {

using namespace marvenna::gpx;

// Aborts in every build, unlike assert, so a broken expectation is reported by the fuzzer as a
// crash.
void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Every event as text, and each one written on to `writer` when there is one.
class Echo : public GpxHandler {
  public:
    // `writer` is borrowed and must outlive this object; null means record only, as on the second
    // pass.
    explicit Echo(GpxWriter* writer) : writer_(writer) {}
    std::string events;

    void waypoint(const Point& p) override {
        note("w", p);
        if (writer_)
            writer_->waypoint(p);
    }
    void beginRoute(const RouteInfo& r) override {
        events += "r" + r.name + "|" + r.desc + "|" + (r.own.present ? "o" : "") +
                  (r.own.toNext ? "t" : "") + r.own.radius + (r.own.loop ? "l" : "") + "\n";
        if (writer_)
            writer_->beginRoute(r);
    }
    void routePoint(const Point& p) override {
        note("rp", p);
        if (writer_)
            writer_->routePoint(p);
    }
    void endRoute() override {
        events += "/r\n";
        if (writer_)
            writer_->endRoute();
    }
    void beginTrack(const TrackInfo& t) override {
        events += "t" + t.name + "|" + t.desc + "\n";
        if (writer_)
            writer_->beginTrack(t);
        inSegment_ = false;
    }
    // The handler has no event for the end of a segment, so the open one is closed here when the
    // next begins, or in endTrack. A track of two segments records "s", points, "s", points, "/t",
    // while the writer gets beginSegment, points, endSegment, beginSegment, points, endSegment,
    // endTrack.
    void beginSegment() override {
        events += "s\n";
        if (writer_) {
            if (inSegment_)
                writer_->endSegment();
            writer_->beginSegment();
        }
        inSegment_ = true;
    }
    void trackPoint(const Point& p) override {
        note("tp", p);
        if (writer_)
            writer_->trackPoint(p);
    }
    void endTrack() override {
        events += "/t\n";
        if (writer_) {
            if (inSegment_)
                writer_->endSegment();
            writer_->endTrack();
        }
        inSegment_ = false;
    }

  private:
    // Runs for waypoints, route points and track points on both passes, so the points read back
    // from our own output must convert too. The fields are joined as text, not as numbers: a
    // coordinate written back with other digits makes the events differ.
    void note(const char* kind, const Point& p) {
        Check(TrackPointOf(p).has_value());
        const std::string line = PositionsLineOf(p);
        Check(WaypointOfPositionsLine(line, p.name).has_value());
        events += std::string(kind) + p.lat + "," + p.lon + "|" + p.ele + "|" + p.geoidHeight +
                  "|" + p.time + "|" + p.name + "|" + p.desc + "|" + p.sym + "|" +
                  (p.own.present ? (p.own.captured ? "c" : "t") : "") +
                  (p.own.obsFlag ? "1" : "0") + p.own.obsCourse +
                  std::to_string(p.own.latMinuteDigits) + std::to_string(p.own.lonMinuteDigits) +
                  "\n";
    }
    GpxWriter* writer_;
    // True from beginSegment until the track ends; beginTrack clears it so that no endSegment is
    // sent before the new track's first segment.
    bool inSegment_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string written;
    // The sink returns 0 for each chunk, so a result other than 0 from end() below did not come
    // from it.
    GpxWriter writer([&written](std::string_view b) {
        written.append(b);
        return 0;
    });
    writer.begin();
    Echo first(&writer);
    const ReadResult read = ReadGpx(bytes, first);
    // Checked before read.ok: the writer must finish cleanly even when the reader refused the
    // input after handing over some events.
    Check(writer.end() == 0);
    // Refused input may have left only part of its events, so the round trip is compared for
    // accepted input alone.
    if (!read.ok)
        return 0;
    Echo again(nullptr);
    Check(ReadGpx(written, again).ok);
    Check(again.events == first.events);
    return 0;
}
