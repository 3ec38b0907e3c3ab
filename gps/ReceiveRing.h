#pragma once
// The receive ring between the serial reader thread and the user-interface thread.
//
// One writer (the reader thread: put) and one reader (the user-interface thread: take).
// writePos moves only in put, readPos only in take; both, unreadCount and the overflow
// bookkeeping change under the one lock, and each put or take is one locked step of one
// byte, so a byte is stored before the count that shows it is raised.
//
// Overflow: when all RingSize bytes are unread, the newest bytes are lost: a byte that does
// not fit is dropped and counted (droppedBytes). The older bytes in the ring are whole
// stretches of the stream that the assembler can still cut. The place of the loss is kept:
// take() reports gapBefore on the first byte that followed a loss, so the assembler can drop
// the sentence the loss cut through instead of parsing two halves spliced together. There is
// at most one such gap in the ring: if the ring fills again before the reader has passed the
// gap, the bytes stored since the gap are dropped too (they are the newest), which widens the
// one gap instead of opening a second one.

#include <cstdint>
#include <mutex>

namespace marvenna::gps {

// 65536 bytes: two ticks' worth of the drain's limit (MaxDrainPerTick), about 0.33 s of a
// network source at 200 kB/s and 5.7 s of a port at 115200 baud if the user-interface thread
// stalls.
inline constexpr int32_t RingSize = 65536;

class ReceiveRing {
  public:
    // Writer side (reader thread). Stores `byte` or drops it when the ring is full.
    void put(uint8_t byte);

    // Reader side (user-interface thread). Takes the oldest unread byte; false when none.
    // `gapBefore` is true when bytes were lost just before this one.
    bool take(uint8_t& byte, bool& gapBefore);

    // Bytes not yet taken. Any thread.
    int32_t unreadCount() const;
    // Bytes lost to overflow since construction. Any thread.
    uint64_t droppedBytes() const;

    // Empties the ring and sets both positions to 0, then calls `alsoUnderLock` while still
    // holding the lock. Only while the writer is idle (the serial link's handshake).
    template <typename F>
    void reset(F&& alsoUnderLock) {
        std::lock_guard<std::mutex> guard(lock_);
        resetLocked();
        alsoUnderLock();
    }
    void reset() {
        reset([] {});
    }

    // Positions, for tests of the wrap-around. Any thread.
    int32_t readPos() const;
    int32_t writePos() const;

  private:
    void resetLocked();

    // Everything below is under lock_.
    mutable std::mutex lock_;
    int32_t unreadCount_ = 0;
    int32_t readPos_ = 0;         // next index take() reads
    int32_t writePos_ = 0;        // next index put() fills
    bool gapPending_ = false;     // bytes were lost and the reader has not passed the place
    int32_t bytesBeforeGap_ = 0;  // unread bytes that precede the gap
    int32_t storedAfterGap_ = 0;  // unread bytes that follow it
    uint64_t dropped_ = 0;
    uint8_t bytes_[RingSize] = {};
};

}  // namespace marvenna::gps
