// The idle program's timers over a virtual minute: the whole program started as start-up
// does, a receiver on the configured port sending one report a second, the HSI or the map
// shown, a notice in the task bar at the start and a battery in the power-supply folder.
// The port timer (100 ms while the port is open) fires 600 times; every other timer of the
// program together fires at most twice a second, and none of them runs on without work.

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <sys/ioctl.h>

#include "gps/DemoReceiver.h"
#include "gps/GpsInput.h"
#include "gps/SentenceAssembler.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/Shell.h"
#include "resources/MainMenuLayout.h"
#include "tests/shell/ShellFixture.h"

namespace marvenna::testing {
namespace {

constexpr int VirtualMinuteMs = 60000;
constexpr int PortTimerFirings = VirtualMinuteMs / gps::AssemblerTickMs;
constexpr int OtherFiringsAtMost = 2 * VirtualMinuteMs / 1000;

// One report of a receiver at second `s` of the minute: GGA and RMC, the aircraft turning.
std::string Report(int s) {
    auto withChecksum = [](const std::string& body) {
        unsigned sum = 0;
        for (char c : body) sum ^= static_cast<unsigned char>(c);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        return "$" + body + tail;
    };
    char time[16];
    std::snprintf(time, sizeof time, "1200%02d", s);
    char gga[128];
    std::snprintf(gga, sizeof gga, "GPGGA,%s,4818.%03d,N,01027.500,E,1,07,1.0,%d.0,M,47.0,M,,",
                  time, 100 + s, 500 + s);
    char rmc[128];
    std::snprintf(rmc, sizeof rmc, "GPRMC,%s,A,4818.%03d,N,01027.500,E,70.0,%d.0,010127,,", time,
                  100 + s, (90 + 3 * s) % 360);
    return withChecksum(gga) + withChecksum(rmc);
}

// Bytes the line holds that the port's reader has not read yet.
int Unread(int slaveFd) {
    int unread = 0;
    return ioctl(slaveFd, TIOCINQ, &unread) == 0 ? unread : 0;
}

class IdleWakeupsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(receiver.ok());
        std::filesystem::create_directories(supplies.path() / "BAT0");
        std::ofstream(supplies.path() / "BAT0" / "type") << "Battery\n";
        std::ofstream(supplies.path() / "BAT0" / "capacity") << "77\n";
        std::ofstream(supplies.path() / "BAT0" / "status") << "Discharging\n";
    }
    void TearDown() override {
        platform::DeviceWindow::instance().watchBattery("/nonexistent/power_supply");
        ShellTest::TearDown();
    }

    // The test's receiver writes Report(s) at the start of second `s`; the reader thread takes
    // the bytes in real time (waited for here, up to 5 s on a loaded machine).
    void sendFromTheReceiver(int s) {
        ASSERT_TRUE(receiver.write(Report(s)));
        for (int wait = 0; wait < 500 && Unread(receiver.keeper()) > 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Runs the minute, `send(s)` bringing a report at the start of every second, and
    // checks the firings against the budget.
    void runTheMinute(const platform::Dialog& shown, const std::function<void(int)>& send) {
        platform::DeviceWindow::instance().watchBattery(supplies.path());
        platform::ShowNotice(u"Saved track.trk");
        clock.resetFirings();
        const int64_t start = clock.nowMs();
        for (int s = 0; s < VirtualMinuteMs / 1000; ++s) {
            send(s);
            // The port timer hands the report on at its ticks.
            for (int tick = 0; tick < 10; ++tick) {
                clock.advance(100);
                QCoreApplication::processEvents();
            }
        }
        ASSERT_EQ(clock.nowMs() - start, VirtualMinuteMs);
        EXPECT_TRUE(shown.isVisible());

        int64_t port = 0;
        int64_t others = 0;
        std::ostringstream table;
        for (const auto& f : clock.firings()) {
            table << "  timer " << f.id << ": " << f.count << "\n";
            if (f.client == screens.portSetup && f.id == gps::AssemblerTimerId)
                port += f.count;
            else
                others += f.count;
        }
        EXPECT_EQ(port, PortTimerFirings) << table.str();
        EXPECT_LE(others, OtherFiringsAtMost) << table.str();
        // Of the others only the battery's once a minute is left running (the notice ended).
        EXPECT_EQ(clock.runningCount(), 2) << table.str();
        EXPECT_TRUE(clock.isRunning(*screens.portSetup, gps::AssemblerTimerId));
        EXPECT_TRUE(platform::DeviceWindow::instance().batteryLevel().has_value());
        // Every report reached the screens: the last one's altitude above the geoid.
        EXPECT_EQ(navState.altitude, 559 - 47);
    }

    test::TempDir supplies;
};

TEST_F(IdleWakeupsTest, OnTheHsi) {
    Start();
    ASSERT_TRUE(clock.isRunning(*screens.portSetup, gps::AssemblerTimerId))
        << "the port did not open";
    ASSERT_TRUE(Press(*screens.mainMenu, resources::mainmenu::HsiButton));
    ASSERT_TRUE(screens.hsi->isVisible());
    runTheMinute(*screens.hsi, [this](int s) { sendFromTheReceiver(s); });
}

TEST_F(IdleWakeupsTest, OnTheMap) {
    Start();
    ASSERT_TRUE(clock.isRunning(*screens.portSetup, gps::AssemblerTimerId))
        << "the port did not open";
    ASSERT_TRUE(Press(*screens.mainMenu, resources::mainmenu::MapButton));
    ASSERT_TRUE(screens.map->isVisible());
    runTheMinute(*screens.map, [this](int s) { sendFromTheReceiver(s); });
}

// The demo receiver in place of the test's: it writes its reports on the port timer's ticks
// (the first at its start, then on every tenth tick), so it adds no timer, and every report
// still reaches the screens through its pseudo-terminal and the port's reader thread.
TEST_F(IdleWakeupsTest, OnTheHsiWithTheDemoReceiver) {
    std::string trace;
    for (int s = 0; s < VirtualMinuteMs / 1000; ++s) trace += Report(s);
    gps::DemoReceiver demo("COM1:", trace);
    ASSERT_TRUE(demo.start());  // mapped before start-up opens the port
    gps::SetPortTickHook([&demo] { demo.tick(); });
    Start();
    ASSERT_TRUE(clock.isRunning(*screens.portSetup, gps::AssemblerTimerId))
        << "the port did not open";
    ASSERT_TRUE(Press(*screens.mainMenu, resources::mainmenu::HsiButton));
    ASSERT_TRUE(screens.hsi->isVisible());
    // The report of second `s` was written at the start or at the last tick before it; the
    // reader thread puts it into the ring in real time.
    runTheMinute(*screens.hsi, [&demo](int s) {
        EXPECT_EQ(demo.reportsSent(), static_cast<uint64_t>(s + 1));
        const auto wanted = static_cast<int32_t>(Report(s).size());
        for (int wait = 0; wait < 500 && gps::serialLink->ring().unreadCount() < wanted; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(gps::serialLink->ring().unreadCount(), wanted) << "second " << s;
    });
    // The minute's last tick wrote the trace's first report again.
    EXPECT_EQ(demo.reportsSent(), static_cast<uint64_t>(VirtualMinuteMs / 1000 + 1));
    Stop();
    gps::SetPortTickHook({});
}

}  // namespace
}  // namespace marvenna::testing
