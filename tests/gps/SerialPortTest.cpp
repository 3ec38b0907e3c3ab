/*
 * Checks how a port name becomes a device path and how a SerialPort behaves on the device found.
 * The table test passes ResolvePortDevice a lookup of its own in place of stored settings, so each
 * row decides what the settings seem to hold. The line tests set an override that puts a pseudo
 * terminal behind "COM8:"; the port opens it by name, while the test reads and changes the line
 * through the Pty object. An override stays in force until it is cleared, so tests that set one
 * for another name clear it again.
 */
#include <gtest/gtest.h>

#include <termios.h>
#include <cerrno>

#include "platform/io/SerialPort.h"
#include "support/Pty.h"
#include "tests/support/ProcessState.h"

using marvenna::platform::ClearPortOverride;
using marvenna::platform::DefaultPortDevice;
using marvenna::platform::PortDeviceSource;
using marvenna::platform::PortLookup;
using marvenna::platform::ReadResult;
using marvenna::platform::ResolvePortDevice;
using marvenna::platform::SerialPort;
using marvenna::platform::SetPortOverride;
using marvenna::testing::Pty;
using marvenna::testing::WaitFor;

namespace {

// A null pointer means absent, which differs from an empty string: a storedPath of "" is a value
// that was found but is empty.
struct ResolveCase {
    const char* legend;
    const char* portName;
    const char* overridePath;  // nullptr: no override
    const char* storedPath;    // nullptr: the settings hold no value
    const char* expectedPath;  // nullptr: resolves to nothing
    PortDeviceSource expectedSource;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the legend instead of the
// raw bytes of the struct.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.legend;
}

class ResolvePortDeviceTest : public ::testing::TestWithParam<ResolveCase> {
  protected:
    // Runs after the early return in the test body too, and also for rows that set no override.
    void TearDown() override { ClearPortOverride(GetParam().portName); }
};

TEST_P(ResolvePortDeviceTest, OverrideThenSettingsThenDefault) {
    const ResolveCase& c = GetParam();
    if (c.overridePath != nullptr)
        SetPortOverride(c.portName, c.overridePath);
    std::string askedFor;
    // Captures by reference, so it must not be called after the test body ends.
    PortLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
        askedFor = name;
        if (c.storedPath == nullptr)
            return std::nullopt;
        return std::string(c.storedPath);
    };
    auto device = ResolvePortDevice(c.portName, lookup);
    // Rows that resolve to nothing end here; their expectedSource is a filler that is not
    // compared.
    if (c.expectedPath == nullptr) {
        EXPECT_FALSE(device.has_value());
        return;
    }
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->path, c.expectedPath);
    EXPECT_EQ(device->source, c.expectedSource);
    // With an override in force the lookup need not be asked, so the name it received is checked
    // only without one.
    if (c.overridePath == nullptr) {
        EXPECT_EQ(askedFor, c.portName);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResolvePortDeviceTest,
    ::testing::Values(ResolveCase{"default of COM1: is USB serial", "COM1:", nullptr, nullptr,
                                  "/dev/ttyUSB0", PortDeviceSource::Default},
                      ResolveCase{"default of COM2: is USB ACM", "COM2:", nullptr, nullptr,
                                  "/dev/ttyACM0", PortDeviceSource::Default},
                      ResolveCase{"default of COM3: is Bluetooth rfcomm", "COM3:", nullptr, nullptr,
                                  "/dev/rfcomm0", PortDeviceSource::Default},
                      ResolveCase{"default of COM0: is the on-board UART", "COM0:", nullptr,
                                  nullptr, "/dev/ttyS0", PortDeviceSource::Default},
                      ResolveCase{"settings value wins over the default", "COM1:", nullptr,
                                  "/dev/ttyACM3", "/dev/ttyACM3", PortDeviceSource::Settings},
                      ResolveCase{"an empty settings value keeps the default", "COM2:", nullptr, "",
                                  "/dev/ttyACM0", PortDeviceSource::Default},
                      ResolveCase{"override wins over the settings", "COM1:", "/dev/pts/77",
                                  "/dev/ttyACM3", "/dev/pts/77", PortDeviceSource::Override},
                      ResolveCase{"a name beyond the list has no default", "COM9:", nullptr,
                                  nullptr, nullptr, PortDeviceSource::Default},
                      ResolveCase{"settings may map a name beyond the list", "COM9:", nullptr,
                                  "/dev/ttyUSB4", "/dev/ttyUSB4", PortDeviceSource::Settings},
                      ResolveCase{"names are exact: no colon, no default", "COM1", nullptr, nullptr,
                                  nullptr, PortDeviceSource::Default}));

TEST(PortDefaults, EveryPortOfThePanelListHasADefaultDevice) {
    // Gives "COM0:" to "COM8:"; "COM9:" is the name beyond the list in the table above.
    for (int n = 0; n <= 8; ++n) {
        std::string name = "COM" + std::to_string(n) + ":";
        auto path = DefaultPortDevice(name);
        ASSERT_TRUE(path.has_value()) << name;
        // Searching backwards from position 0 can match only there, so this is a test for the
        // prefix.
        EXPECT_EQ(path->rfind("/dev/", 0), 0u) << name;
    }
}

TEST(PortOverride, ClearingRestoresTheResolutionBeneath) {
    SetPortOverride("COM5:", "/dev/pts/99");
    EXPECT_EQ(ResolvePortDevice("COM5:")->path, "/dev/pts/99");
    ClearPortOverride("COM5:");
    EXPECT_EQ(ResolvePortDevice("COM5:")->path, "/dev/ttyUSB1");
    EXPECT_EQ(ResolvePortDevice("COM5:")->source, PortDeviceSource::Default);
}

class SerialPortOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        SetPortOverride("COM8:", pty.path());
    }

    // Goes through the keeper descriptor, so it works before the port is open. It returns a value,
    // which rules out ASSERT_EQ here.
    termios lineSettings() {
        termios t{};
        EXPECT_EQ(tcgetattr(pty.keeper(), &t), 0);
        return t;
    }

    // Members are destroyed in reverse order: the port closes first, then the pty goes, and the
    // guard comes last.
    marvenna::testing::ProcessStateGuard processState;
    Pty pty;
    SerialPort port;
};

struct BaudCase {
    int32_t rate;
    speed_t code;
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in.
class SerialPortBaud : public SerialPortOnPty, public ::testing::WithParamInterface<BaudCase> {};

TEST_P(SerialPortBaud, ConfiguresRaw8N1WithoutFlowControlAtTheRate) {
    // Start from a cooked line with flow control and hang-up on, so every flag must move.
    termios cooked = lineSettings();
    cooked.c_iflag |= IXON | IXOFF | ICRNL | INPCK | PARMRK;
    cooked.c_oflag |= OPOST;
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    cooked.c_cflag |= PARENB | CSTOPB | CRTSCTS | HUPCL;
    // CSIZE is a field of several bits, so it is cleared before CS7 is put in; OR alone could
    // leave a mix of sizes.
    cooked.c_cflag = (cooked.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7;
    cooked.c_cc[VMIN] = 1;
    cooked.c_cc[VTIME] = 5;
    ASSERT_EQ(tcsetattr(pty.keeper(), TCSANOW, &cooked), 0);

    ASSERT_TRUE(port.open("COM8:"));
    ASSERT_TRUE(port.configureLine(GetParam().rate));
    ASSERT_TRUE(port.setTimeouts());

    termios t = lineSettings();
    EXPECT_EQ(cfgetispeed(&t), GetParam().code);
    EXPECT_EQ(cfgetospeed(&t), GetParam().code);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INPCK | PARMRK | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    // With both at 0 a read returns at once, with zero bytes if none wait; the line started with 1
    // and 5.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

INSTANTIATE_TEST_SUITE_P(PanelRates, SerialPortBaud,
                         ::testing::Values(BaudCase{2400, B2400}, BaudCase{4800, B4800},
                                           BaudCase{9600, B9600}, BaudCase{19200, B19200},
                                           BaudCase{38400, B38400}, BaudCase{57600, B57600}));

TEST_F(SerialPortOnPty, ARateTermiosDoesNotKnowFailsConfiguration) {
    ASSERT_TRUE(port.open("COM8:"));
    EXPECT_FALSE(port.configureLine(4711));
    EXPECT_EQ(port.lastError(), EINVAL);
}

TEST_F(SerialPortOnPty, ReadTellsNoByteFromAByteFromAVanishedDevice) {
    ASSERT_TRUE(port.open("COM8:"));
    ASSERT_TRUE(port.configureLine(4800));
    ASSERT_TRUE(port.setTimeouts());
    uint8_t byte = 0;
    EXPECT_EQ(port.readByte(byte), ReadResult::NoByte);

    // The top bit is set, so a line that strips to seven bits would deliver 0x30 instead.
    ASSERT_TRUE(pty.write("\xB0"));
    ReadResult result = ReadResult::NoByte;
    // The predicate keeps the result and ends on Byte or Gone alike; the next check tells them
    // apart.
    ASSERT_TRUE(WaitFor([&] { return (result = port.readByte(byte)) != ReadResult::NoByte; }));
    EXPECT_EQ(result, ReadResult::Byte);
    EXPECT_EQ(byte, 0xB0);
    EXPECT_EQ(port.readByte(byte), ReadResult::NoByte);

    pty.closeMaster();  // the receiver goes away: the line hangs up
    EXPECT_TRUE(WaitFor([&] { return port.readByte(byte) == ReadResult::Gone; }));
}

TEST_F(SerialPortOnPty, WrittenBytesReachTheOtherEndUnchanged) {
    ASSERT_TRUE(port.open("COM8:"));
    ASSERT_TRUE(port.configureLine(4800));
    ASSERT_TRUE(port.setTimeouts());
    // Values a cooked line may treat specially: output processing can turn 0x0A into 0x0D 0x0A,
    // and 0x11 is the XON character.
    for (int b : {0xFF, 0x0A, 0x00, 0x0D, 0x11})
        EXPECT_TRUE(port.writeByte(static_cast<uint8_t>(b)));
    // The length is given because a plain C string would end at the 0x00, after two bytes.
    EXPECT_EQ(pty.writtenByPort(), std::string("\xFF\x0A\x00\x0D\x11", 5));
}

TEST(SerialPortOpen, AMissingDeviceFailsAndLeavesThePortClosed) {
    SetPortOverride("COM7:", "/nonexistent/marvenna-tty");
    SerialPort port;
    EXPECT_FALSE(port.open("COM7:"));
    EXPECT_EQ(port.lastError(), ENOENT);
    EXPECT_FALSE(port.isOpen());
    uint8_t byte = 0;
    // A closed port answers Gone rather than NoByte, so a polling caller can tell it from a quiet
    // line.
    EXPECT_EQ(port.readByte(byte), ReadResult::Gone);
    EXPECT_FALSE(port.writeByte(0x46));
    ClearPortOverride("COM7:");
}

TEST(SerialPortOpen, ANameThatResolvesToNothingFails) {
    SerialPort port;
    EXPECT_FALSE(port.open("LPT1:"));
    EXPECT_FALSE(port.isOpen());
}

TEST(SerialPortOpen, ADeviceThatIsNoTerminalOpensButCannotBeConfigured) {
    SerialPort port;
    // Takes a device path directly, without resolving a port name. The termios calls then fail
    // with ENOTTY, and the failed configuration leaves the port open.
    ASSERT_TRUE(port.openDevice("/dev/null"));
    EXPECT_FALSE(port.configureLine(4800));
    EXPECT_EQ(port.lastError(), ENOTTY);
    EXPECT_TRUE(port.isOpen());
}

}  // namespace
