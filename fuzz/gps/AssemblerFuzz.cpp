// Arbitrary receiver bytes through the receive ring and the sentence assembler, on one
// thread: the input is a script of steps (receive a chunk, tick, reopen). Checked on the
// way: no byte is made up or lost without being counted, a tick drains at most
// MaxDrainPerTick bytes, and every dispatched sentence starts with "$", fits the line buffer
// and holds no line feed but its last byte; while checksums are verified (a reopen step may
// switch it), no dispatched sentence has a wrong one.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/NavState.h"
#include "core/NmeaChecksum.h"
#include "gps/SentenceAssembler.h"

namespace {

using namespace marvenna;

class RingSide final : public gps::ReceiveSide {
  public:
    bool hasPort() const override { return true; }
    bool takeByte(uint8_t& byte, bool& gapBefore) override { return ring.take(byte, gapBefore); }
    // Like OpenPort, the reopen empties the ring; the watchdog's reopen too, which can come
    // on the tick that would have drained the first bytes after a silence.
    void reopenPort() override {
        discarded += static_cast<uint64_t>(ring.unreadCount());
        ring.reset();
        if (events != nullptr)
            events->portOpened();
    }
    void setEvents(gps::LinkEvents* e) override { events = e; }
    gps::ReceiveRing ring;
    gps::LinkEvents* events = nullptr;
    uint64_t discarded = 0;
};

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    navState = NavState{};
    RingSide link;
    gps::UpdateFanOut fanOut;
    uint64_t drained = 0;
    fanOut.plugLog([&](const char* chunk, size_t length) {
        Check(length >= 1 && length <= static_cast<size_t>(gps::MaxDrainPerTick));
        Check(chunk[length] == '\0');
        drained += length;
    });
    bool verifying = false;
    fanOut.plug(gps::UpdateHookSlot::TraceRecording, [&](SentenceCode, const char* line) {
        // The text reads up to its first zero byte; the receiver may have sent one inside
        // the sentence, so the line feed is last only when no zero came before it.
        const size_t length = std::strlen(line);
        Check(length >= 1 && length < static_cast<size_t>(gps::LineBufferSize));
        Check(line[0] == '$');
        const char* lineFeed = static_cast<const char*>(std::memchr(line, '\n', length));
        Check(lineFeed == nullptr || lineFeed == line + length - 1);
        Check(!verifying || CheckSentenceChecksum(line) != ChecksumCheck::Wrong);
    });
    gps::SentenceAssembler assembler{link, fanOut};

    uint64_t received = 0;
    size_t at = 0;
    while (at < size) {
        const uint8_t control = data[at++];
        switch (control & 3) {
            case 0: {  // the receiver sends a chunk, up to 63 x 160 bytes: the ring may overflow
                size_t length = static_cast<size_t>(control >> 2) * 160;
                for (size_t i = 0; i < length; ++i) {
                    link.ring.put(at < size ? data[at++] : static_cast<uint8_t>('$'));
                    ++received;
                }
                break;
            }
            case 1:
                assembler.tick();
                break;
            case 2:  // a short burst taken literally
                for (size_t i = 0; i < (control >> 2) && at < size; ++i) {
                    link.ring.put(data[at++]);
                    ++received;
                }
                assembler.tick();
                break;
            default:
                if ((control >> 2) & 1) {
                    verifying = !verifying;
                    assembler.setVerifyChecksums(verifying);
                }
                link.reopenPort();
                break;
        }
        const int32_t unread = link.ring.unreadCount();
        Check(unread >= 0 && unread <= gps::RingSize);
        Check(received ==
              drained + link.ring.droppedBytes() + link.discarded + static_cast<uint64_t>(unread));
        Check(assembler.echoMax() <= gps::MaxDrainPerTick);
    }
    return 0;
}
