#pragma once
// Network sources behind a port name, on POSIX sockets. No Qt.
//
// The device a port name resolves to (see SerialPort.h) may name, instead of a device path,
//   tcp:HOST:PORT     a server that sends NMEA over TCP (a phone app, a boat's multiplexer;
//                     10110 is the registered NMEA-0183-over-IP port), or
//   gpsd:HOST[:PORT]  a gpsd daemon (port 2947 when none is given), asked for raw NMEA.
// HOST is a name ("localhost") or a literal address; an IPv6 address is written in brackets
// ("tcp:[::1]:10110").
//
// NetConnection is one client connection of one thread (the serial link's reader thread).
// Nothing in it waits longer than the caller allows: names are resolved on a helper thread
// of their own (a name server that does not answer never holds the caller; the helper's
// late answer is thrown away), and the connect is non-blocking, polled in slices.

#include <sys/socket.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/SerialPort.h"

namespace marvenna::platform {

enum class NetKind { Tcp, Gpsd };

struct NetAddress {
    NetKind kind = NetKind::Tcp;
    std::string host;  // without the brackets of an IPv6 address
    uint16_t port = 0;

    bool operator==(const NetAddress&) const = default;
};

inline constexpr uint16_t GpsdDefaultPort = 2947;
inline constexpr char TcpPrefix[] = "tcp:";
inline constexpr char GpsdPrefix[] = "gpsd:";

// Whether `device` is meant as a network source: it begins with "tcp:" or "gpsd:".
bool IsNetDevice(std::string_view device);
// The source `device` names, or nothing when it names none or is malformed: no host, a
// missing or non-numeric port for "tcp:", a port outside 1..65535, an unclosed bracket, a
// host with characters no host name or address has.
std::optional<NetAddress> ParseNetAddress(std::string_view device);
// "gpsd localhost:2947", "tcp 127.0.0.1:10110", "tcp [::1]:10110".
std::string DescribeNetAddress(const NetAddress& address);

enum class ConnectStep {
    Pending,    // still resolving or connecting
    Connected,  // ready to read
    Failed,     // refused, unreachable, unknown name, or out of time
};

class NetConnection {
  public:
    NetConnection() = default;
    ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // Starts resolving and connecting to `address`; the whole attempt fails once `timeout`
    // has passed. A literal address is taken at once; a name goes to a helper thread.
    void begin(const NetAddress& address, std::chrono::milliseconds timeout);
    // Goes on with the attempt, waiting at most `wait`. Each address of the name is tried
    // in turn until one accepts.
    ConnectStep advance(std::chrono::milliseconds wait);

    // Reads what has arrived, up to `capacity` bytes, without waiting: Byte with `got` > 0,
    // NoByte when nothing is there, Gone when the peer closed or the connection failed.
    ReadResult read(uint8_t* buffer, size_t capacity, size_t& got);
    // Sends all of `bytes` (a short command), waiting at most `timeout` for room.
    bool send(std::string_view bytes, std::chrono::milliseconds timeout);
    void close();

    bool connected() const { return step_ == ConnectStep::Connected; }
    int lastError() const { return lastError_; }

    struct Resolution;  // shared with the resolving helper thread

  private:
    bool useResolved();
    void connectNext();
    void fail(int error);

    struct Endpoint {
        sockaddr_storage address{};
        socklen_t length = 0;
    };

    std::shared_ptr<Resolution> resolution_;
    std::vector<Endpoint> endpoints_;
    size_t nextEndpoint_ = 0;
    int fd_ = -1;
    bool resolving_ = false;
    ConnectStep step_ = ConnectStep::Failed;
    std::chrono::steady_clock::time_point deadline_{};
    int lastError_ = 0;
};

}  // namespace marvenna::platform
