/*
 * Plays a trace in a loop through a pseudo-terminal whose slave device stands in for the
 * configured port. The constructor cuts the trace into reports once; start() opens the terminal,
 * maps the port and writes the first report, and tick() counts up to each following one. Both
 * write through writeNextReport(), which relies on start() for a non-blocking master and a list
 * that is not empty. masterFd_ doubles as the running flag, so stop() sets it back to -1.
 */
#include "gps/DemoReceiver.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <limits>

#include "gps/SentenceAssembler.h"
#include "platform/io/Files.h"
#include "platform/io/SerialPort.h"

namespace marvenna::gps {

// Half a tick is added before the division to round to the nearest tick: with ticks of 100 ms,
// 1000 ms gives 10 and 250 ms gives 3, while 20 ms gives 0 and is raised to 1.
DemoReceiver::DemoReceiver(std::string portName, const std::string& trace,
                           std::chrono::milliseconds reportPeriod)
    : portName_(std::move(portName)),
      reports_(SplitReports(trace)),
      ticksPerReport_(
          std::max<int64_t>(1, (reportPeriod.count() + AssemblerTickMs / 2) / AssemblerTickMs)) {}

DemoReceiver::~DemoReceiver() {
    stop();
}

std::vector<std::string> DemoReceiver::SplitReports(std::string_view trace) {
    std::vector<std::string> reports;
    std::string current;
    size_t begin = 0;
    while (begin < trace.size()) {
        size_t end = trace.find('\n', begin);
        // `end` is one past the newline, so the line keeps its ending; a last line without one
        // runs to the end of the trace.
        end = end == std::string_view::npos ? trace.size() : end + 1;
        std::string_view line = trace.substr(begin, end - begin);
        current.append(line);
        if (line.substr(0, 6) == "$GPRMC") {
            reports.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is emptied before the next
            // report is gathered in it.
            current.clear();
        }
        begin = end;
    }
    if (!current.empty())
        reports.push_back(std::move(current));
    return reports;
}

std::optional<std::string> DemoReceiver::ReadTraceFile(const std::string& path) {
    std::string text;
    if (platform::ReadFileStart(path, std::numeric_limits<size_t>::max(), text) != 0)
        return std::nullopt;
    return text;
}

bool DemoReceiver::start() {
    if (running() || reports_.empty())
        return false;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return false;
    // Raw from the start: no echo back to us, no line-end translation before the program
    // configures the port itself.
    termios raw{};
    if (tcgetattr(slave, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    // Without O_NONBLOCK the read loop in writeNextReport() would hang the calling thread as soon
    // as nothing is left to read.
    int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    const char* name = ttyname(slave);
    if (name == nullptr) {
        ::close(master);
        ::close(slave);
        return false;
    }
    // The members are set only after the last step that can fail, so a failed start leaves
    // running() false.
    masterFd_ = master;
    keeperFd_ = slave;
    devicePath_ = name;
    platform::SetPortOverride(portName_, devicePath_);
    next_ = 0;
    writeNextReport();
    return true;
}

void DemoReceiver::tick() {
    if (!running())
        return;
    if (++ticksSinceReport_ < ticksPerReport_)
        return;
    writeNextReport();
}

void DemoReceiver::stop() {
    if (!running())
        return;
    // The mapping goes first, so the port name never leads to a terminal already closed.
    platform::ClearPortOverride(portName_);
    ::close(masterFd_);
    ::close(keeperFd_);
    masterFd_ = -1;
    keeperFd_ = -1;
    devicePath_.clear();
}

void DemoReceiver::writeNextReport() {
    const std::string& report = reports_[next_];
    // With three reports next_ runs 0, 1, 2, 0.
    next_ = next_ + 1 == reports_.size() ? 0 : next_ + 1;
    ticksSinceReport_ = 0;
    // Whatever the program sent us (receiver start-up bytes) is dropped.
    char sink[256];
    while (::read(masterFd_, sink, sizeof sink) > 0) {
    }
    // A whole period later the last report is still unread: nobody listens.
    int unread = 0;
    // What is written to the master waits as input on the slave, so both the count and the flush
    // go through keeperFd_.
    if (ioctl(keeperFd_, TIOCINQ, &unread) == 0 && unread > 0)
        tcflush(keeperFd_, TCIFLUSH);

    size_t done = 0;
    while (done < report.size()) {
        ssize_t n = ::write(masterFd_, report.data() + done, report.size() - done);
        if (n > 0) {
            // A write may take only part of the report; the loop goes on from there.
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // the line holds no more: the rest of the report is lost, like on a wire
        }
    }
    // A report cut short counts too, and a new start() does not reset the count.
    ++reportsSent_;
}

}  // namespace marvenna::gps
