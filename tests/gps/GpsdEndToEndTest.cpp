// A real gpsd, started by its own gpsfake on a loopback port of the test's choosing and fed
// the demo trace, as the program's "gpsd:" source: what reaches navState is what the trace's
// own lines say. Skipped when gpsfake is not installed (the Debian package gpsd-clients);
// needs no system gpsd service. Bounded in time: gpsfake runs under `timeout`, and the test
// gives up waiting after a few seconds.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/NavState.h"
#include "gps/SentenceAssembler.h"
#include "gps/SerialLink.h"
#include "support/LoopbackServer.h"
#include "support/Pty.h"
#include "tests/support/ProcessState.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/VirtualClock.h"

extern char** environ;

namespace marvenna {
namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (!candidate.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// gpsfake (and the gpsd it starts) in a process group of their own, ended with the test.
class Gpsfake {
  public:
    Gpsfake(uint16_t port, const std::string& log) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const std::string portText = std::to_string(port);
        // At most 60 s whatever happens to the test; 20 sentences a second, in a loop.
        std::vector<std::string> args{"timeout", "60", "gpsfake", "-q", "-c",
                                      "0.05",    "-P", portText,  log};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "timeout", nullptr, &attributes, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
    }
    ~Gpsfake() {
        if (pid_ <= 0)
            return;
        ::kill(-pid_, SIGTERM);
        for (int i = 0; i < 40; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                ::kill(-pid_, SIGKILL);  // a gpsd left behind in the group
                return;
            }
            ::usleep(50 * 1000);
        }
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Gpsfake(const Gpsfake&) = delete;
    Gpsfake& operator=(const Gpsfake&) = delete;

    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

class Panel final : public platform::TimerClient {
  public:
    void onTimerExpired(int timerId) override {
        if (timerId == gps::AssemblerTimerId && assembler != nullptr)
            assembler->tick();
    }
    gps::SentenceAssembler* assembler = nullptr;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '*')
            break;
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

TEST(GpsdEndToEnd, ARealGpsdFedByGpsfakeDrivesNavStateThroughAGpsdSource) {
    if (!OnPath("gpsfake") || !OnPath("timeout"))
        GTEST_SKIP() << "gpsfake is not installed";
    testing::ProcessStateGuard processState;
    const std::string log = std::string(MARVENNA_DEMO_DIR) + "/demo-flight.nmea";
    std::set<std::string> logLines;
    {
        std::ifstream in(log, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) logLines.insert(line + "\n");
    }
    ASSERT_GT(logLines.size(), 100u);

    const uint16_t port = testing::UnusedLoopbackPort();
    ASSERT_NE(port, 0);
    Gpsfake gpsfake(port, log);
    ASSERT_TRUE(gpsfake.started());

    testing::ScriptedPrompts prompts;
    testing::VirtualClock clock;
    gps::SerialLink link{prompts};
    gps::UpdateFanOut fanOut;
    Panel panel;
    gps::SentenceAssembler assembler{link, fanOut, nullptr};
    panel.assembler = &assembler;
    assembler.attachTimer(clock, panel);
    std::vector<std::string> lines;
    fanOut.plug(gps::UpdateHookSlot::Navigate,
                [&](SentenceCode, const char* line) { lines.emplace_back(line); });
    platform::SetPortOverride("COM1:", "gpsd:127.0.0.1:" + std::to_string(port));
    link.StartReaderThread();

    // gpsd takes a moment to listen; until then the watchdog's reopens try again (quietly
    // after the first refusal, which may or may not happen).
    link.OpenPort("COM1:", 4800, 0);
    auto countGga = [&] {
        int n = 0;
        for (const std::string& line : lines) n += line.rfind("$GPGGA", 0) == 0 ? 1 : 0;
        return n;
    };
    // Timer 151 in step with the real clock, so the watchdog counts real silence.
    bool gotReports = false;
    for (int tick = 0; tick < 200 && !gotReports; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        clock.advance(100);
        gotReports = countGga() >= 3;
    }
    link.StopLink();
    ASSERT_TRUE(gotReports) << lines.size() << " lines";
    EXPECT_LE(prompts.boxes().size(), 1u);

    // Every line is one of the trace's, whole; navState holds what the last GGA says.
    std::string lastGga;
    for (const std::string& line : lines) {
        EXPECT_EQ(logLines.count(line), 1u) << line;
        if (line.rfind("$GPGGA", 0) == 0)
            lastGga = line;
    }
    const std::vector<std::string> f = Fields(lastGga);
    ASSERT_GE(f.size(), 12u);
    EXPECT_EQ(navState.latText, f[2] + "," + f[3]);
    EXPECT_EQ(navState.lonText, f[4] + "," + f[5]);
    EXPECT_EQ(navState.satsInUse, std::stoi(f[7]));
    EXPECT_EQ(std::string(navState.utcText),
              f[1].substr(0, 2) + ":" + f[1].substr(2, 2) + ":" + f[1].substr(4, 2));
}

}  // namespace
}  // namespace marvenna
