#pragma once
// The sentence assembler: the tick of timer 151 of the port panel (every 100 ms).
//
// Each tick runs the port watchdog, drains at most MaxDrainPerTick bytes from the receive
// ring, cuts sentences from their "$" through "*" to the line feed, has each one parsed and
// handed to the update fan-out, and then gives the raw bytes of the tick to the log hook and
// the port panel's echo. User-interface thread only; the hooks and the echo run inside the
// tick.
//
// The assembler knows nothing of screens: the port panel implements PortEcho, and it calls
// tick() from its timer handler for id 151. The link tells the assembler when a port was
// (re)opened or closed; the assembler then starts or stops timer 151 through the Timers the
// panel attached, and resets its cutter and watchdog.

#include <cstdint>
#include <functional>
#include <string_view>

#include "gps/SerialLink.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/Timers.h"

namespace marvenna::gps {

// The port panel's echo controls, as the assembler writes them. The texts are 8-bit; the
// panel converts them to wide text. Called only while visible() says true.
class PortEcho {
  public:
    // The panel is shown.
    virtual bool visible() const = 0;
    // Edit 1045 (NMEA): the last complete sentence, "$" through its line feed.
    virtual void showLastSentence(std::string_view sentence) = 0;
    // Edit 1046 (raw): the bytes drained in the last tick, all of them; the edit shows them
    // as a zero-terminated text, up to a zero byte the receiver may have sent.
    virtual void showRawEcho(std::string_view rawBytes) = 0;
    // Label 1108, beside "Max =": the largest count of bytes drained in one tick.
    virtual void showEchoMax(int32_t echoMax) = 0;
    // While checksums are verified: the count of received sentences dropped for a wrong
    // checksum. Nothing by default.
    virtual void showChecksumErrors(uint64_t /*count*/) {}

  protected:
    ~PortEcho() = default;
};

inline constexpr int AssemblerTimerId = 151;
inline constexpr int AssemblerTickMs = 100;
// A tick drains at most 32768 bytes: 327 kB a second at ten ticks a second, so a port at
// 115200 baud (11.5 kB/s) or a network source at 200 kB/s loses nothing, while one tick of
// the heaviest hooks (HSI and map shown) stays well under its 100 ms. What is left stays in
// the ring for the next tick.
inline constexpr int32_t MaxDrainPerTick = 32768;
// The echo buffer of a tick: every drained byte and the terminating zero.
inline constexpr int32_t EchoBufferSize = MaxDrainPerTick + 1;
// 256 bytes: a sentence of up to 255 bytes ("$" through the line feed) and its zero.
inline constexpr int32_t LineBufferSize = 256;
// The watchdog reopens the port on the 31st tick in a row without a drained byte (3.1 s).
inline constexpr int32_t WatchdogTicks = 30;

// cutterState values.
inline constexpr int32_t CutterWaitingForDollar = 0;
inline constexpr int32_t CutterInSentence = 1;
inline constexpr int32_t CutterAfterStar = 2;

class SentenceAssembler final : public LinkEvents {
  public:
    // `link` and `fanOut` must outlive the assembler; `echo` may be nullptr (no panel) and
    // can be set later. Registers itself for the link's events.
    SentenceAssembler(ReceiveSide& link, UpdateFanOut& fanOut, PortEcho* echo = nullptr);
    ~SentenceAssembler();
    SentenceAssembler(const SentenceAssembler&) = delete;
    SentenceAssembler& operator=(const SentenceAssembler&) = delete;

    void setEcho(PortEcho* echo) { echo_ = echo; }
    // Timer 151 is `panel`'s timer on `timers`; from now on every OpenPort starts it and
    // every ClosePort stops it. Without this, opening and closing start no timer.
    void attachTimer(platform::Timers& timers, platform::TimerClient& panel);
    // Stops timer 151 and forgets the panel (a panel that goes away before the assembler).
    void detachTimer();

    // One tick of timer 151. The tick hook runs last, after the tick's dispatch and echo.
    void tick();
    // Work that rides on the port timer's ticks instead of a timer or thread of its own (the
    // demo receiver's writes). Empty: none.
    void setTickHook(std::function<void()> hook) { tickHook_ = std::move(hook); }

    // LinkEvents.
    void portOpened() override;
    void portClosed() override;

    // "VerifyChecksums": a sentence whose checksum is present and wrong is dropped (not
    // parsed, not fanned out, not echoed as the last sentence) and counted. Its bytes still
    // reach the raw echo and the log hook, which get what the receiver sent. Off by default:
    // every sentence is parsed whatever its checksum.
    void setVerifyChecksums(bool verify) { verifyChecksums_ = verify; }
    bool verifyChecksums() const { return verifyChecksums_; }
    uint64_t checksumDropped() const { return checksumDropped_; }

    int32_t cutterState() const { return cutterState_; }
    int32_t idleTicks() const { return idleTicks_; }
    int32_t echoMax() const { return echoMax_; }
    // Sentences dropped because they did not fit lineBuffer, and sentences dropped because
    // bytes were lost in the ring while they were being cut.
    uint64_t overlongDropped() const { return overlongDropped_; }
    uint64_t gapDropped() const { return gapDropped_; }

  private:
    void drain();
    void cut(uint8_t byte);
    void append(uint8_t byte);
    void dispatch();
    void flush();

    ReceiveSide& link_;
    UpdateFanOut& fanOut_;
    PortEcho* echo_;
    platform::Timers* timers_ = nullptr;
    platform::TimerClient* timerClient_ = nullptr;

    int32_t cutterState_ = CutterWaitingForDollar;
    char lineBuffer_[LineBufferSize] = {};
    int32_t lineLength_ = 0;
    int32_t idleTicks_ = 0;
    int32_t echoLength_ = 0;
    int32_t echoMax_ = 0;
    char echoBuffer_[EchoBufferSize] = {};
    uint64_t overlongDropped_ = 0;
    uint64_t gapDropped_ = 0;
    bool verifyChecksums_ = false;
    uint64_t checksumDropped_ = 0;
    std::function<void()> tickHook_;
};

}  // namespace marvenna::gps
