#pragma once
// The update fan-out: who hears of every complete sentence, and in which order.
//
// The order of UpdateHookSlot IS the order of the live fan-out; it matters: the Navigate
// screen computes distance and course to the target on GGA before track and route following
// read that distance. Each screen plugs its hook into its own slot when it is created, through
// a ScopedHook (below) that unplugs it again; an empty slot is skipped. User-interface thread
// only.

#include <array>
#include <cstddef>
#include <functional>
#include <utility>

#include "core/SentenceParser.h"

namespace marvenna::gps {

enum class UpdateHookSlot : size_t {
    Navigate,        // Navigate screen: course and distance to the target on GGA
    TrackPanel,      // track following: advances its target point when it is reached
    RoutePanel,      // route following: advances to the next waypoint
    Hsi,             // HSI screen: readouts, and the instrument when shown
    Map,             // map screen: satellite count, re-centring in "ONLINE" mode
    TrackRecording,  // Trace screen: appends a track record
    TraceRecording,  // Trace screen: appends the sentence text to the trace file
    TraceSetup,      // Trace setup panel: shows the sentence in its check box
};
inline constexpr size_t UpdateHookCount = 8;

// The live fan-out of the sentence assembler: every slot, in the order above.
inline constexpr std::array<UpdateHookSlot, UpdateHookCount> LiveFanOutOrder = {
    UpdateHookSlot::Navigate,       UpdateHookSlot::TrackPanel, UpdateHookSlot::RoutePanel,
    UpdateHookSlot::Hsi,            UpdateHookSlot::Map,        UpdateHookSlot::TrackRecording,
    UpdateHookSlot::TraceRecording, UpdateHookSlot::TraceSetup,
};

constexpr bool LiveOrderIsSlotOrder() {
    for (size_t i = 0; i < UpdateHookCount; ++i) {
        if (static_cast<size_t>(LiveFanOutOrder[i]) != i) return false;
    }
    return true;
}
static_assert(LiveOrderIsSlotOrder(), "the live fan-out runs the slots in declaration order");

// Trace replay leaves out track and route following (they do not advance during replay).
inline constexpr std::array<UpdateHookSlot, 6> ReplayFanOutOrder = {
    UpdateHookSlot::Navigate,       UpdateHookSlot::Hsi,           UpdateHookSlot::Map,
    UpdateHookSlot::TrackRecording, UpdateHookSlot::TraceRecording, UpdateHookSlot::TraceSetup,
};

// `sentence`: the 8-bit, zero-terminated line from "$" through its line feed, valid for the
// call only. Hooks that need only the code ignore it.
using UpdateHook = std::function<void(SentenceCode code, const char* sentence)>;

// The raw bytes drained in one tick: `length` bytes, followed by a zero byte (so they read
// as a zero-terminated text too, up to any zero byte the receiver sent). Valid for the call.
using LogHook = std::function<void(const char* chunk, size_t length)>;

// Where a dispatched sentence came from, for the listeners after the screens.
enum class SentenceSource { Receiver, Replay };
// What shares the position with others (other programs and autopilots, the team): each hears
// every sentence after the slots of either order, so that it sends what the screens computed
// for that sentence. Off unless the user turns them on.
enum class ShareSlot : size_t {
    NmeaOutput,  // NMEA output (gps/NmeaOutputLink.h)
    Team,        // the team's positions (team/TeamGlue.h)
};
inline constexpr size_t ShareSlotCount = 2;
using ShareHook =
    std::function<void(SentenceCode code, const char* sentence, SentenceSource source)>;

class UpdateFanOut {
public:
    void plug(UpdateHookSlot slot, UpdateHook hook) { hooks_[Index(slot)] = std::move(hook); }
    void unplug(UpdateHookSlot slot) { hooks_[Index(slot)] = nullptr; }
    bool plugged(UpdateHookSlot slot) const { return static_cast<bool>(hooks_[Index(slot)]); }

    // The Trace screen's log recording: once per tick in which bytes were drained.
    void plugLog(LogHook hook) { log_ = std::move(hook); }
    void unplugLog() { log_ = nullptr; }

    // Sharing the position: after the hooks of either order, in ShareSlot order.
    void plugShare(ShareSlot slot, ShareHook hook) {
        share_[static_cast<size_t>(slot)] = std::move(hook);
    }
    void unplugShare(ShareSlot slot) { share_[static_cast<size_t>(slot)] = nullptr; }

    // Calls the plugged hooks of LiveFanOutOrder, in that order.
    void dispatchLive(SentenceCode code, const char* sentence) const {
        dispatch(LiveFanOutOrder, code, sentence);
        share(code, sentence, SentenceSource::Receiver);
    }
    // Calls the plugged hooks of ReplayFanOutOrder, in that order.
    void dispatchReplay(SentenceCode code, const char* sentence) const {
        dispatch(ReplayFanOutOrder, code, sentence);
        share(code, sentence, SentenceSource::Replay);
    }
    void logRaw(const char* chunk, size_t length) const {
        if (log_) log_(chunk, length);
    }

private:
    static constexpr size_t Index(UpdateHookSlot slot) { return static_cast<size_t>(slot); }

    template <size_t N>
    void dispatch(const std::array<UpdateHookSlot, N>& order, SentenceCode code,
                  const char* sentence) const {
        for (UpdateHookSlot slot : order) {
            const UpdateHook& hook = hooks_[Index(slot)];
            if (hook) hook(code, sentence);
        }
    }

    void share(SentenceCode code, const char* sentence, SentenceSource source) const {
        for (const ShareHook& hook : share_) {
            if (hook) hook(code, sentence, source);
        }
    }

    std::array<UpdateHook, UpdateHookCount> hooks_{};
    LogHook log_;
    std::array<ShareHook, ShareSlotCount> share_{};
};

// The owner of one plugged hook (an update slot, the log, or a share slot): plugs it when made,
// unplugs it when destroyed or reset. An empty owner (made by default, or moved from) owns
// nothing; a listener that plugs later than it is made fills its empty owner then. Assigning
// an owner of the same slot hands the slot over without emptying it in between.
class ScopedHook {
  public:
    ScopedHook() = default;
    ScopedHook(UpdateFanOut& fanOut, UpdateHookSlot slot, UpdateHook hook)
        : fanOut_(&fanOut), kind_(Kind::Update), index_(static_cast<size_t>(slot)) {
        fanOut.plug(slot, std::move(hook));
    }
    ScopedHook(UpdateFanOut& fanOut, LogHook hook) : fanOut_(&fanOut), kind_(Kind::Log) {
        fanOut.plugLog(std::move(hook));
    }
    ScopedHook(UpdateFanOut& fanOut, ShareSlot slot, ShareHook hook)
        : fanOut_(&fanOut), kind_(Kind::Share), index_(static_cast<size_t>(slot)) {
        fanOut.plugShare(slot, std::move(hook));
    }
    ~ScopedHook() { reset(); }

    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;
    ScopedHook(ScopedHook&& other) noexcept
        : fanOut_(std::exchange(other.fanOut_, nullptr)),
          kind_(other.kind_),
          index_(other.index_) {}
    ScopedHook& operator=(ScopedHook&& other) noexcept {
        if (this == &other)
            return *this;
        if (!sameSlot(other))
            reset();
        fanOut_ = std::exchange(other.fanOut_, nullptr);
        kind_ = other.kind_;
        index_ = other.index_;
        return *this;
    }

    // Unplugs the owned hook (if any); the owner is empty afterwards.
    void reset() {
        UpdateFanOut* fanOut = std::exchange(fanOut_, nullptr);
        if (fanOut == nullptr)
            return;
        switch (kind_) {
            case Kind::Update:
                fanOut->unplug(static_cast<UpdateHookSlot>(index_));
                break;
            case Kind::Log:
                fanOut->unplugLog();
                break;
            case Kind::Share:
                fanOut->unplugShare(static_cast<ShareSlot>(index_));
                break;
        }
    }
    bool owns() const { return fanOut_ != nullptr; }

  private:
    enum class Kind { Update, Log, Share };

    bool sameSlot(const ScopedHook& other) const {
        return fanOut_ != nullptr && fanOut_ == other.fanOut_ && kind_ == other.kind_ &&
               index_ == other.index_;
    }

    UpdateFanOut* fanOut_ = nullptr;
    Kind kind_ = Kind::Update;
    size_t index_ = 0;
};

// The program's fan-out: the sentence assembler and trace replay dispatch through it, and each
// screen owns its hook in its slot (a ScopedHook) from when it is created until it is destroyed.
extern UpdateFanOut updateFanOut;

}  // namespace marvenna::gps
