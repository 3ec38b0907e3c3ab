#pragma once
// A network source of the serial link (see platform/io/NetSource.h for the names): the link's
// reader thread connects, sends gpsd its watch command, and reads the stream in blocks into
// the receive ring, where the assembler cuts it as it cuts a serial port's bytes. The baud
// rate and the receiver type's start-up bytes do not apply to it.
//
// One NetworkSource belongs to the reader thread while the link's state is running; the
// user-interface thread makes it before it lets the thread read and destroys it only once the
// thread has acknowledged the idle state (the link's handshake).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gps/ReceiveRing.h"
#include "platform/io/NetSource.h"

namespace marvenna::gps {

// Asks gpsd for the raw NMEA of its receivers.
inline constexpr std::string_view GpsdWatchCommand = "?WATCH={\"enable\":true,\"nmea\":true}\n";

// How long one attempt may take to resolve and connect: less than the 3.1 s after which the
// watchdog tries again, so that every attempt ends in a result.
inline constexpr std::chrono::milliseconds NetConnectTimeout{2500};
// The longest single wait of the reader thread inside an attempt; it looks at the link's
// state in between.
inline constexpr std::chrono::milliseconds NetConnectSlice{50};
// Bytes taken from the socket by one read.
inline constexpr size_t NetReadBlock = 1024;

// What gpsd sends is JSON lines (VERSION, DEVICES, WATCH, reports) and, once watched, the NMEA
// lines of its receivers. Only lines that begin with "$" or "!" pass, whole, with their line
// end; a line is anything up to and including a line feed. Works on a stream cut anywhere.
class GpsdLineFilter {
  public:
    // Appends the passing bytes of `in` to `out` (room for `size` bytes); returns how many.
    size_t filter(const uint8_t* in, size_t size, uint8_t* out);
    void reset() {
        atLineStart_ = true;
        passing_ = false;
    }

  private:
    bool atLineStart_ = true;
    bool passing_ = false;
};

// Reader-thread states of a network source, as the user-interface thread sees them.
inline constexpr int32_t NetConnecting = 0;
inline constexpr int32_t NetConnected = 1;
inline constexpr int32_t NetFailed = 2;   // the attempt was refused, unreachable or too slow
inline constexpr int32_t NetDropped = 3;  // it was connected, and the peer closed or failed

class NetworkSource {
  public:
    explicit NetworkSource(platform::NetAddress address) : address_(std::move(address)) {}

    // One step of the reader thread, waiting at most NetConnectSlice: while connecting, goes
    // on with the attempt (the first step starts it); once connected, reads one block into
    // `ring` (through the gpsd filter for gpsd). Returns whether bytes arrived; state() tells
    // the rest. After NetFailed or NetDropped nothing more happens until the link opens a
    // new source (the watchdog).
    bool pump(ReceiveRing& ring);

    int32_t state() const { return state_; }
    const platform::NetAddress& address() const { return address_; }

  private:
    platform::NetAddress address_;
    platform::NetConnection connection_;
    GpsdLineFilter filter_;
    bool started_ = false;
    int32_t state_ = NetConnecting;
    uint8_t block_[NetReadBlock] = {};
    uint8_t passed_[NetReadBlock] = {};
};

}  // namespace marvenna::gps
