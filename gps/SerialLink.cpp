#include "gps/SerialLink.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace marvenna::gps {

namespace {

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

bool ReceiverNeedsInitBytes(int32_t receiverIndex) {
    return receiverIndex == 1 || receiverIndex == 2;  // "GNS9810", "GNS9830"
}

SerialLink::SerialLink(platform::Prompts& prompts, platform::PortLookup lookup)
    : prompts_(prompts),
      lookup_(std::move(lookup)),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SerialLink::~SerialLink() {
    StopLink();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void SerialLink::setLinkState(int32_t state) {
    linkState.store(state);
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void SerialLink::waitForWork(int fd, int limitMs) {
    if (wakeFd_ < 0) {  // no event descriptor: sleep in slices as the thread always could
        SleepMs(ReaderNoByteSleepMs);
        return;
    }
    pollfd watched[2] = {{wakeFd_, POLLIN, 0}, {fd, POLLIN, 0}};
    if (::poll(watched, fd >= 0 ? 2 : 1, limitMs) <= 0)
        return;
    if ((watched[0].revents & POLLIN) != 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    // A line that hung up answers every wait at once: look again a slice later.
    if (fd >= 0 && (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        SleepMs(ReaderNoByteSleepMs);
}

void SerialLink::StartReaderThread() {
    if (reader_.joinable() || readerRunning_.load())
        return;
    readerRunning_.store(true);
    reader_ = std::thread([this] { ReaderThread(); });
}

void SerialLink::ReaderThread() {
    for (;;) {
        int32_t state = linkState.load();
        if (state == LinkExit)
            break;
        if (state == LinkRunning && network_ != nullptr) {
            // A network source: one block at a time, with a look at linkState after each
            // (a fast sender never keeps ClosePort waiting); a connect waits in slices.
            const bool gotBytes = network_->pump(ring_);
            const int32_t source = network_->state();
            netState.store(source);
            if (!gotBytes && source != NetConnecting)
                SleepMs(ReaderNoByteSleepMs);
        } else if (state == LinkRunning) {
            // Bytes are taken one read at a time as long as they come, without looking at
            // linkState in between; a failed read counts as one that delivered nothing.
            uint8_t byte = 0;
            platform::ReadResult read;
            while ((read = port_.readByte(byte)) == platform::ReadResult::Byte) ring_.put(byte);
            if (read == platform::ReadResult::NoByte) {
                waitForWork(port_.descriptor(), ReaderWaitLimitMs);
            } else {
                SleepMs(ReaderNoByteSleepMs);  // a device that failed would wake a wait at once
            }
        } else {
            idleAck.store(IdleAckSeen);
            // Nothing to read: only a change of linkState (setLinkState wakes the wait) gives
            // the thread work, so it sleeps until one comes.
            waitForWork(-1, -1);
        }
    }
    readerRunning_.store(false);
}

void SerialLink::showError(const char16_t* text) {
    prompts_.messageBox(text, ErrorCaption, platform::BoxStyle::OkForeground);
}

void SerialLink::OpenPort(const std::string& portName, int32_t baudRate, int32_t receiverIndex) {
    reportNetFailure_ = true;
    retryingDevice_ = false;  // a device that cannot be opened is told again
    openSource(portName, baudRate, receiverIndex);
}

void SerialLink::openSource(const std::string& portName, int32_t baudRate, int32_t receiverIndex) {
    // A device being retried was told already; the next failure of the same one stays quiet.
    const bool toldMissing = retryingDevice_;
    retryingDevice_ = false;
    if (port_.isOpen() || network_ != nullptr)
        ClosePort();
    settings_ = PortSettings{portName, baudRate, receiverIndex};

    const std::optional<platform::PortDevice> device =
        platform::ResolvePortDevice(portName, lookup_);
    if (device && platform::IsNetDevice(device->path)) {
        // No line settings and no start-up bytes: there is no serial line.
        if (std::optional<platform::NetAddress> address = platform::ParseNetAddress(device->path)) {
            network_ = std::make_unique<NetworkSource>(std::move(*address));
            netState.store(NetConnecting);
            ring_.reset([this] { setLinkState(LinkRunning); });
        } else {
            showError(UnableToOpenText);
        }
        if (events_ != nullptr)
            events_->portOpened();
        return;
    }

    if (!(device && port_.openDevice(device->path))) {
        // A device that is not there (unplugged, out of range, not plugged in yet) is tried
        // again by the watchdog, quietly, as a network source is; a name that resolves to
        // no device has nothing to retry.
        retryingDevice_ = device.has_value();
        if (!toldMissing)
            showError(UnableToOpenText);
    } else if (!port_.configureLine(baudRate)) {
        showError(UnableToConfigureText);  // the port stays open; the watchdog retries
    } else if (!port_.setTimeouts()) {
        showError(UnableToSetTimeoutsText);
    } else {
        // The thread is idle here (ClosePort, or it never read), so the positions are ours.
        ring_.reset([this] { setLinkState(LinkRunning); });
    }

    if (ReceiverNeedsInitBytes(receiverIndex)) {
        for (uint8_t byte : ReceiverInitBytes) port_.writeByte(byte);
    }

    if (events_ != nullptr)
        events_->portOpened();
}

void SerialLink::reopenPort() {
    PortSettings current = settings_;
    openSource(current.portName, current.baudRate, current.receiverIndex);
}

void SerialLink::beforeTick() {
    if (network_ == nullptr || !reportNetFailure_)
        return;
    const int32_t source = netState.load();
    if (source == NetConnected || source == NetDropped) {
        reportNetFailure_ = false;  // it worked once: from now on the watchdog retries quietly
    } else if (source == NetFailed) {
        reportNetFailure_ = false;
        showError(UnableToOpenText);
    }
}

void SerialLink::ClosePort() {
    // Cleared before the change is told: an acknowledgement given at once, by a thread that
    // was idle already and is woken by the change, is never wiped out after the fact (the
    // thread waits for the next change without a limit and would not give it again).
    idleAck.store(IdleAckCleared);
    setLinkState(LinkIdle);
    // The thread answers within one of its sleeps once the device has nothing more for it.
    // Without a running thread nobody can answer, and nobody reads the port either.
    while (idleAck.load() != IdleAckSeen && readerRunning_.load()) SleepMs(CloseAckPollMs);
    port_.close();
    network_.reset();
    if (events_ != nullptr)
        events_->portClosed();
}

void SerialLink::StopLink() {
    setLinkState(LinkExit);
    retryingDevice_ = false;
    // Joined before the port is closed, so the thread never reads a closed descriptor.
    if (reader_.joinable())
        reader_.join();
    port_.close();
    network_.reset();
}

}  // namespace marvenna::gps
