#pragma once
// Where the program's NMEA output goes (settings value "NmeaOut"), on POSIX sockets and
// terminals. No Qt. User-interface thread only; nothing here ever waits.
//
//   tcp:PORT, tcp:ADDRESS:PORT  a listening TCP server (10110 is the registered port of
//                               NMEA 0183 over IP); any number of clients, each fed the same
//                               bytes. Without an address it listens on every address.
//   udp:HOST:PORT               one datagram a sentence to HOST (a literal address, or
//                               "localhost"; a broadcast address works too).
//   serial:DEVICE:BAUD          a serial device at that baud rate (8N1, no flow control).
//
// Every client has a queue of at most ClientQueueLimit bytes; a TCP client that does not read
// is dropped once its queue is full, and a serial line slower than the output loses the
// sentences that find its queue full, so that a slow or stuck peer never delays the program.
// A device that fails (unplugged) is closed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/SerialPort.h"

namespace marvenna::platform {

enum class OutputKind { TcpServer, Udp, Serial };

struct OutputTarget {
    OutputKind kind = OutputKind::TcpServer;
    std::string host;    // TCP: empty for every address; UDP: the receiver
    uint16_t port = 0;   // TCP, UDP
    std::string device;  // serial
    int32_t baud = 0;    // serial

    bool operator==(const OutputTarget&) const = default;
};

inline constexpr uint16_t NmeaOverIpPort = 10110;

// The target a settings text names, or nothing when it is empty or malformed (no or a
// non-numeric port, a port outside 1..65535, an unclosed bracket, an empty device, a baud
// rate that is no number). An IPv6 address is written in brackets ("tcp:[::1]:10110").
std::optional<OutputTarget> ParseOutputTarget(std::string_view text);
// "tcp :10110", "tcp 127.0.0.1:10110", "udp 127.0.0.1:10110", "serial /dev/ttyUSB1 4800".
std::string DescribeOutputTarget(const OutputTarget& target);

class NmeaOutSink {
  public:
    static constexpr size_t ClientQueueLimit = 64 * 1024;

    NmeaOutSink() = default;
    ~NmeaOutSink();
    NmeaOutSink(const NmeaOutSink&) = delete;
    NmeaOutSink& operator=(const NmeaOutSink&) = delete;

    // Listens, makes the datagram socket or opens the device. False with the system's reason
    // in errorText() (a port already in use: "Address already in use").
    bool open(const OutputTarget& target);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Takes waiting clients in and passes queued bytes on, without waiting. Call it now and
    // then (the program does so on every tick of its port timer).
    void service();
    // Queues `bytes` (whole sentences) for every client and passes on what can go at once.
    void send(std::string_view bytes);

    size_t clientCount() const { return clients_.size(); }
    size_t droppedClients() const { return dropped_; }  // stuck or gone, since open
    size_t lostSends() const { return lostSends_; }     // serial: sends that found no room
    const OutputTarget& target() const { return target_; }
    // The port a TCP server listens on (a target port of 0 takes a free one: for tests).
    uint16_t listeningPort() const;
    const std::string& errorText() const { return errorText_; }

  private:
    struct Client {
        int fd = -1;
        std::string queue;
    };

    bool fail(int error);
    void acceptClients();
    bool flush(Client& client);  // false when the client is gone
    void dropClosed();

    OutputTarget target_;
    int fd_ = -1;        // listening socket, datagram socket or the serial port's device
    SerialPort serial_;  // owns the device of a serial target
    std::vector<Client> clients_;
    std::vector<uint8_t> udpAddress_;  // sockaddr of the receiver
    size_t dropped_ = 0;
    size_t lostSends_ = 0;
    std::string errorText_;
};

}  // namespace marvenna::platform
