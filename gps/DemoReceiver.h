#pragma once
// The bundled demo receiver: a pseudo-terminal that talks like a GPS receiver.
//
// start() creates a pseudo-terminal, maps the configured port name to its slave device for
// this run only (the process-wide override of platform/io/SerialPort.h; the stored settings
// are not changed), and feeds the demo trace into it one report at a time: all sentences of
// one second together, then a pause of one report period, in a loop. A report ends with its
// RMC sentence (the last of each second in the demo trace). When nobody reads the port, what
// the previous report left unread is thrown away, as a receiver nobody listens to does not
// pile up its output. Bytes the program writes to the port (receiver start-up bytes) are
// read and dropped.
//
// The receiver has no thread or timer of its own, which would wake the idle program once a
// report: start() writes the first report, and tick(), called on every tick of the port
// timer (gps::SetPortTickHook, every 100 ms while a port is open), writes the next one when a
// report period's worth of ticks has gone by. While no port is open nothing is written, as
// nobody would read it. The bytes still reach the program only through the pseudo-terminal.
//
// start(), tick() and stop() belong to one thread (the user-interface thread); no Qt.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvenna::gps {

class DemoReceiver {
  public:
    // `portName`: the configured port ("COM1:"). `trace`: the trace text (CRLF lines).
    // `reportPeriod` is rounded to whole ticks of the port timer (at least one).
    DemoReceiver(std::string portName, const std::string& trace,
                 std::chrono::milliseconds reportPeriod = std::chrono::milliseconds(1000));
    // stop().
    ~DemoReceiver();
    DemoReceiver(const DemoReceiver&) = delete;
    DemoReceiver& operator=(const DemoReceiver&) = delete;

    // False (and nothing started or mapped) when the trace holds no line or no
    // pseudo-terminal can be made. The first report is written at once.
    bool start();
    // One tick of the port timer: on every report period's last tick, the next report
    // (after the last one the first again). Nothing while not running.
    void tick();
    // Removes the port mapping and closes the pseudo-terminal. Idempotent.
    void stop();

    bool running() const { return masterFd_ >= 0; }
    // The slave device the port name is mapped to while running ("/dev/pts/N").
    const std::string& devicePath() const { return devicePath_; }
    const std::string& portName() const { return portName_; }
    // Reports written so far.
    uint64_t reportsSent() const { return reportsSent_; }

    // The trace cut into reports: each ends after a line that begins "$GPRMC"; lines after
    // the last RMC form a last report. Lines keep their line ends.
    static std::vector<std::string> SplitReports(std::string_view trace);
    // The whole file, or nothing when it cannot be read.
    static std::optional<std::string> ReadTraceFile(const std::string& path);

  private:
    void writeNextReport();

    std::string portName_;
    std::vector<std::string> reports_;
    int64_t ticksPerReport_;
    std::string devicePath_;
    int masterFd_ = -1;
    int keeperFd_ = -1;  // the slave held open, so the line stays up between the port's opens
    size_t next_ = 0;    // the report written next
    int64_t ticksSinceReport_ = 0;
    uint64_t reportsSent_ = 0;
};

}  // namespace marvenna::gps
