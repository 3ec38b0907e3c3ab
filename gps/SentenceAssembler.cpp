/*
 * Turns the link's bytes into complete sentences, one batch per tick. drain puts each byte into
 * echoBuffer_ and through cut, which calls dispatch at the line feed that ends a sentence; flush
 * then hands on the batch as raw bytes. The cutter state and lineBuffer_ last from tick to tick,
 * so a sentence split over two ticks is still joined, while echoBuffer_ is refilled from its
 * start.
 */
#include "gps/SentenceAssembler.h"

#include "core/NmeaChecksum.h"

namespace marvenna::gps {

SentenceAssembler::SentenceAssembler(ReceiveSide& link, UpdateFanOut& fanOut, PortEcho* echo)
    : link_(link), fanOut_(fanOut), echo_(echo) {
    link_.setEvents(this);
}

SentenceAssembler::~SentenceAssembler() {
    // The link outlives the assembler and must not keep a pointer to it.
    link_.setEvents(nullptr);
}

// Starts nothing itself: with a port already open, the timer starts only at the next portOpened.
void SentenceAssembler::attachTimer(platform::Timers& timers, platform::TimerClient& panel) {
    timers_ = &timers;
    timerClient_ = &panel;
}

void SentenceAssembler::detachTimer() {
    if (timers_ != nullptr)
        timers_->stop(*timerClient_, AssemblerTimerId);
    timers_ = nullptr;
    timerClient_ = nullptr;
}

void SentenceAssembler::portOpened() {
    // The start of a sentence from the earlier connection must not be joined to bytes of the new
    // one.
    cutterState_ = CutterWaitingForDollar;
    idleTicks_ = 0;
    echoLength_ = 0;
    if (timers_ != nullptr)
        timers_->start(*timerClient_, AssemblerTimerId, AssemblerTickMs);
}

void SentenceAssembler::portClosed() {
    if (timers_ != nullptr)
        timers_->stop(*timerClient_, AssemblerTimerId);
}

void SentenceAssembler::tick() {
    drain();
    if (tickHook_)
        tickHook_();
}

void SentenceAssembler::drain() {
    link_.beforeTick();
    if (link_.hasPort()) {
        // Watchdog: a receiver silent for 31 ticks gets its port reopened. The echo
        // controls keep their texts.
        ++idleTicks_;
        if (idleTicks_ > WatchdogTicks) {
            link_.reopenPort();
            echoLength_ = 0;
            cutterState_ = CutterWaitingForDollar;
            idleTicks_ = 0;
            // This tick neither drains nor flushes, but tick still runs its hook.
            return;
        }
        uint8_t byte = 0;
        bool gapBefore = false;
        // The limit is tested before takeByte, so no byte leaves the ring without room in
        // echoBuffer_, and the last element stays free for the zero.
        while (echoLength_ < MaxDrainPerTick && link_.takeByte(byte, gapBefore)) {
            idleTicks_ = 0;
            echoBuffer_[echoLength_++] = static_cast<char>(byte);
            // Done before cut sees the byte, so a "$" right after the loss still opens a new
            // sentence. A loss between sentences is not counted.
            if (gapBefore && cutterState_ != CutterWaitingForDollar) {
                // Bytes were lost inside this sentence: its two ends must not meet.
                cutterState_ = CutterWaitingForDollar;
                ++gapDropped_;
            }
            cut(byte);
        }
    }
    flush();
}

void SentenceAssembler::cut(uint8_t byte) {
    switch (cutterState_) {
        case CutterWaitingForDollar:
            if (byte == '$') {
                lineBuffer_[0] = '$';
                lineLength_ = 1;
                cutterState_ = CutterInSentence;
            }
            break;
        case CutterInSentence:
            // append can change cutterState_, hence the test after it. If it restarted on a "$",
            // the state is CutterInSentence again and that byte matches neither branch below.
            append(byte);
            if (cutterState_ != CutterInSentence)
                break;  // overlong, dropped
            if (byte == '\n') {
                cutterState_ = CutterWaitingForDollar;  // no "*": dropped
            } else if (byte == '*') {
                cutterState_ = CutterAfterStar;
            }
            break;
        case CutterAfterStar:
            append(byte);
            // A line feed that did not fit has already set the state to waiting, so an overlong
            // sentence is not dispatched.
            if (cutterState_ == CutterAfterStar && byte == '\n') {
                lineBuffer_[lineLength_] = '\0';
                cutterState_ = CutterWaitingForDollar;
                dispatch();
            }
            break;
        default:
            cutterState_ = CutterWaitingForDollar;
            break;
    }
}

// Keeps lineLength_ at 255 or less: the 255th byte goes to index 254, a 256th is refused, and
// index 255 is left for the zero.
void SentenceAssembler::append(uint8_t byte) {
    // A sentence that does not fit lineBuffer with its zero is dropped whole; the cutter
    // waits for the next "$". A cut sentence would parse as damaged data.
    if (lineLength_ >= LineBufferSize - 1) {
        cutterState_ = CutterWaitingForDollar;
        ++overlongDropped_;
        // The byte that did not fit may itself begin the next sentence.
        if (byte == '$') {
            lineBuffer_[0] = '$';
            lineLength_ = 1;
            cutterState_ = CutterInSentence;
        }
        return;
    }
    lineBuffer_[lineLength_++] = static_cast<char>(byte);
}

void SentenceAssembler::dispatch() {
    // Only a Wrong result drops the sentence; any other result lets it through to the parser.
    if (verifyChecksums_ &&
        CheckSentenceChecksum(std::string_view(lineBuffer_, static_cast<size_t>(lineLength_))) ==
            ChecksumCheck::Wrong) {
        ++checksumDropped_;
        return;
    }
    SentenceCode code = ParseSentence(static_cast<const char*>(lineBuffer_));
    // The next sentence overwrites lineBuffer_, so the text passed here holds only until then.
    fanOut_.dispatchLive(code, lineBuffer_);
    if (echo_ != nullptr && echo_->visible()) {
        echo_->showLastSentence(std::string_view(lineBuffer_));
    }
}

void SentenceAssembler::flush() {
    // A tick without bytes leaves the last raw echo on the panel.
    if (echoLength_ == 0)
        return;
    int32_t length = echoLength_;
    echoBuffer_[length] = '\0';
    fanOut_.logRaw(echoBuffer_, static_cast<size_t>(length));
    // Updated even while the panel is hidden, so the maximum shown later covers those ticks too.
    if (length > echoMax_)
        echoMax_ = length;
    echoLength_ = 0;
    if (echo_ != nullptr && echo_->visible()) {
        // The length is passed along because the raw bytes may contain zeros; it was copied before
        // echoLength_ was cleared.
        echo_->showRawEcho(std::string_view(echoBuffer_, static_cast<size_t>(length)));
        echo_->showEchoMax(echoMax_);
        if (verifyChecksums_)
            echo_->showChecksumErrors(checksumDropped_);
    }
}

}  // namespace marvenna::gps
