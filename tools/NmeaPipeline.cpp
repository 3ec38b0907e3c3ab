#include "tools/NmeaPipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Gnss.h"
#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"

namespace marvenna::nmea {
namespace {

// Parses one line as the tool does; the course and distance to the target follow each GGA.
SentenceCode ParseLine(std::string_view line, bool withTarget, ParseChanges& changed) {
    const SentenceCode code = ParseSentence(line, changed);
    if (withTarget && code == SentenceCode::Gga)
        ComputeCourseDistance();
    return code;
}

// What a row shows of the state after one line. The values every sentence may write are in
// every record; the satellite tables, the DOP texts and the program's own values only when
// the line wrote them, in the block's side stores, in line order.
struct LineRecord {
    double fixColat;
    double fixWest;
    int32_t satsInUse;
    int32_t altitude;
    int32_t geoidSeparation;
    int32_t speedKmh;
    int32_t courseOverGround;
    int32_t targetDistance;
    int32_t targetCourse;
    ParseChanges changed;
    SentenceCode code;
    uint8_t extras;        // the side stores this line has entries in
    uint8_t tableEntries;  // entries of its satellite table (ExtraSatellites, ExtraGnss)
    char utcText[UtcTextRoom];
};

constexpr uint8_t ExtraSatellites = 1;  // the GP table's entries
constexpr uint8_t ExtraGnss = 2;        // the multi-GNSS table's entries
constexpr uint8_t ExtraDop = 4;         // hdopText and vdopText
constexpr uint8_t ExtraOwn = 8;         // the whole state, after one of the program's own
                                        // sentences (rare: files, not receiver logs)

bool IsOwnSentence(SentenceCode code) {
    return code >= SentenceCode::Route && code <= SentenceCode::Position;
}

// Each on cache lines of its own: the parsing side writes its block's count on every line
// while the formatting side reads another block's.
struct alignas(128) Block {
    std::vector<LineRecord> lines;
    size_t count = 0;
    std::vector<SatelliteEntry> satellites;
    std::vector<GnssSatellite> gnss;
    // Kept from block to block so that their texts keep their room.
    std::vector<WideText> texts;
    size_t textCount = 0;
    std::vector<NavState> states;
    size_t stateCount = 0;

    explicit Block(size_t lineCount) : lines(lineCount) {}

    void clear() {
        count = 0;
        satellites.clear();
        gnss.clear();
        textCount = 0;
        stateCount = 0;
    }
    WideText& nextText() {
        if (textCount == texts.size())
            texts.emplace_back();
        return texts[textCount++];
    }
    NavState& nextState() {
        if (stateCount == states.size())
            states.emplace_back();
        return states[stateCount++];
    }
};

// Records the row's values after the parser read a line as `code` with `changed`.
void Record(Block& b, SentenceCode code, ParseChanges changed, const RowOptions& options) {
    const NavState& s = navState;
    LineRecord& r = b.lines[b.count++];
    r.fixColat = s.fixColat;
    r.fixWest = s.fixWest;
    r.satsInUse = s.satsInUse;
    r.altitude = s.altitude;
    r.geoidSeparation = s.geoidSeparation;
    r.speedKmh = s.speedKmh;
    r.courseOverGround = s.courseOverGround;
    r.targetDistance = s.targetDistance;
    r.targetCourse = s.targetCourse;
    r.changed = changed;
    r.code = code;
    r.extras = 0;
    std::memcpy(r.utcText, s.utcText, sizeof r.utcText);
    if ((changed & ChangedSatellites) != 0) {
        if (options.gnssSky) {
            r.extras |= ExtraGnss;
            r.tableEntries = static_cast<uint8_t>(gnssSky.count);
            b.gnss.insert(b.gnss.end(), gnssSky.satellites, gnssSky.satellites + gnssSky.count);
        } else {
            // The row reads the table up to its first entry with prn 0.
            int n = 0;
            while (n < SatelliteCount && s.satellites[n].prn != 0) ++n;
            if (n < SatelliteCount)
                ++n;
            r.extras |= ExtraSatellites;
            r.tableEntries = static_cast<uint8_t>(n);
            b.satellites.insert(b.satellites.end(), s.satellites, s.satellites + n);
        }
    }
    if ((changed & ChangedDopTexts) != 0) {
        r.extras |= ExtraDop;
        b.nextText() = s.hdopText;
        b.nextText() = s.vdopText;
    }
    if (options.withOwn && IsOwnSentence(code)) {
        r.extras |= ExtraOwn;
        b.nextState() = s;
    }
}

// The formatting side: its copy of the state, brought up to each line's in turn.
class RowReplayer {
  public:
    RowReplayer(RowSink& sink, const RowOptions& options)
        : view_(navState),
          sky_(gnssSky),
          rows_(sink, options.withTarget, options.withOwn, view_, sky_) {
        rows_.useGnssSky(options.gnssSky);
    }

    void header() { rows_.header(); }

    void rows(const Block& b) {
        size_t satellite = 0, gnss = 0, text = 0, state = 0;
        for (size_t i = 0; i < b.count; ++i) {
            const LineRecord& r = b.lines[i];
            NavState& v = view_;
            if (r.extras != 0) {
                if ((r.extras & ExtraOwn) != 0)
                    v = b.states[state++];
                if ((r.extras & ExtraSatellites) != 0) {
                    std::copy_n(b.satellites.begin() + static_cast<ptrdiff_t>(satellite),
                                r.tableEntries, v.satellites);
                    satellite += r.tableEntries;
                }
                if ((r.extras & ExtraGnss) != 0) {
                    std::copy_n(b.gnss.begin() + static_cast<ptrdiff_t>(gnss), r.tableEntries,
                                sky_.satellites);
                    sky_.count = r.tableEntries;
                    gnss += r.tableEntries;
                }
                if ((r.extras & ExtraDop) != 0) {
                    v.hdopText = b.texts[text++];
                    v.vdopText = b.texts[text++];
                }
            }
            v.fixColat = r.fixColat;
            v.fixWest = r.fixWest;
            v.satsInUse = r.satsInUse;
            v.altitude = r.altitude;
            v.geoidSeparation = r.geoidSeparation;
            v.speedKmh = r.speedKmh;
            v.courseOverGround = r.courseOverGround;
            v.targetDistance = r.targetDistance;
            v.targetCourse = r.targetCourse;
            std::memcpy(v.utcText, r.utcText, sizeof r.utcText);
            rows_.row(r.code, r.changed);
        }
    }

  private:
    NavState view_;
    GnssSky sky_;
    RowWriter rows_;
};

// The blocks between the two threads: a fixed set of them, each either free (the parsing side
// fills it) or full (queued for the formatting side, in order).
class BlockQueue {
  public:
    BlockQueue(size_t blockCount, size_t blockLines) {
        for (size_t i = 0; i < blockCount; ++i) {
            blocks_.push_back(std::make_unique<Block>(blockLines));
            free_.push_back(blocks_.back().get());
        }
    }

    // A free block, or null once the formatting side has stopped.
    Block* take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty() || stopped_; });
        if (stopped_)
            return nullptr;
        Block* b = free_.back();
        free_.pop_back();
        return b;
    }
    // Queues a filled block; `last` says no more follow (the block may be null then).
    void put(Block* b, bool last) {
        {
            std::lock_guard lock(mutex_);
            if (b != nullptr)
                full_.push_back(b);
            ended_ = ended_ || last;
        }
        changed_.notify_all();
    }

    // The next full block, or null when the input has ended and every block was taken.
    Block* next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_.empty() || ended_; });
        if (full_.empty())
            return nullptr;
        Block* b = full_.front();
        full_.pop_front();
        return b;
    }
    void giveBack(Block* b) {
        b->clear();
        {
            std::lock_guard lock(mutex_);
            free_.push_back(b);
        }
        changed_.notify_all();
    }
    // The formatting side takes no more blocks (its sink failed).
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::vector<std::unique_ptr<Block>> blocks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Block*> free_;
    std::deque<Block*> full_;
    bool ended_ = false;
    bool stopped_ = false;
};

// Blocks in flight: one filled, one formatted, and two queued to even out the two sides.
constexpr size_t PipelineBlocks = 4;

// Reads and parses lines into `b` until it is full or the input ends; false at the end.
bool Fill(LineFile& file, Block& b, const RowOptions& options) {
    char line[LineRoom];
    size_t length = 0;
    while (b.count < b.lines.size()) {
        if (!ReadLine(file, line, sizeof line, length))
            return false;
        ParseChanges changed = 0;
        const SentenceCode code =
            ParseLine(std::string_view(line, length), options.withTarget, changed);
        Record(b, code, changed, options);
    }
    return true;
}

}  // namespace

void WriteRows(LineFile& file, RowSink& sink, const RowOptions& options) {
    RowWriter rows(sink, options.withTarget, options.withOwn);
    rows.useGnssSky(options.gnssSky);
    rows.header();
    char line[LineRoom];
    size_t length = 0;
    while (!sink.failed() && ReadLine(file, line, sizeof line, length)) {
        ParseChanges changed = 0;
        const SentenceCode code =
            ParseLine(std::string_view(line, length), options.withTarget, changed);
        rows.row(code, changed);
    }
}

void WriteRowsPipelined(LineFile& file, RowSink& sink, const RowOptions& options,
                        size_t blockLines) {
    blockLines = std::max<size_t>(blockLines, 1);
    // The replayer's copy starts as the state is now, before the first line.
    auto replayer = std::make_unique<RowReplayer>(sink, options);
    replayer->header();
    BlockQueue queue(PipelineBlocks, blockLines);
    Block* b = queue.take();
    if (!Fill(file, *b, options)) {
        // A short input: no thread is worth starting for it.
        if (!sink.failed())
            replayer->rows(*b);
        return;
    }
    std::thread formatter([&queue, &sink, &replayer] {
        while (Block* full = queue.next()) {
            replayer->rows(*full);
            queue.giveBack(full);
            if (sink.failed()) {
                queue.stop();
                break;
            }
        }
        // The rows still in the writer's block go out before the thread ends.
        replayer.reset();
    });
    bool more = true;
    while (more) {
        queue.put(b, false);
        b = queue.take();
        if (b == nullptr)
            break;
        more = Fill(file, *b, options);
        if (!more)
            queue.put(b, true);
    }
    if (more)
        queue.put(nullptr, true);
    formatter.join();
}

}  // namespace marvenna::nmea
