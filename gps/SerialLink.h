#pragma once
// The serial link to the GPS receiver: the port, the reader thread and the receive ring.
//
// Thread contract (the only place where two threads meet):
//   - The reader thread (ReaderThread) reads the port one byte at a time into the ring and
//     reads linkState. It never touches navState, a screen or the port settings.
//   - The user-interface thread does everything else: OpenPort, ClosePort, StopLink, the
//     drain (takeByte), and writes linkState and idleAck.
//   - linkState and idleAck are atomic words, each written by one side and polled by the
//     other; the ring's unread count is changed under the ring's lock. Every change of
//     linkState also wakes the thread (an event descriptor), so that it waits for the port's
//     bytes or for that change, and looks at linkState at once, instead of sleeping in
//     slices.
//   - The port is opened and closed only while the reader thread is idle: ClosePort sets
//     linkState 0 and waits for the thread's idle acknowledgement (idleAck 10) before it
//     closes; OpenPort sets linkState 1 only after the port is open and configured.
//   - A network source (a port name resolving to "tcp:..." or "gpsd:...", see
//     gps/NetworkSource.h) is made by OpenPort and destroyed by ClosePort the same way; the
//     thread connects and reads it while linkState is 1, and tells how it went in netState
//     (an atomic word the thread writes and the user-interface thread reads).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "gps/NetworkSource.h"
#include "gps/ReceiveRing.h"
#include "platform/widgets/Prompts.h"
#include "platform/io/SerialPort.h"

namespace marvenna::gps {

// The receiver types of the port panel's list, by receiverIndex.
inline constexpr const char* ReceiverTypeNames[] = {"H 204S", "GNS9810", "GNS9830", "RBT1000"};
inline constexpr int32_t ReceiverTypeCount = 4;

// Written to the port after every open when the receiver type index is 1 or 2.
inline constexpr uint8_t ReceiverInitBytes[] = {0xFF, 0x46, 0x00, 0x00, 0x46};
bool ReceiverNeedsInitBytes(int32_t receiverIndex);

// linkState values.
inline constexpr int32_t LinkIdle = 0;     // the thread does not read
inline constexpr int32_t LinkRunning = 1;  // the thread reads the port
inline constexpr int32_t LinkExit = 2;     // the thread ends
// idleAck values.
inline constexpr int32_t IdleAckCleared = 255;  // set by ClosePort
inline constexpr int32_t IdleAckSeen = 10;      // the thread saw linkState 0

// Messages of OpenPort, each shown in an OK box with caption "Error".
inline constexpr char16_t ErrorCaption[] = u"Error";
inline constexpr char16_t UnableToOpenText[] = u"Unable to open the port";
inline constexpr char16_t UnableToConfigureText[] = u"Unable to configure the serial port";
inline constexpr char16_t UnableToSetTimeoutsText[] = u"Unable to set the time-out parameters";

// Waits of the reader thread [ms]. A serial port's thread waits for bytes or a change of
// linkState (at most ReaderWaitLimitMs, then it looks again); without a source (linkState 0)
// it waits for a change of linkState alone, without a limit; a network source, a port that
// failed, and ClosePort's wait for the acknowledgement sleep in slices.
inline constexpr int ReaderWaitLimitMs = 1000;   // linkState 1 and the port had nothing
inline constexpr int ReaderNoByteSleepMs = 50;   // network source without bytes, a failed read
inline constexpr int CloseAckPollMs = 10;        // ClosePort's wait for idleAck

// What OpenPort was last called with: the port panel's applied settings.
struct PortSettings {
    std::string portName;       // "COM1:"
    int32_t baudRate = 4800;
    int32_t receiverIndex = 0;  // into ReceiverTypeNames
};

// Told by the link when a port has been (re)opened or closed, on the user-interface thread:
// the sentence assembler starts or stops timer 151 and resets its cutter and watchdog.
class LinkEvents {
public:
    // Last step of every OpenPort, whatever happened before it.
    virtual void portOpened() = 0;
    // Last step of every ClosePort.
    virtual void portClosed() = 0;

protected:
    ~LinkEvents() = default;
};

// What the sentence assembler uses of the link (user-interface thread only). SerialLink is
// the program's; tests and the fuzz target can drive the assembler over a plain ring.
class ReceiveSide {
public:
    // A port is open (also one whose configuration failed).
    virtual bool hasPort() const = 0;
    // Drains the oldest unread byte; false when none (see ReceiveRing::take).
    virtual bool takeByte(uint8_t& byte, bool& gapBefore) = 0;
    // OpenPort with the current settings (the watchdog).
    virtual void reopenPort() = 0;
    // First thing of every tick: what the link still has to tell (a network source whose
    // connect failed). Nothing by default.
    virtual void beforeTick() {}
    // Where portOpened / portClosed go; nullptr for nowhere.
    virtual void setEvents(LinkEvents* events) = 0;

protected:
    ~ReceiveSide() = default;
};

class SerialLink final : public ReceiveSide {
public:
    // `prompts` shows the open errors; `lookup` is the settings lookup of port names (see
    // platform/io/SerialPort.h). Both must outlive the link.
    explicit SerialLink(platform::Prompts& prompts, platform::PortLookup lookup = {});
    // StopLink.
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // Starts the reader thread, idle. Once; later calls do nothing.
    void StartReaderThread();

    // Closes an open port, opens and configures `portName` (the three messages above on
    // failure), empties the ring and lets the thread read; then writes ReceiverInitBytes
    // when the receiver type needs them (errors ignored, also without a port), and last
    // tells portOpened. Never fails to its caller: a device that could not be opened
    // ("Unable to open the port") is tried again by the watchdog every 31 ticks without a
    // message, until it opens: a receiver unplugged or out of range, or not plugged in yet,
    // is taken up again when it comes back. A device that goes away while open is silent, so
    // the watchdog's reopen finds it missing: that says "Unable to open the port" once, and
    // the retries after it are quiet. A name that resolves to no device leaves the link
    // without a port.
    //
    // A name that resolves to a network source: the source is the port (baud rate and
    // start-up bytes do not apply), and the thread connects. A connect that fails shows
    // "Unable to open the port" once, at the next tick; the watchdog then tries again every
    // 31 ticks without a message, also after a source that was connected went away. A
    // malformed source ("tcp:host" without port) is a name that resolves to nothing.
    void OpenPort(const std::string& portName, int32_t baudRate, int32_t receiverIndex);
    // Stops the thread reading (waits for its acknowledgement while it runs; does not wait
    // when no reader thread runs), closes the port and tells portClosed.
    void ClosePort();
    // At program end: the thread is told to end and joined (at most one sleep of the
    // thread plus what the device still holds), then the port is closed. Idempotent.
    void StopLink();

    // ReceiveSide. A port is open, or a device that could not be opened is being retried.
    bool hasPort() const override {
        return port_.isOpen() || network_ != nullptr || retryingDevice_;
    }
    // The device of the port could not be opened and the watchdog tries it again.
    bool retryingDevice() const { return retryingDevice_; }
    bool takeByte(uint8_t& byte, bool& gapBefore) override { return ring_.take(byte, gapBefore); }
    void reopenPort() override;
    void beforeTick() override;
    void setEvents(LinkEvents* events) override { events_ = events; }

    const PortSettings& portSettings() const { return settings_; }
    ReceiveRing& ring() { return ring_; }
    const ReceiveRing& ring() const { return ring_; }
    bool readerRunning() const { return readerRunning_.load(); }
    // The open port is a network source.
    bool hasNetworkSource() const { return network_ != nullptr; }

    // Written through setLinkState only, which wakes the reader thread's wait.
    std::atomic<int32_t> linkState{LinkIdle};
    std::atomic<int32_t> idleAck{IdleAckCleared};
    // NetConnecting .. NetDropped of the network source (the reader thread writes it).
    std::atomic<int32_t> netState{NetConnecting};

  private:
    void ReaderThread();
    // linkState changed, and the reader woken to look at it.
    void setLinkState(int32_t state);
    // Waits until `fd` (when >= 0) has bytes, linkState changed or `limitMs` passed.
    void waitForWork(int fd, int limitMs);
    void openSource(const std::string& portName, int32_t baudRate, int32_t receiverIndex);
    void showError(const char16_t* text);

    platform::Prompts& prompts_;
    platform::PortLookup lookup_;
    LinkEvents* events_ = nullptr;
    PortSettings settings_;
    platform::SerialPort port_;
    std::unique_ptr<NetworkSource> network_;
    // An explicit OpenPort's failed connect is still to be told (watchdog retries are not).
    bool reportNetFailure_ = false;
    // The device could not be opened: the watchdog retries it, and a failure of the retry
    // says nothing more.
    bool retryingDevice_ = false;
    ReceiveRing ring_;
    std::thread reader_;
    std::atomic<bool> readerRunning_{false};
    int wakeFd_ = -1;  // event descriptor: linkState changed
};

}  // namespace marvenna::gps
