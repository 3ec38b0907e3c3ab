/*
 * Turns a "tcp:" or "gpsd:" device text into a host and port, and runs one client connection to it
 * as a small state machine. begin() sets a deadline and either fills the endpoint list from a
 * literal address or hands the name to a detached thread. Repeated advance() calls then collect
 * that thread's answer, poll the socket and move to the next endpoint when one refuses. read() and
 * send() work only while the step is Connected. The Resolution record alone is shared between
 * threads, under its own lock; the connection's fields belong to the calling thread.
 */
#include "platform/io/NetSource.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace marvenna::platform {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

// 1..65535 in decimal digits only.
std::optional<uint16_t> ParsePort(std::string_view text) {
    // Five digits keep the value at 99999 or below, so the sum cannot overflow; "65536" gets
    // through the loop and is refused by the range check after it.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

// Host names and IPv4 literals: letters, digits, "-", "_" and ".".
bool IsHostName(std::string_view host) {
    if (host.empty() || host.size() > 253)
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

// IPv6 literals (inside the brackets): hex digits, ":" and "." (an IPv4 tail), and a zone
// after "%" of name characters.
bool IsIpv6Literal(std::string_view host) {
    // The colon is required, so a bracketed name such as "[localhost]" is refused.
    if (host.empty() || host.size() > 100 || host.find(':') == std::string_view::npos) {
        return false;
    }
    const size_t zone = host.find('%');
    // Without a "%" the position is npos and the whole text is the address; "fe80::1%eth0" splits
    // into "fe80::1" and "eth0".
    std::string_view address = host.substr(0, zone);
    bool ok = std::all_of(address.begin(), address.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
               c == ':' || c == '.';
    });
    if (zone != std::string_view::npos)
        ok = ok && IsHostName(host.substr(zone + 1));
    return ok;
}

}  // namespace

bool IsNetDevice(std::string_view device) {
    return StartsWith(device, TcpPrefix) || StartsWith(device, GpsdPrefix);
}

std::optional<NetAddress> ParseNetAddress(std::string_view device) {
    NetAddress address;
    std::string_view rest;
    if (StartsWith(device, TcpPrefix)) {
        address.kind = NetKind::Tcp;
        // Going through string_view leaves out the array's terminating null: 4 characters for
        // "tcp:", where sizeof would give 5.
        rest = device.substr(std::string_view(TcpPrefix).size());
    } else if (StartsWith(device, GpsdPrefix)) {
        address.kind = NetKind::Gpsd;
        rest = device.substr(std::string_view(GpsdPrefix).size());
    } else {
        return std::nullopt;
    }

    std::string_view host;
    std::string_view portText;
    bool hasPort = false;
    if (StartsWith(rest, "[")) {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // For "[::1]:10110" the bracket closes at index 4, so the host is the 3 characters "::1"
        // and ":10110" is left for the port.
        host = rest.substr(1, close - 1);
        if (!IsIpv6Literal(host))
            return std::nullopt;
        std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return std::nullopt;
            portText = after.substr(1);
            hasPort = true;
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails: "fe80::1:2947"
        // leaves ":1:2947" as the port text, which is not all digits.
        const size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = rest.substr(colon + 1);
            hasPort = true;
        }
        if (!IsHostName(host))
            return std::nullopt;
    }
    address.host = std::string(host);

    // hasPort is separate from the text so that "gpsd:localhost:" is malformed, while
    // "gpsd:localhost" takes the default port.
    if (hasPort) {
        std::optional<uint16_t> port = ParsePort(portText);
        if (!port)
            return std::nullopt;
        address.port = *port;
    } else if (address.kind == NetKind::Gpsd) {
        address.port = GpsdDefaultPort;
    } else {
        return std::nullopt;  // a TCP source has no usual port to fall back to
    }
    return address;
}

std::string DescribeNetAddress(const NetAddress& address) {
    std::string text = address.kind == NetKind::Gpsd ? "gpsd " : "tcp ";
    if (address.host.find(':') != std::string::npos) {
        text += "[" + address.host + "]";
    } else {
        text += address.host;
    }
    return text + ":" + std::to_string(address.port);
}

// What the helper thread finds for a name; the connection may have given up on it by then.
struct NetConnection::Resolution {
    // Guards the fields below. Both sides hold the record through a shared_ptr, so whichever lets
    // go last frees it.
    std::mutex lock;
    std::condition_variable doneSignal;
    bool done = false;
    int error = 0;
    std::vector<Endpoint> endpoints;
};

namespace {

// getaddrinfo for a TCP stream to host:port; `flags` AI_NUMERICHOST for literals only.
int Resolve(const std::string& host, uint16_t port, int flags,
            std::vector<sockaddr_storage>& addresses, std::vector<socklen_t>& lengths) {
    // AF_UNSPEC asks for IPv4 and IPv6 alike, and naming the socket type and protocol avoids a
    // repeat of each address for other socket types.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int result = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (result != 0)
        return result;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        sockaddr_storage storage{};
        std::memcpy(&storage, entry->ai_addr, entry->ai_addrlen);
        addresses.push_back(storage);
        lengths.push_back(entry->ai_addrlen);
    }
    freeaddrinfo(found);
    // An empty list counts as an error, so a result of 0 promises at least one address.
    return addresses.empty() ? EAI_NONAME : 0;
}

}  // namespace

NetConnection::~NetConnection() {
    close();
}

void NetConnection::begin(const NetAddress& address, std::chrono::milliseconds timeout) {
    // Must come before the step is set: close() leaves it at Failed, and it also clears the
    // endpoints and index of an earlier attempt.
    close();
    deadline_ = std::chrono::steady_clock::now() + timeout;
    step_ = ConnectStep::Pending;
    lastError_ = 0;

    std::vector<sockaddr_storage> addresses;
    std::vector<socklen_t> lengths;
    // With AI_NUMERICHOST no name server is asked, so this returns without waiting; a failure
    // sends the host on to the helper thread.
    if (Resolve(address.host, address.port, AI_NUMERICHOST, addresses, lengths) == 0) {
        for (size_t i = 0; i < addresses.size(); ++i) {
            endpoints_.push_back(Endpoint{addresses[i], lengths[i]});
        }
        connectNext();
        return;
    }

    // A name: resolved on a thread of its own, which keeps the shared record alive and
    // leaves its answer there even when nobody waits for it any more.
    resolution_ = std::make_shared<Resolution>();
    resolving_ = true;
    // Everything is captured by value and never `this`, so the thread may outlive the connection.
    std::thread([state = resolution_, host = address.host, port = address.port] {
        std::vector<sockaddr_storage> found;
        std::vector<socklen_t> foundLengths;
        const int error = Resolve(host, port, AI_ADDRCONFIG, found, foundLengths);
        // Locked only after the lookup has ended, so a slow name server cannot hold up
        // useResolved() on this mutex.
        std::lock_guard<std::mutex> guard(state->lock);
        state->error = error;
        for (size_t i = 0; i < found.size(); ++i) {
            state->endpoints.push_back(Endpoint{found[i], foundLengths[i]});
        }
        state->done = true;
        state->doneSignal.notify_all();
    }).detach();
}

ConnectStep NetConnection::advance(std::chrono::milliseconds wait) {
    if (step_ != ConnectStep::Pending)
        return step_;
    const auto now = std::chrono::steady_clock::now();
    // One deadline covers the lookup and all endpoints together; a further address gets no fresh
    // time.
    if (now >= deadline_) {
        fail(ETIMEDOUT);
        return step_;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
    // The cast rounds down, so 0.4 ms left becomes 0; the extra millisecond avoids a run of zero
    // waits just before the deadline.
    wait = std::min(wait, left + std::chrono::milliseconds(1));

    if (resolving_) {
        if (!useResolved()) {
            {
                // The inner block releases the lock before useResolved() takes the same mutex,
                // which would otherwise deadlock. The predicate covers an answer that arrived
                // before the wait began.
                std::unique_lock<std::mutex> guard(resolution_->lock);
                resolution_->doneSignal.wait_for(guard, wait, [this] { return resolution_->done; });
            }
            useResolved();
        }
        return step_;
    }

    // Pending without a lookup means connectNext() left a socket in fd_. It turns writable when
    // the connect ends either way, so SO_ERROR below tells success from failure.
    pollfd state{fd_, POLLOUT, 0};
    const int ready = ::poll(&state, 1, static_cast<int>(wait.count()));
    if (ready < 0) {
        if (errno != EINTR)
            fail(errno);
        return step_;
    }
    if (ready == 0)
        return step_;
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0) {
        step_ = ConnectStep::Connected;
        return step_;
    }
    lastError_ = error;
    ::close(fd_);
    fd_ = -1;
    connectNext();  // the next address of the name, if any
    return step_;
}

bool NetConnection::useResolved() {
    std::shared_ptr<Resolution> state = resolution_;
    int error = 0;
    std::vector<Endpoint> found;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (!state->done)
            return false;
        error = state->error;
        found = state->endpoints;
    }
    resolving_ = false;
    resolution_.reset();
    if (error != 0) {
        // Lookup errors are EAI_ codes, a different number range from errno, so one errno value
        // stands for all of them in lastError().
        fail(EHOSTUNREACH);
        return true;
    }
    endpoints_ = std::move(found);
    connectNext();
    return true;
}

void NetConnection::connectNext() {
    while (nextEndpoint_ < endpoints_.size()) {
        // The index moves on before the attempt, so each endpoint is tried at most once and a
        // later call resumes after the one that failed.
        const Endpoint& endpoint = endpoints_[nextEndpoint_++];
        const int fd = ::socket(endpoint.address.ss_family,
                                SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            lastError_ = errno;
            continue;
        }
        int result =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length);
        // An interrupted connect goes on in the background; its end is polled as usual.
        if (result != 0 && errno == EINTR)
            errno = EINPROGRESS;
        if (result == 0) {
            fd_ = fd;
            step_ = ConnectStep::Connected;
            return;
        }
        if (errno == EINPROGRESS) {
            fd_ = fd;
            // The step stays Pending, and advance() finishes this connect.
            return;
        }
        // Saved before ::close, which may overwrite errno.
        lastError_ = errno;
        ::close(fd);
    }
    // Reports the last endpoint's error, or ECONNREFUSED when none was recorded.
    fail(lastError_ != 0 ? lastError_ : ECONNREFUSED);
}

void NetConnection::fail(int error) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    lastError_ = error;
    step_ = ConnectStep::Failed;
}

ReadResult NetConnection::read(uint8_t* buffer, size_t capacity, size_t& got) {
    got = 0;
    if (fd_ < 0 || step_ != ConnectStep::Connected)
        return ReadResult::Gone;
    for (;;) {
        // The capacity must be above 0: a read of zero bytes also returns 0 and would be taken for
        // the peer closing.
        const ssize_t n = ::recv(fd_, buffer, capacity, MSG_DONTWAIT);
        if (n > 0) {
            got = static_cast<size_t>(n);
            return ReadResult::Byte;
        }
        if (n == 0) {
            fail(0);  // the peer closed
            return ReadResult::Gone;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadResult::NoByte;
        fail(errno);
        return ReadResult::Gone;
    }
}

bool NetConnection::send(std::string_view bytes, std::chrono::milliseconds timeout) {
    if (fd_ < 0 || step_ != ConnectStep::Connected)
        return false;
    // The limit is for the whole text, not for each wait. On a timeout the first part of the bytes
    // may already have gone out.
    const auto until = std::chrono::steady_clock::now() + timeout;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // Unlike in read(), a failure here leaves the socket open and the step Connected; only
            // lastError_ changes.
            lastError_ = errno;
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            lastError_ = ETIMEDOUT;
            return false;
        }
        pollfd room{fd_, POLLOUT, 0};
        if (::poll(&room, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            lastError_ = errno;
            return false;
        }
    }
    return true;
}

void NetConnection::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    resolution_.reset();  // a helper still resolving finishes on its own
    resolving_ = false;
    endpoints_.clear();
    nextEndpoint_ = 0;
    // Failed doubles as the idle state, which makes read() and send() refuse. lastError_ is kept
    // for the caller to read after closing.
    step_ = ConnectStep::Failed;
}

}  // namespace marvenna::platform
