#pragma once
// A serial device opened by the handheld's port name ("COM1:"), on POSIX termios. No Qt.
//
// Port names. "COM0:" .. "COM8:" resolve to device paths in this order:
//   1. the process-wide override map (tests and the demo receiver map a name to a
//      pseudo-terminal for this run only; nothing is stored),
//   2. the settings lookup the caller passes (the registry value of the same name, for
//      example COM1:=/dev/ttyUSB0),
//   3. the defaults below, one per common kind of receiver connection:
//        COM0: /dev/ttyS0     on-board UART (PC serial port)
//        COM1: /dev/ttyUSB0   USB serial adapter (the panel's default port)
//        COM2: /dev/ttyACM0   USB ACM receiver (USB "modem" class)
//        COM3: /dev/rfcomm0   Bluetooth receiver bound with rfcomm
//        COM4: /dev/ttyAMA0   on-board UART of ARM boards
//        COM5: /dev/ttyUSB1   second USB serial adapter
//        COM6: /dev/ttyACM1   second USB ACM receiver
//        COM7: /dev/rfcomm1   second Bluetooth receiver
//        COM8: /dev/ttyS1     second on-board UART
// An override or lookup may map any name; a name with none of the three resolves to nothing
// and cannot be opened.
//
// Thread use: one SerialPort may be read on one thread while another writes it; open and
// close must not overlap a read or a write (the serial link's idle handshake ensures that).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace marvenna::platform {

// The settings lookup of a port name: the device path stored under that name, or nothing.
using PortLookup = std::function<std::optional<std::string>(const std::string& portName)>;

// Where a resolved device path came from, for display beside the port list.
enum class PortDeviceSource { Override, Settings, Default };

struct PortDevice {
    std::string path;
    PortDeviceSource source = PortDeviceSource::Default;
};

// The documented default of "COM0:" .. "COM8:", or nothing for any other name.
std::optional<std::string> DefaultPortDevice(const std::string& portName);

// Which device `portName` resolves to (override, then `lookup` when it is set, then the
// default). This is also what the port panel shows. Any thread.
std::optional<PortDevice> ResolvePortDevice(const std::string& portName,
                                            const PortLookup& lookup = {});

// Process-wide overrides for this run only. Any thread.
void SetPortOverride(const std::string& portName, const std::string& devicePath);
void ClearPortOverride(const std::string& portName);

enum class ReadResult {
    Byte,    // one byte was read
    NoByte,  // nothing there just now
    Gone,    // the device failed or went away (hang-up, unplugged, closed port)
};

class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Resolves `portName` and opens the device for reading and writing; false when the name
    // resolves to nothing or the device cannot be opened (lastError() tells why). Another
    // process may have it open as well. The device is not made the controlling terminal.
    bool open(const std::string& portName, const PortLookup& lookup = {});
    bool openDevice(const std::string& devicePath);

    // Line settings: the given baud rate, raw binary, 8 data bits, no parity, one stop bit,
    // no flow control of any kind (no RTS/CTS, no XON/XOFF), no parity checking or byte
    // marking, no character translation, modem lines ignored, DTR/RTS left as they are
    // (no hang-up on close). Other settings keep the device's values. False when the device
    // is no terminal, the rate is not one termios knows, or applying fails.
    bool configureLine(int32_t baudRate);

    // Reads return at once with what is there; a write of one byte waits at most
    // WriteTimeoutMs for the device to take it.
    bool setTimeouts();

    ReadResult readByte(uint8_t& byte);
    // False when the byte could not be written within WriteTimeoutMs.
    bool writeByte(uint8_t byte);
    void close();

    bool isOpen() const { return fd_ >= 0; }
    // The open device, for a writer that queues its own bytes without waiting (the NMEA
    // output); still owned by the port.
    int descriptor() const { return fd_; }
    int lastError() const { return lastError_; }
    const std::string& devicePath() const { return devicePath_; }

    // Write time-out of one byte: multiplier 100 ms per byte plus constant 100 ms.
    static constexpr int WriteTimeoutMs = 100 + 100;

  private:
    int fd_ = -1;
    int lastError_ = 0;
    std::string devicePath_;
};

}  // namespace marvenna::platform
