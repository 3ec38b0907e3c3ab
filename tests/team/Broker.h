/*
 * Runs mosquitto as a child process and lets tests pick a port, wait until it answers and publish
 * to it from outside the code they test. Broker owns a Child, which owns the process group;
 * start() polls Accepts until a connection succeeds. Tests ask HaveMosquitto() first and ready()
 * after each start, and may stop and start the broker again on the same port.
 */
#pragma once
// A real mosquitto broker for the team tests, on a free loopback port, in a process group of
// its own under `timeout`, ended with the object; and what the tests wait with.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace marvenna::team::testing {

using namespace std::chrono_literals;

inline bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Binding to port 0 lets the system choose a free port, and getsockname reads it back. The socket
// is closed so that the broker can bind the port; 0 is returned when either call fails.
inline uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

inline bool Accepts(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// The condition is tested before the deadline, so it runs at least once and again after the last
// sleep. It runs on every round, so conditions that publish or collect messages do so repeatedly.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A process in a group of its own under `timeout`, ended with the object.
class Child {
  public:
    explicit Child(std::vector<std::string> args) {
        // The command becomes, for example, "timeout 120 mosquitto -p 1884", which ends even if
        // the test program dies without running the destructor.
        args.insert(args.begin(), {"timeout", "120"});
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 makes the child leader of a new group whose id is its own pid; end() relies on
        // this to signal the group as -pid_.
        posix_spawnattr_setpgroup(&attributes, 0);
        std::vector<char*> argv;
        // argv points into the strings of args, which must stay unchanged until the spawn call
        // returns.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "timeout", nullptr, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
    }
    ~Child() { end(); }
    // The signal goes to the whole group, so it reaches the program as well as timeout, and
    // waitpid then reaps timeout. Setting pid_ to -1 makes a second call do nothing.
    void end() {
        if (pid_ <= 0)
            return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

class Broker {
  public:
    explicit Broker(uint16_t port) : port_(port) { start(); }
    // Call stop() before starting again: the new Child is made before the assignment ends the old
    // one, which would still hold the port.
    void start() {
        // Without a configuration file mosquitto 2 listens on loopback only.
        child_ = std::make_unique<Child>(
            std::vector<std::string>{"mosquitto", "-p", std::to_string(port_)});
        ready_ = child_->started() && WaitFor([&] { return Accepts(port_); }, 10s);
    }
    void stop() { child_.reset(); }
    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }
    // Sends `payload` as it is on `topic`, as another client of the broker.
    bool publish(const std::string& topic, const std::string& payload) {
        // With -s the whole standard input is sent as one message, so the payload never passes
        // through the shell's parsing.
        const std::string command =
            "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port_) + " -t '" + topic + "' -s";
        FILE* pipe = popen(command.c_str(), "w");
        if (pipe == nullptr)
            return false;
        fwrite(payload.data(), 1, payload.size(), pipe);
        // pclose waits for mosquitto_pub to exit, and only exit status 0 counts as sent.
        return pclose(pipe) == 0;
    }

  private:
    uint16_t port_;
    std::unique_ptr<Child> child_;
    bool ready_ = false;
};

inline bool HaveMosquitto() {
    return OnPath("mosquitto") && OnPath("mosquitto_pub") && OnPath("timeout");
}

}  // namespace marvenna::team::testing
