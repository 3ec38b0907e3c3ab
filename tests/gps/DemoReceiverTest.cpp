/*
 * Exercises DemoReceiver from splitting a recorded NMEA trace into reports up to feeding the link
 * that fills navState. A started receiver maps a port name such as COM2: to a device of its own;
 * the tests open that name through SerialPort or SerialLink and read back what was written.
 * Reports after the first go out on calls of tick(), so the tests set the pace by counting ticks,
 * while reads are polled because the bytes cross a pseudo-terminal. start() has to come before the
 * port is opened, or the name would still resolve to its default device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/NavState.h"
#include "gps/DemoReceiver.h"
#include "gps/SentenceAssembler.h"
#include "platform/io/SerialPort.h"
#include "support/Pty.h"
#include "tests/support/ScriptedPrompts.h"

using marvenna::gps::DemoReceiver;
using marvenna::platform::PortDeviceSource;
using marvenna::platform::ReadResult;
using marvenna::platform::ResolvePortDevice;
using marvenna::platform::SerialPort;
using marvenna::testing::WaitFor;

namespace {

// The reports are one second apart. In the RMC lines only the last digit of the time differs, so
// checksum 51 becomes 50. In the GGA lines the altitude changes too, 516.3 to 515.1: the digit
// changes 0 to 1, 6 to 5 and 3 to 1 XOR to 1, 3 and 2, which cancel out, so both end in 6A.
const std::string Report1 =
    "$GPGGA,101400.00,4819.1041,N,01027.1620,E,1,10,0.9,516.3,M,47.9,M,,*6A\r\n"
    "$GPRMC,101400.00,A,4819.1041,N,01027.1620,E,0.0,258.0,140624,,,A*51\r\n";
const std::string Report2 =
    "$GPGGA,101401.00,4819.1041,N,01027.1620,E,1,10,0.9,515.1,M,47.9,M,,*6A\r\n"
    "$GPRMC,101401.00,A,4819.1041,N,01027.1620,E,0.0,258.0,140624,,,A*50\r\n";

struct SplitCase {
    const char* legend;
    std::string trace;
    std::vector<std::string> reports;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitCase; without it a failing case would be shown as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.legend;
}

class SplitReports : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitReports, EachReportEndsWithItsRmcLine) {
    EXPECT_EQ(DemoReceiver::SplitReports(GetParam().trace), GetParam().reports);
}

// In each row the expected reports joined together give the trace back, so no byte may be lost. If
// $GNRMC closed a report as $GPRMC does, its row would yield two strings instead of one.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitReports,
    ::testing::Values(
        SplitCase{"two seconds", Report1 + Report2, {Report1, Report2}},
        SplitCase{"lines after the last RMC are a report",
                  Report1 + "$GPGSA,A,3*00\r\n",
                  {Report1, "$GPGSA,A,3*00\r\n"}},
        SplitCase{"a last line without line feed is kept", Report1 + "$GPGGA", {Report1, "$GPGGA"}},
        SplitCase{"an RMC of another talker ends nothing",
                  "$GNRMC,1*00\r\n$GPRMC,2*00\r\n",
                  {"$GNRMC,1*00\r\n$GPRMC,2*00\r\n"}},
        SplitCase{"nothing", "", {}}));

TEST(DemoReceiver, ItsBytesArriveThroughASerialPortOpenedOnTheMappedName) {
    DemoReceiver demo("COM2:", Report1 + Report2);
    ASSERT_TRUE(demo.start());
    auto device = ResolvePortDevice("COM2:");
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->source, PortDeviceSource::Override);
    EXPECT_EQ(device->path, demo.devicePath());

    SerialPort port;
    ASSERT_TRUE(port.open("COM2:"));
    ASSERT_TRUE(port.configureLine(4800));
    ASSERT_TRUE(port.setTimeouts());
    std::string received;
    // The first report was sent by start(), without a tick. The inner loop stops on any result but
    // Byte, and WaitFor runs the lambda again until the whole report has arrived.
    ASSERT_TRUE(WaitFor([&] {
        uint8_t byte = 0;
        while (port.readByte(byte) == ReadResult::Byte) received.push_back(static_cast<char>(byte));
        return received.size() >= Report1.size();
    }));
    for (int tick = 0; tick < 10; ++tick) demo.tick();  // a second of the port timer
    ASSERT_TRUE(WaitFor([&] {
        uint8_t byte = 0;
        while (port.readByte(byte) == ReadResult::Byte) received.push_back(static_cast<char>(byte));
        return received.size() >= Report1.size() + Report2.size();
    }));
    EXPECT_EQ(received.substr(0, Report1.size() + Report2.size()), Report1 + Report2);
    EXPECT_GE(demo.reportsSent(), 2u);

    demo.stop();
    EXPECT_FALSE(demo.running());
    device = ResolvePortDevice("COM2:");
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->source, PortDeviceSource::Default);  // the mapping was for this run only
    uint8_t byte = 0;
    // The port is still open on the stopped receiver's device; any other result just makes WaitFor
    // read again until Gone comes.
    EXPECT_TRUE(WaitFor([&] { return port.readByte(byte) == ReadResult::Gone; }));
}

// The number of threads of this process.
size_t ThreadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST(DemoReceiver, WritesOneReportAPeriodOnThePortTimersTicksAndNoThreadOfItsOwn) {
    const size_t threadsBefore = ThreadCount();
    DemoReceiver demo("COM2:", Report1 + Report2, std::chrono::milliseconds(500));
    ASSERT_TRUE(demo.start());
    EXPECT_EQ(ThreadCount(), threadsBefore);
    SerialPort port;
    ASSERT_TRUE(port.open("COM2:"));
    ASSERT_TRUE(port.configureLine(4800));
    ASSERT_TRUE(port.setTimeouts());
    std::string received;
    auto readAll = [&] {
        // The pseudo-terminal hands the bytes on at once; a moment for a loaded machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        uint8_t byte = 0;
        while (port.readByte(byte) == ReadResult::Byte) received.push_back(static_cast<char>(byte));
    };
    // Tick by tick: the first report at start, the next on the fifth tick (500 ms), then the
    // trace again from its start.
    const struct {
        // Ticks are added to those of the rows before, whereas sent and received are totals since
        // start(). The rows thus look after 0, 4, 5, 9 and 10 ticks, just before and on each 500
        // ms boundary. By the tenth tick both reports are used up, so Report1 goes out again.
        int ticks;
        uint64_t sent;
        std::string received;
    } steps[] = {
        {0, 1, Report1},
        {4, 1, Report1},
        {1, 2, Report1 + Report2},
        {4, 2, Report1 + Report2},
        {1, 3, Report1 + Report2 + Report1},
    };
    for (const auto& step : steps) {
        for (int tick = 0; tick < step.ticks; ++tick) demo.tick();
        readAll();
        EXPECT_EQ(demo.reportsSent(), step.sent);
        EXPECT_EQ(received, step.received) << "after " << step.sent << " reports";
    }
    demo.stop();
    demo.tick();  // stopped: writes nothing
    EXPECT_EQ(demo.reportsSent(), 3u);
}

TEST(DemoReceiver, ATraceWithoutLinesStartsNothing) {
    DemoReceiver demo("COM2:", "");
    EXPECT_FALSE(demo.start());
    EXPECT_FALSE(demo.running());
    EXPECT_EQ(ResolvePortDevice("COM2:")->source, PortDeviceSource::Default);
}

TEST(DemoReceiver, TheBundledFlightReachesNavStateThroughTheLink) {
    auto trace = DemoReceiver::ReadTraceFile(MARVENNA_DEMO_DIR "/demo-flight.nmea");
    ASSERT_TRUE(trace.has_value());
    // navState is global; without the reset a satellite count left by another test could satisfy
    // the wait below.
    marvenna::navState = marvenna::NavState{};
    DemoReceiver demo("COM3:", *trace);
    ASSERT_TRUE(demo.start());

    marvenna::testing::ScriptedPrompts prompts;
    marvenna::gps::SerialLink link{prompts};
    marvenna::gps::UpdateFanOut fanOut;
    marvenna::gps::SentenceAssembler assembler{link, fanOut};
    int ggaCount = 0;
    fanOut.plug(marvenna::gps::UpdateHookSlot::Navigate,
                [&](marvenna::SentenceCode code, const char*) {
                    ggaCount += code == marvenna::SentenceCode::Gga ? 1 : 0;
                });
    link.StartReaderThread();
    link.OpenPort("COM3:", 4800, 2);
    EXPECT_TRUE(prompts.boxes().empty());
    // Ticks only when the thread has bytes for them: the watchdog counts ticks, and this
    // loop runs far faster than timer 151 would.
    ASSERT_TRUE(WaitFor([&] {
        if (link.ring().unreadCount() > 0)
            assembler.tick();
        return ggaCount >= 1 && marvenna::navState.satsInUse > 0;
    }));
    // Lined up on the threshold at field elevation.
    EXPECT_EQ(std::string(marvenna::navState.latText).substr(0, 7), "4819.10");
    EXPECT_NEAR(marvenna::navState.altitude, 468, 2);
    // The link lets go of the port first, because stopping the receiver makes reads on a port
    // still open return Gone.
    link.StopLink();
    demo.stop();
}

}  // namespace
