#pragma once
// A pseudo-terminal for serial tests: the test plays the receiver on the master side; the
// slave's path is what the port name is mapped to. A second slave descriptor is held open
// so the line stays up while the code under test closes and reopens the port.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace marvenna::testing {

// Polls `condition` until it holds or `timeout` has passed; returns whether it held.
template <typename Condition>
bool WaitFor(Condition condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class Pty {
  public:
    Pty() {
        if (openpty(&master_, &keeper_, nullptr, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(keeper_, &raw);
        cfmakeraw(&raw);
        tcsetattr(keeper_, TCSANOW, &raw);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        const char* name = ttyname(keeper_);
        if (name != nullptr)
            path_ = name;
    }
    ~Pty() {
        closeMaster();
        closeKeeper();
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string& path() const { return path_; }
    int keeper() const { return keeper_; }

    // Writes all of `bytes` to the master, waiting for room as the reader drains.
    bool write(std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd room{master_, POLLOUT, 0};
            if (::poll(&room, 1, 5000) <= 0)
                return false;
        }
        return true;
    }

    // Writes what the line has room for now, as a UART's receiver takes what fits; returns
    // how many bytes that was (-1 on an error).
    ssize_t writeSome(std::string_view bytes) {
        ssize_t n = -1;
        do {
            n = ::write(master_, bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno == EAGAIN)
            return 0;
        return n;
    }

    // Everything the code under test has written to the port so far. A slave write reaches
    // the master a moment later, so a marker byte is written behind it through the held
    // slave descriptor (same line, same order) and the master is read up to the marker.
    // Returns "<timeout>" when the marker does not arrive.
    std::string writtenByPort() {
        const char marker = '#';
        if (::write(keeper_, &marker, 1) != 1)
            return "<write failed>";
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            char c = 0;
            ssize_t n = ::read(master_, &c, 1);
            if (n == 1) {
                if (c == marker)
                    return out;
                out.push_back(c);
                continue;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return "<timeout>";
            pollfd data{master_, POLLIN, 0};
            ::poll(&data, 1, 10);
        }
    }

    void closeMaster() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }
    void closeKeeper() {
        if (keeper_ >= 0)
            ::close(keeper_);
        keeper_ = -1;
    }

  private:
    int master_ = -1;
    int keeper_ = -1;
    std::string path_;
};

}  // namespace marvenna::testing
