/*
 * Passes received bytes from writer to reader through a fixed circular buffer under one lock and
 * remembers where an overflow cut the stream. put and take each move their own position, and
 * unreadCount_ tells a full ring from an empty one, since the positions are equal in both cases.
 * While a gap is pending, bytesBeforeGap_ plus storedAfterGap_ equals unreadCount_.
 */
#include "gps/ReceiveRing.h"

namespace marvenna::gps {

void ReceiveRing::put(uint8_t byte) {
    std::lock_guard<std::mutex> guard(lock_);
    if (unreadCount_ < RingSize) {
        bytes_[writePos_] = byte;
        writePos_ = writePos_ + 1 == RingSize ? 0 : writePos_ + 1;
        ++unreadCount_;
        if (gapPending_)
            ++storedAfterGap_;
        return;
    }
    // Full: this byte is lost.
    if (!gapPending_) {
        gapPending_ = true;
        bytesBeforeGap_ = unreadCount_;
        storedAfterGap_ = 0;
    } else if (storedAfterGap_ > 0) {
        // Full again before the reader reached the gap: give up the stretch after the gap
        // rather than open a second, unmarked gap behind it.
        writePos_ = (writePos_ - storedAfterGap_ + RingSize) % RingSize;
        // With writePos_ at 4 and 10 bytes stored since the gap, the position has stepped back to
        // 65530; dropped_ grows by 11, the current byte included.
        unreadCount_ -= storedAfterGap_;
        dropped_ += static_cast<uint64_t>(storedAfterGap_);
        storedAfterGap_ = 0;
    }
    ++dropped_;
}

bool ReceiveRing::take(uint8_t& byte, bool& gapBefore) {
    std::lock_guard<std::mutex> guard(lock_);
    if (unreadCount_ == 0)
        return false;
    gapBefore = false;
    if (gapPending_) {
        // The older bytes have all been taken, so this byte is the first after the loss. With an
        // empty ring the gap stays pending until another byte is stored.
        if (bytesBeforeGap_ == 0) {
            gapBefore = true;
            gapPending_ = false;
            storedAfterGap_ = 0;
        } else {
            --bytesBeforeGap_;
        }
    }
    byte = bytes_[readPos_];
    readPos_ = readPos_ + 1 == RingSize ? 0 : readPos_ + 1;
    --unreadCount_;
    return true;
}

int32_t ReceiveRing::unreadCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return unreadCount_;
}

uint64_t ReceiveRing::droppedBytes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return dropped_;
}

int32_t ReceiveRing::readPos() const {
    std::lock_guard<std::mutex> guard(lock_);
    return readPos_;
}

int32_t ReceiveRing::writePos() const {
    std::lock_guard<std::mutex> guard(lock_);
    return writePos_;
}

// The caller holds lock_. dropped_ is kept, because it counts across resets.
void ReceiveRing::resetLocked() {
    unreadCount_ = 0;
    readPos_ = 0;
    writePos_ = 0;
    gapPending_ = false;
    bytesBeforeGap_ = 0;
    storedAfterGap_ = 0;
}

}  // namespace marvenna::gps
