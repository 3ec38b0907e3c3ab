#pragma once
// Servers of the test's own on the loopback interface, for the network sources: the test plays
// the NMEA server (or gpsd) on one accepted connection. Nothing leaves the machine.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace marvenna::testing {

// A loopback port that nothing listens on (a connect to it is refused).
inline uint16_t UnusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// A client connected to 127.0.0.1 at `port` (the connect waits), or -1.
inline int ConnectToLoopback(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What arrives on `fd` until nothing more comes for `quiet`, or `limit` bytes came.
inline std::string ReceiveUntilQuiet(int fd, std::chrono::milliseconds quiet,
                                     size_t limit = std::string::npos) {
    std::string out;
    char buffer[4096];
    while (out.size() < limit) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(quiet.count())) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

class LoopbackServer {
  public:
    // Listens on 127.0.0.1 (or ::1 with `ipv6`) at `port`, 0 for any free one.
    explicit LoopbackServer(uint16_t port = 0, bool ipv6 = false, int backlog = 4) {
        listen_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_ < 0)
            return;
        const int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (ipv6) {
            auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
            address->sin6_family = AF_INET6;
            address->sin6_addr = in6addr_loopback;
            address->sin6_port = htons(port);
            length = sizeof(sockaddr_in6);
        } else {
            auto* address = reinterpret_cast<sockaddr_in*>(&storage);
            address->sin_family = AF_INET;
            address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address->sin_port = htons(port);
            length = sizeof(sockaddr_in);
        }
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
            ::listen(listen_, backlog) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
            closeAll();
            return;
        }
        port_ = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port)
                     : ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    }
    ~LoopbackServer() { closeAll(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return listen_ >= 0 && port_ != 0; }
    uint16_t port() const { return port_; }
    int listener() const { return listen_; }

    // Waits for the client and takes its connection (the earlier one is closed).
    bool accept(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        pollfd incoming{listen_, POLLIN, 0};
        if (::poll(&incoming, 1, static_cast<int>(timeout.count())) <= 0)
            return false;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return false;
        closeClient();
        client_ = fd;
        return true;
    }

    // Sends all of `bytes` to the client, waiting for room as it reads.
    bool send(std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        return true;
    }

    // Reads what the client sent up to and including a line feed, waiting at most `timeout`.
    std::string receiveLine(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (line.empty() || line.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd data{client_, POLLIN, 0};
            if (::poll(&data, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c = 0;
            if (::recv(client_, &c, 1, 0) != 1)
                break;
            line.push_back(c);
        }
        return line;
    }

    // Everything the client has sent within `wait`, for "it sent nothing".
    std::string receivedWithin(std::chrono::milliseconds wait) {
        std::string out;
        pollfd data{client_, POLLIN, 0};
        while (::poll(&data, 1, static_cast<int>(wait.count())) > 0) {
            char buffer[256];
            const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

    // Ends the connection in both directions; a send blocked on another thread returns.
    void shutdownClient() { ::shutdown(client_, SHUT_RDWR); }
    void closeClient() {
        if (client_ >= 0)
            ::close(client_);
        client_ = -1;
    }
    void closeAll() {
        closeClient();
        if (listen_ >= 0)
            ::close(listen_);
        listen_ = -1;
    }

  private:
    int listen_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
};

// A loopback listener whose accept queue is full, so that one more connect to it neither
// completes nor is refused: it hangs as one to an unreachable host does. The queue is filled
// by connections of its own that are never accepted.
class HangingListener {
  public:
    HangingListener() : server_(0, false, 0) {
        if (!server_.ok())
            return;
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(server_.port());
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            fillers_[count_++] = fd;
            pollfd done{fd, POLLOUT, 0};
            if (::poll(&done, 1, 200) == 0) {
                hanging_ = true;  // the queue is full: this one hangs, and so will the next
                return;
            }
        }
    }
    ~HangingListener() {
        for (int i = 0; i < count_; ++i) ::close(fillers_[i]);
    }
    HangingListener(const HangingListener&) = delete;
    HangingListener& operator=(const HangingListener&) = delete;

    bool ok() const { return hanging_; }
    uint16_t port() const { return server_.port(); }

  private:
    LoopbackServer server_;
    int fillers_[8] = {};
    int count_ = 0;
    bool hanging_ = false;
};

}  // namespace marvenna::testing
