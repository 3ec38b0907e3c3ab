#include "platform/io/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <map>
#include <mutex>

namespace marvenna::platform {

namespace {

struct DefaultEntry {
    const char* portName;
    const char* devicePath;
};

// The table of the header's comment; keep both in step.
constexpr DefaultEntry DefaultDevices[] = {
    {"COM0:", "/dev/ttyS0"},   {"COM1:", "/dev/ttyUSB0"}, {"COM2:", "/dev/ttyACM0"},
    {"COM3:", "/dev/rfcomm0"}, {"COM4:", "/dev/ttyAMA0"}, {"COM5:", "/dev/ttyUSB1"},
    {"COM6:", "/dev/ttyACM1"}, {"COM7:", "/dev/rfcomm1"}, {"COM8:", "/dev/ttyS1"},
};

std::mutex overrideLock;
std::map<std::string, std::string>& Overrides() {
    static std::map<std::string, std::string> overrides;
    return overrides;
}

struct BaudEntry {
    int32_t rate;
    speed_t code;
};

// clang-format off
constexpr BaudEntry BaudCodes[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400},
};
// clang-format on

}  // namespace

std::optional<std::string> DefaultPortDevice(const std::string& portName) {
    for (const DefaultEntry& entry : DefaultDevices) {
        if (portName == entry.portName)
            return std::string(entry.devicePath);
    }
    return std::nullopt;
}

std::optional<PortDevice> ResolvePortDevice(const std::string& portName, const PortLookup& lookup) {
    {
        std::lock_guard<std::mutex> guard(overrideLock);
        auto it = Overrides().find(portName);
        if (it != Overrides().end())
            return PortDevice{it->second, PortDeviceSource::Override};
    }
    if (lookup) {
        std::optional<std::string> stored = lookup(portName);
        if (stored && !stored->empty())
            return PortDevice{*stored, PortDeviceSource::Settings};
    }
    if (std::optional<std::string> path = DefaultPortDevice(portName)) {
        return PortDevice{*path, PortDeviceSource::Default};
    }
    return std::nullopt;
}

void SetPortOverride(const std::string& portName, const std::string& devicePath) {
    std::lock_guard<std::mutex> guard(overrideLock);
    Overrides()[portName] = devicePath;
}

void ClearPortOverride(const std::string& portName) {
    std::lock_guard<std::mutex> guard(overrideLock);
    Overrides().erase(portName);
}

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::open(const std::string& portName, const PortLookup& lookup) {
    std::optional<PortDevice> device = ResolvePortDevice(portName, lookup);
    if (!device) {
        close();
        lastError_ = ENOENT;
        return false;
    }
    return openDevice(device->path);
}

bool SerialPort::openDevice(const std::string& devicePath) {
    close();
    // Non-blocking from the start: opening a modem device must not wait for carrier.
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    fd_ = fd;
    devicePath_ = devicePath;
    lastError_ = 0;
    return true;
}

bool SerialPort::configureLine(int32_t baudRate) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return false;
    }
    speed_t code = 0;
    bool known = false;
    for (const BaudEntry& entry : BaudCodes) {
        if (entry.rate == baudRate) {
            code = entry.code;
            known = true;
        }
    }
    if (!known) {
        lastError_ = EINVAL;
        return false;
    }
    termios settings{};
    if (tcgetattr(fd_, &settings) != 0) {
        lastError_ = errno;
        return false;
    }
    // Input: no break or parity handling, no marking of errors, no stripping, no CR/NL
    // translation, no XON/XOFF in either direction.
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP |
                                               INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // 8N1, receiver on, modem status lines ignored, no RTS/CTS, and no hang-up (DTR drop)
    // on close: DTR and RTS are not driven by us.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    settings.c_cflag |= static_cast<tcflag_t>(CS8 | CREAD | CLOCAL);
    if (cfsetispeed(&settings, code) != 0 || cfsetospeed(&settings, code) != 0) {
        lastError_ = errno;
        return false;
    }
    if (tcsetattr(fd_, TCSANOW, &settings) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

bool SerialPort::setTimeouts() {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return false;
    }
    termios settings{};
    if (tcgetattr(fd_, &settings) != 0) {
        lastError_ = errno;
        return false;
    }
    // A read returns at once with what is there (the descriptor is non-blocking as well).
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &settings) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

ReadResult SerialPort::readByte(uint8_t& byte) {
    if (fd_ < 0)
        return ReadResult::Gone;
    for (;;) {
        unsigned char b = 0;
        ssize_t n = ::read(fd_, &b, 1);
        if (n == 1) {
            byte = b;
            return ReadResult::Byte;
        }
        if (n == 0) {
            // With VMIN 0 and VTIME 0 an empty line reads 0 bytes, and so does a line that
            // hung up (unplugged adapter, carrier lost); only the latter reports a hang-up.
            pollfd state{fd_, POLLIN, 0};
            if (::poll(&state, 1, 0) < 0)
                return ReadResult::Gone;
            return (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ? ReadResult::Gone
                                                                         : ReadResult::NoByte;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadResult::NoByte;
        return ReadResult::Gone;
    }
}

bool SerialPort::writeByte(uint8_t byte) {
    if (fd_ < 0)
        return false;
    // One try, then one wait for room of at most WriteTimeoutMs, then one more try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ssize_t n = ::write(fd_, &byte, 1);
        while (n < 0 && errno == EINTR) n = ::write(fd_, &byte, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        if (attempt == 1) {
            errno = ETIMEDOUT;
            break;
        }
        pollfd waitFor{fd_, POLLOUT, 0};
        int ready = ::poll(&waitFor, 1, WriteTimeoutMs);
        if (ready == 0)
            errno = ETIMEDOUT;
        if (ready <= 0)
            break;
    }
    lastError_ = errno;
    return false;
}

void SerialPort::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    devicePath_.clear();
}

}  // namespace marvenna::platform
