#pragma once
// The bundled demo receiver: a pseudo-terminal that talks like a GPS receiver.
//
// start() creates a pseudo-terminal, maps the configured port name to its slave device for
// this run only (the process-wide override of platform/io/SerialPort.h; the stored settings
// are not changed), and feeds the demo trace into it from a thread of its own, one report
// at a time: all sentences of one second together, then a pause of one report period, in a
// loop. A report ends with its RMC sentence (the last of each second in the demo trace).
// When nobody reads the port, what the previous report left unread is thrown away, as a
// receiver nobody listens to does not pile up its output. Bytes the program writes to the
// port (receiver start-up bytes) are read and dropped.
//
// start() and stop() belong to one thread (the user-interface thread); no Qt.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace marvenna::gps {

class DemoReceiver {
  public:
    // `portName`: the configured port ("COM1:"). `trace`: the trace text (CRLF lines).
    DemoReceiver(std::string portName, const std::string& trace,
                 std::chrono::milliseconds reportPeriod = std::chrono::milliseconds(1000));
    // stop().
    ~DemoReceiver();
    DemoReceiver(const DemoReceiver&) = delete;
    DemoReceiver& operator=(const DemoReceiver&) = delete;

    // False (and nothing started or mapped) when the trace holds no line or no
    // pseudo-terminal can be made. The first report is written at once.
    bool start();
    // Ends the thread (within a moment, not a whole period), removes the port mapping and
    // closes the pseudo-terminal. Idempotent.
    void stop();

    bool running() const { return thread_.joinable(); }
    // The slave device the port name is mapped to while running ("/dev/pts/N").
    const std::string& devicePath() const { return devicePath_; }
    const std::string& portName() const { return portName_; }
    // Reports written so far (from any thread).
    uint64_t reportsSent() const { return reportsSent_.load(); }

    // The trace cut into reports: each ends after a line that begins "$GPRMC"; lines after
    // the last RMC form a last report. Lines keep their line ends.
    static std::vector<std::string> SplitReports(std::string_view trace);
    // The whole file, or nothing when it cannot be read.
    static std::optional<std::string> ReadTraceFile(const std::string& path);

  private:
    void feed();
    void writeReport(const std::string& report);

    std::string portName_;
    std::vector<std::string> reports_;
    std::chrono::milliseconds period_;
    std::string devicePath_;
    int masterFd_ = -1;
    int keeperFd_ = -1;  // the slave held open, so the line stays up between the port's opens
    std::thread thread_;
    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;  // under stopLock_
    std::atomic<uint64_t> reportsSent_{0};
};

}  // namespace marvenna::gps
