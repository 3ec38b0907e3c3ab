#include "tools/NmeaPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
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

bool IsOwnSentence(SentenceCode code) {
    return code >= SentenceCode::Route && code <= SentenceCode::Position;
}

// A block carries, for each line, what the row shows of the state after it as a change
// against the line before: the sentence code, the parser's change mask, a mask of what
// follows, and only the values that differ (the two threads are often on cores that share
// no cache, so that every byte passed costs). A line's bytes, in order:
//   code, changed mask (1 byte each), what follows (uint16), then
//   the reals and whole numbers of RealFields and WholeFields whose bits are set,
//   the UTC text (UtcTextRoom bytes) with SendUtc,
//   with SendSatellites the GP table's entries through the first with prn 0: their count,
//   a byte that says whether every number is in 0..255, the used flags (uint16, bit i entry
//   i), then prn, elevation, azimuth and snr of each (a byte each, or an int32 each),
//   with SendDop the two DOP texts (each a length, then its units),
// and with SendGnss the multi-GNSS table, with SendOwn the whole state (the program's own
// sentences, rare) in the block's side stores.
constexpr double NavState::*RealFields[] = {&NavState::fixColat, &NavState::fixWest};
constexpr int32_t NavState::*WholeFields[] = {
    &NavState::satsInUse,   &NavState::altitude,         &NavState::geoidSeparation,
    &NavState::speedKmh,    &NavState::courseOverGround, &NavState::targetDistance,
    &NavState::targetCourse};
constexpr int RealCount = static_cast<int>(std::size(RealFields));
constexpr int WholeCount = static_cast<int>(std::size(WholeFields));
constexpr uint16_t SendUtc = 1u << (RealCount + WholeCount);
constexpr uint16_t SendSatellites = SendUtc << 1;
constexpr uint16_t SendDop = SendUtc << 2;
constexpr uint16_t SendGnss = SendUtc << 3;
constexpr uint16_t SendOwn = SendUtc << 4;

// The room of the DOP texts: at most a line's bytes each.
constexpr size_t DopRoom = 2 * (sizeof(uint16_t) + LineRoom * sizeof(char16_t));
// The GP table's room, and the multi-GNSS table's count, which goes instead of it.
constexpr size_t TableBytes = 4 + SatelliteCount * 4 * sizeof(int32_t);
// The most one line takes in a block's bytes.
constexpr size_t MaxLineBytes = 4 + RealCount * sizeof(double) + WholeCount * sizeof(int32_t) +
                                UtcTextRoom + TableBytes + DopRoom;
// What a line takes on average in a receiver log, for the size of a block's bytes.
constexpr size_t MeanLineBytes = 48;

static_assert(SentenceCode::Other <= SentenceCode{0xFF});
static_assert((ChangedUtcText | ChangedSatellites | ChangedDopTexts) <= 0xFF,
              "the change mask travels as one byte");

// Each on cache lines of its own: the parsing side writes its block while the formatting
// side reads another.
struct alignas(128) Block {
    std::vector<unsigned char> bytes;
    size_t used = 0;
    size_t count = 0;  // lines
    size_t lineLimit;
    std::vector<GnssSatellite> gnss;
    // Kept from block to block so that their texts keep their room.
    std::vector<NavState> states;
    size_t stateCount = 0;

    explicit Block(size_t lines) : bytes(lines * MeanLineBytes + MaxLineBytes), lineLimit(lines) {}

    bool full() const { return count == lineLimit || bytes.size() - used < MaxLineBytes; }
    void clear() {
        used = 0;
        count = 0;
        gnss.clear();
        stateCount = 0;
    }
    NavState& nextState() {
        if (stateCount == states.size())
            states.emplace_back();
        return states[stateCount++];
    }
};

template <class T>
void Append(unsigned char*& w, const T& value) {
    std::memcpy(w, &value, sizeof value);
    w += sizeof value;
}

template <class T>
void Take(const unsigned char*& r, T& value) {
    std::memcpy(&value, r, sizeof value);
    r += sizeof value;
}

bool SameBits(double a, double b) {
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

void AppendText(unsigned char*& w, const WideText& text) {
    // A DOP text is one field of a line, so its length fits.
    const auto n = static_cast<uint16_t>(std::min<size_t>(text.size(), LineRoom));
    Append(w, n);
    std::memcpy(w, text.data(), n * sizeof(char16_t));
    w += n * sizeof(char16_t);
}

void TakeText(const unsigned char*& r, WideText& text) {
    uint16_t n = 0;
    Take(r, n);
    text.resize(n);
    std::memcpy(text.data(), r, n * sizeof(char16_t));
    r += n * sizeof(char16_t);
}

// The parsing side: what the formatting side's copy of the state holds, to send only what
// differs from it.
class Recorder {
  public:
    explicit Recorder(const RowOptions& options) : options_(options), sent_(navState) {}

    // Records the row's values after the parser read a line as `code` with `changed`.
    void record(Block& b, SentenceCode code, ParseChanges changed) {
        const NavState& s = navState;
        NavState& t = sent_;
        unsigned char* const start = b.bytes.data() + b.used;
        unsigned char* w = start + 4;
        uint16_t what = 0;
        for (int i = 0; i < RealCount; ++i) {
            const double v = s.*RealFields[i];
            if (!SameBits(v, t.*RealFields[i])) {
                what |= static_cast<uint16_t>(1u << i);
                Append(w, v);
                t.*RealFields[i] = v;
            }
        }
        for (int i = 0; i < WholeCount; ++i) {
            const int32_t v = s.*WholeFields[i];
            if (v != t.*WholeFields[i]) {
                what |= static_cast<uint16_t>(1u << (RealCount + i));
                Append(w, v);
                t.*WholeFields[i] = v;
            }
        }
        if (std::memcmp(s.utcText, t.utcText, UtcTextRoom) != 0) {
            what |= SendUtc;
            std::memcpy(w, s.utcText, UtcTextRoom);
            w += UtcTextRoom;
            std::memcpy(t.utcText, s.utcText, UtcTextRoom);
        }
        if ((changed & ChangedSatellites) != 0) {
            if (options_.gnssSky) {
                what |= SendGnss;
                *w++ = static_cast<unsigned char>(gnssSky.count);
                b.gnss.insert(b.gnss.end(), gnssSky.satellites, gnssSky.satellites + gnssSky.count);
            } else {
                // The entries the row reads, through the first with prn 0, as they are: the
                // second thread's column compares them with the last row's anyway.
                int n = 0;
                uint32_t any = 0;
                uint16_t used = 0;
                while (n < SatelliteCount) {
                    const SatelliteEntry& e = s.satellites[n];
                    any |= static_cast<uint32_t>(e.prn) | static_cast<uint32_t>(e.elevation) |
                           static_cast<uint32_t>(e.azimuth) | static_cast<uint32_t>(e.snr);
                    used |= static_cast<uint16_t>(static_cast<unsigned>(e.used) << n);
                    ++n;
                    if (e.prn == 0)
                        break;
                }
                const bool small = any <= 0xFF;
                w[0] = static_cast<unsigned char>(n);
                w[1] = small ? 1 : 0;
                std::memcpy(w + 2, &used, sizeof used);
                w += 4;
                for (int i = 0; i < n; ++i) {
                    const SatelliteEntry& e = s.satellites[i];
                    if (small) {
                        w[0] = static_cast<unsigned char>(e.prn);
                        w[1] = static_cast<unsigned char>(e.elevation);
                        w[2] = static_cast<unsigned char>(e.azimuth);
                        w[3] = static_cast<unsigned char>(e.snr);
                        w += 4;
                    } else {
                        Append(w, e.prn);
                        Append(w, e.elevation);
                        Append(w, e.azimuth);
                        Append(w, e.snr);
                    }
                }
                what |= SendSatellites;
            }
        }
        if ((changed & ChangedDopTexts) != 0 &&
            (s.hdopText != t.hdopText || s.vdopText != t.vdopText)) {
            what |= SendDop;
            AppendText(w, s.hdopText);
            AppendText(w, s.vdopText);
            t.hdopText = s.hdopText;
            t.vdopText = s.vdopText;
        }
        if (options_.withOwn && IsOwnSentence(code)) {
            what |= SendOwn;
            b.nextState() = s;
            t = s;
        }
        start[0] = static_cast<unsigned char>(code);
        start[1] = static_cast<unsigned char>(changed);
        std::memcpy(start + 2, &what, sizeof what);
        b.used = static_cast<size_t>(w - b.bytes.data());
        ++b.count;
    }

  private:
    const RowOptions& options_;
    NavState sent_;
};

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
        const unsigned char* r = b.bytes.data();
        size_t gnss = 0, state = 0;
        NavState& v = view_;
        for (size_t line = 0; line < b.count; ++line) {
            const auto code = static_cast<SentenceCode>(r[0]);
            const ParseChanges changed = r[1];
            uint16_t what;
            std::memcpy(&what, r + 2, sizeof what);
            r += 4;
            if ((what & SendOwn) != 0)
                v = b.states[state++];
            for (int i = 0; i < RealCount; ++i) {
                if ((what & (1u << i)) != 0)
                    Take(r, v.*RealFields[i]);
            }
            for (int i = 0; i < WholeCount; ++i) {
                if ((what & (1u << (RealCount + i))) != 0)
                    Take(r, v.*WholeFields[i]);
            }
            if ((what & SendUtc) != 0) {
                std::memcpy(v.utcText, r, UtcTextRoom);
                r += UtcTextRoom;
            }
            if ((what & SendSatellites) != 0) {
                const int n = r[0];
                const bool small = r[1] != 0;
                uint16_t used;
                std::memcpy(&used, r + 2, sizeof used);
                r += 4;
                for (int i = 0; i < n; ++i) {
                    SatelliteEntry& e = v.satellites[i];
                    if (small) {
                        e.prn = r[0];
                        e.elevation = r[1];
                        e.azimuth = r[2];
                        e.snr = r[3];
                        r += 4;
                    } else {
                        Take(r, e.prn);
                        Take(r, e.elevation);
                        Take(r, e.azimuth);
                        Take(r, e.snr);
                    }
                    e.used = (used >> i & 1) != 0;
                }
            }
            if ((what & SendGnss) != 0) {
                const int count = *r++;
                std::copy_n(b.gnss.begin() + static_cast<ptrdiff_t>(gnss), count, sky_.satellites);
                sky_.count = count;
                gnss += static_cast<size_t>(count);
            }
            if ((what & SendDop) != 0) {
                TakeText(r, v.hdopText);
                TakeText(r, v.vdopText);
            }
            rows_.row(code, changed);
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
bool Fill(LineFile& file, Block& b, Recorder& recorder, const RowOptions& options) {
    // Lines are parsed where the reader holds them; only a line across two of its reads is
    // copied here.
    char spill[LineRoom];
    std::string_view line;
    while (!b.full()) {
        if (!ReadLine(file, spill, sizeof spill, line))
            return false;
        ParseChanges changed = 0;
        const SentenceCode code = ParseLine(line, options.withTarget, changed);
        recorder.record(b, code, changed);
    }
    return true;
}

// The rows on this thread, from `b` (filled) on; `more` when the input goes on after it.
void RowsHere(LineFile& file, Block& b, bool more, Recorder& recorder, const RowOptions& options,
              RowReplayer& replayer, RowSink& sink) {
    while (!sink.failed()) {
        replayer.rows(b);
        if (!more)
            return;
        b.clear();
        more = Fill(file, b, recorder, options);
    }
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
    Recorder recorder(options);
    BlockQueue queue(PipelineBlocks, blockLines);
    Block* b = queue.take();
    if (!Fill(file, *b, recorder, options)) {
        // A short input: no thread is worth starting for it.
        RowsHere(file, *b, false, recorder, options, *replayer, sink);
        return;
    }
    std::thread formatter;
    try {
        formatter = std::thread([&queue, &sink, &replayer] {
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
    } catch (const std::system_error&) {
        // No thread to be had (a limit of the system): the rows on this one, as for a
        // short input.
        RowsHere(file, *b, true, recorder, options, *replayer, sink);
        return;
    }
    bool more = true;
    while (more) {
        queue.put(b, false);
        b = queue.take();
        if (b == nullptr)
            break;
        more = Fill(file, *b, recorder, options);
        if (!more)
            queue.put(b, true);
    }
    if (more)
        queue.put(nullptr, true);
    formatter.join();
}

}  // namespace marvenna::nmea
