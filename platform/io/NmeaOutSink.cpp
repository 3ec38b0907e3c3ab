/*
 * Parses a "tcp:", "udp:" or "serial:" text into a target and passes the same bytes on to whatever
 * is connected there. After open(), send() appends to each client's queue and flushes at once,
 * while service() takes in newcomers and retries what stayed queued. A serial device is held as a
 * single client with the descriptor of serial_, so it shares the queue code with TCP; a datagram
 * goes out directly, without a queue. A descriptor of -1 marks a client for removal, and in fd_ it
 * means the sink is closed.
 */
#include "platform/io/NmeaOutSink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/io/SerialPort.h"

namespace marvenna::platform {
namespace {

constexpr std::string_view TcpPrefix = "tcp:";
constexpr std::string_view UdpPrefix = "udp:";
constexpr std::string_view SerialPrefix = "serial:";
constexpr int ListenBacklog = 8;

template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, Number low, Number high) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text: "80x" stops early and is refused. A value too large for the
    // type, such as 70000 for a port, comes back as an error and does not wrap.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// "HOST:PORT" or "[V6]:PORT" into host and port; `hostOptional` allows ":PORT" and "PORT".
bool SplitHostPort(std::string_view text, bool hostOptional, std::string& host, uint16_t& port) {
    std::string_view portText;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        // A port must follow the bracket: in "[::1]:10110" it closes at index 4, the colon is at 5
        // and the port starts at 6.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        host = std::string(text.substr(1, close - 1));
        portText = text.substr(close + 2);
    } else {
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            if (!hostOptional)
                return false;
            host.clear();
            portText = text;
        } else {
            host = std::string(text.substr(0, colon));
            if (host.find(':') != std::string::npos)
                return false;  // IPv6 needs brackets
            portText = text.substr(colon + 1);
        }
    }
    // Catches ":10110" and "[]:10110" for UDP, which needs a receiver.
    if (host.empty() && !hostOptional)
        return false;
    for (char c : host) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                        (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == ':' || c == '%' ||
                        c == '_';
        if (!ok)
            return false;
    }
    const std::optional<uint16_t> number = WholeNumber<uint16_t>(portText, 1, 65535);
    if (!number)
        return false;
    port = *number;
    return true;
}

// A literal address (or "localhost", or empty for every address) into a socket address.
bool LiteralAddress(const std::string& host, uint16_t port, std::vector<uint8_t>& out,
                    int& family) {
    // inet_pton does no name lookup, so "localhost" is mapped by hand and other names are refused
    // below.
    const std::string literal = host == "localhost" ? "127.0.0.1" : host;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    // The IPv6 any-address serves IPv4 clients too, once open() has switched IPV6_V6ONLY off.
    if (literal.empty()) {
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_any;
        v6.sin6_port = htons(port);
    } else if (inet_pton(AF_INET, literal.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v4);
        out.assign(bytes, bytes + sizeof v4);
        family = AF_INET;
        return true;
    } else if (inet_pton(AF_INET6, literal.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
    } else {
        return false;
    }
    // The vector's size doubles as the address length for bind and sendto, so it must be exactly
    // that of the family's structure.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&v6);
    out.assign(bytes, bytes + sizeof v6);
    family = AF_INET6;
    return true;
}

}  // namespace

std::optional<OutputTarget> ParseOutputTarget(std::string_view text) {
    OutputTarget t;
    if (text.starts_with(TcpPrefix)) {
        t.kind = OutputKind::TcpServer;
        if (!SplitHostPort(text.substr(TcpPrefix.size()), true, t.host, t.port))
            return std::nullopt;
        return t;
    }
    if (text.starts_with(UdpPrefix)) {
        t.kind = OutputKind::Udp;
        if (!SplitHostPort(text.substr(UdpPrefix.size()), false, t.host, t.port))
            return std::nullopt;
        return t;
    }
    if (text.starts_with(SerialPrefix)) {
        t.kind = OutputKind::Serial;
        const std::string_view rest = text.substr(SerialPrefix.size());
        // Splitting at the last colon lets the device contain colons itself: "/dev/a:b:4800" gives
        // "/dev/a:b" and 4800.
        const size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        const std::optional<int32_t> baud =
            WholeNumber<int32_t>(rest.substr(colon + 1), 1, 4000000);
        if (!baud)
            return std::nullopt;
        t.device = std::string(rest.substr(0, colon));
        t.baud = *baud;
        return t;
    }
    return std::nullopt;
}

std::string DescribeOutputTarget(const OutputTarget& t) {
    const std::string host = t.host.find(':') != std::string::npos ? "[" + t.host + "]" : t.host;
    switch (t.kind) {
        case OutputKind::TcpServer:
            return "tcp " + host + ":" + std::to_string(t.port);
        case OutputKind::Udp:
            return "udp " + host + ":" + std::to_string(t.port);
        case OutputKind::Serial:
            return "serial " + t.device + " " + std::to_string(t.baud);
    }
    return {};
}

NmeaOutSink::~NmeaOutSink() {
    close();
}

bool NmeaOutSink::fail(int error) {
    // close() does not touch errorText_, so the reason outlives the cleanup.
    errorText_ = std::strerror(error);
    close();
    return false;
}

bool NmeaOutSink::open(const OutputTarget& target) {
    // Must run while target_ still holds the old target, because close() decides by its kind who
    // owns the descriptors.
    close();
    target_ = target;
    errorText_.clear();
    dropped_ = 0;
    lostSends_ = 0;
    if (target.kind == OutputKind::Serial) {
        // The device stays non-blocking (no setTimeouts): a write takes what fits and returns.
        if (!serial_.openDevice(target.device) || !serial_.configureLine(target.baud))
            return fail(serial_.lastError());
        fd_ = serial_.descriptor();
        // The client only borrows the descriptor; serial_ remains its owner and the one to close
        // it.
        clients_.push_back({fd_, {}});
        return true;
    }
    std::vector<uint8_t> address;
    int family = 0;
    // Nothing has been opened at this point, so returning without fail() leaves nothing to clean
    // up.
    if (!LiteralAddress(target.host, target.port, address, family)) {
        errorText_ = "not a literal address: " + target.host;
        return false;
    }
    const int type = target.kind == OutputKind::Udp ? SOCK_DGRAM : SOCK_STREAM;
    fd_ = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return fail(errno);
    if (target.kind == OutputKind::Udp) {
        const int on = 1;
        // Without this option the system refuses to send to a broadcast address.
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        udpAddress_ = address;
        return true;
    }
    const int on = 1;
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (family == AF_INET6 && target.host.empty()) {
        const int off = 0;  // every address, IPv4 too
        setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(address.data()),
               static_cast<socklen_t>(address.size())) != 0)
        return fail(errno);
    if (::listen(fd_, ListenBacklog) != 0)
        return fail(errno);
    return true;
}

uint16_t NmeaOutSink::listeningPort() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The system is asked for the bound port because target_.port may be 0; the result is 0 when
    // no server is listening.
    if (fd_ < 0 || target_.kind != OutputKind::TcpServer ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
}

void NmeaOutSink::close() {
    // For a serial target, fd_ and the client's descriptor are the same one, owned by serial_.
    // Closing it here as well could hit an unrelated file that has since been given that number.
    if (target_.kind != OutputKind::Serial) {
        for (Client& c : clients_) ::close(c.fd);
        if (fd_ >= 0)
            ::close(fd_);
    }
    clients_.clear();
    serial_.close();
    fd_ = -1;
    udpAddress_.clear();
}

void NmeaOutSink::acceptClients() {
    if (fd_ < 0 || target_.kind != OutputKind::TcpServer)
        return;
    for (;;) {
        // Accepted sockets do not inherit the listener's non-blocking mode on Linux, so it is
        // asked for here; a blocking client could stall flush().
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;  // none waiting (or a passing error): try again next time
        const int on = 1;
        // Turns off Nagle's delay, so a short sentence is not held back to be joined with later
        // ones.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        clients_.push_back({client, {}});
    }
}

bool NmeaOutSink::flush(Client& client) {
    while (!client.queue.empty()) {
        // send() works on sockets only, so the device needs write(). MSG_NOSIGNAL turns a vanished
        // TCP peer into an error instead of a SIGPIPE that would end the process.
        const ssize_t n =
            target_.kind == OutputKind::Serial
                ? ::write(client.fd, client.queue.data(), client.queue.size())
                : ::send(client.fd, client.queue.data(), client.queue.size(), MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        // A partial write keeps the rest in order: with 100 bytes queued and 60 taken, the last 40
        // wait for the next flush.
        client.queue.erase(0, static_cast<size_t>(n));
    }
    return true;
}

void NmeaOutSink::dropClosed() {
    // Removal is a pass of its own because erasing inside the callers' loops would invalidate
    // their iteration. A TCP descriptor must be closed before it is set to -1, or it leaks.
    std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
}

void NmeaOutSink::service() {
    acceptClients();
    for (Client& c : clients_) {
        if (!flush(c)) {
            if (target_.kind != OutputKind::Serial)
                ::close(c.fd);
            c.fd = -1;
            ++dropped_;
        }
    }
    dropClosed();
    // An empty list for a serial target means its one client failed; from then on isOpen() is
    // false until the next open().
    if (target_.kind == OutputKind::Serial && clients_.empty() && fd_ >= 0) {
        serial_.close();  // the device went away or takes nothing
        fd_ = -1;
    }
}

void NmeaOutSink::send(std::string_view bytes) {
    if (fd_ < 0 || bytes.empty())
        return;
    if (target_.kind == OutputKind::Udp) {
        ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(udpAddress_.data()),
                 static_cast<socklen_t>(udpAddress_.size()));
        return;  // a datagram that finds no room is lost, as datagrams are
    }
    // Taking clients in first lets one that is already waiting receive these bytes too.
    acceptClients();
    const bool serial = target_.kind == OutputKind::Serial;
    for (Client& c : clients_) {
        // The bytes are queued whole or not at all, so no sentence is cut: 65500 queued plus 82
        // new makes 65582, above the limit of 65536.
        if (c.queue.size() + bytes.size() > ClientQueueLimit) {
            if (serial) {  // a line slower than the output loses sentences, not the device
                ++lostSends_;
                continue;
            }
            ::close(c.fd);  // a client that does not read
            c.fd = -1;
            ++dropped_;
            continue;
        }
        c.queue.append(bytes);
        // New bytes go through the queue even when it was empty, so they cannot overtake older
        // ones.
        if (!flush(c)) {
            if (!serial)
                ::close(c.fd);
            c.fd = -1;
            ++dropped_;
        }
    }
    dropClosed();
    // A full queue leaves the serial client in the list, so only a failed write gets here.
    if (target_.kind == OutputKind::Serial && clients_.empty() && fd_ >= 0) {
        serial_.close();
        fd_ = -1;
    }
}

}  // namespace marvenna::platform
