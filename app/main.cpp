// marvenna: the program. Builds the platform (display window, timers, prompts, fonts,
// settings file) and runs start-up, which is the whole life of the program.

#include <QApplication>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "gps/DemoReceiver.h"
#include "gps/GpsInput.h"

#include "platform/drawing/QtText.h"
#include "platform/io/Registry.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/widgets/QtTimers.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "shell/MainMenuScreen.h"
#include "shell/Startup.h"

namespace {

const char* const UsageText =
    "usage: marvenna [--zoom N] [--settings FILE] [--demo] [--print-port-device]\n"
    "                [-platform NAME] [--help] [--version]\n"
    "\n"
    "GPS navigation for a 240 x 320 touch display: HSI, moving map, go-to, OBS, glide slope,\n"
    "track and route following, recording and replay. Reads NMEA 0183 from the receiver on\n"
    "the configured serial port.\n"
    "\n"
    "  --zoom N         draw the display N times its size, 1 to 8 (default: the largest\n"
    "                   zoom at which it fits the screen's free area; 1 on a 240 x 320\n"
    "                   screen)\n"
    "  --settings FILE  keep the settings in FILE instead of\n"
    "                   $XDG_CONFIG_HOME/marvenna/settings.ini\n"
    "  --demo           a bundled receiver: the demo flight fed through a pseudo-terminal\n"
    "                   that stands in for the configured port for this run (the stored\n"
    "                   port mapping is not changed)\n"
    "  --print-port-device\n"
    "                   print the device the configured port resolves to and exit (status 1\n"
    "                   when it resolves to none); the device need not exist\n"
    "  -platform NAME   Qt's display platform (offscreen, linuxfb, eglfs, xcb, wayland);\n"
    "                   without one the session's display ($DISPLAY, $WAYLAND_DISPLAY)\n"
    "  --help           this text\n"
    "  --version        the version\n";

struct Options {
    int zoom = 0;
    std::string settingsFile;
    bool demo = false;
    bool printPortDevice = false;
    std::string platform;  // -platform NAME, which Qt reads from the arguments itself
};

// Returns -1 to go on, or the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "marvenna: %s needs a value (see --help)\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::u16string text = marvenna::VersionBoxText();
            std::string narrow(text.begin(), text.end());
            std::printf("%s\n", narrow.c_str());
            return 0;
        }
        if (arg == "--zoom") {
            const char* v = value("--zoom");
            if (v == nullptr)
                return 2;
            char* end = nullptr;
            const long zoom = std::strtol(v, &end, 10);
            if (*v == '\0' || *end != '\0' || zoom < 1 || zoom > 8) {
                std::fprintf(stderr, "marvenna: --zoom wants a whole number from 1 to 8\n");
                return 2;
            }
            options.zoom = static_cast<int>(zoom);
        } else if (arg == "--settings") {
            const char* v = value("--settings");
            if (v == nullptr)
                return 2;
            options.settingsFile = v;
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--print-port-device") {
            options.printPortDevice = true;
        } else if (arg == "-platform") {
            const char* v = value("-platform");
            if (v == nullptr)
                return 2;
            options.platform = v;
        } else {
            std::fprintf(stderr, "marvenna: unknown option %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    return -1;
}

constexpr const char* DemoTraceName = "demo-flight.nmea";
constexpr const char* DemoMapName = "erlenried.jpeg";

// A file of the demo: beside an installed program (BIN/../share/marvenna/demo), in the
// source tree the program was built from, or under the install prefix.
std::optional<std::string> FindDemoFile(const char* name) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> folders;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        folders.push_back(program.parent_path() / ".." / "share" / "marvenna" / "demo");
    folders.emplace_back(MARVENNA_DEMO_SOURCE_DIR);
    folders.emplace_back(MARVENNA_DEMO_INSTALL_DIR);
    for (const fs::path& folder : folders) {
        const fs::path file = folder / name;
        if (fs::is_regular_file(file, error))
            return file.lexically_normal().string();
    }
    return std::nullopt;
}

// Starts the demo receiver on the configured port; null (and a message) when it cannot.
std::unique_ptr<marvenna::gps::DemoReceiver> StartDemo() {
    using marvenna::gps::DemoReceiver;
    const std::optional<std::string> path = FindDemoFile(DemoTraceName);
    if (!path) {
        std::fprintf(stderr, "marvenna: the demo trace %s was not found\n", DemoTraceName);
        return nullptr;
    }
    std::optional<std::string> trace = DemoReceiver::ReadTraceFile(*path);
    if (!trace) {
        std::fprintf(stderr, "marvenna: cannot read %s\n", path->c_str());
        return nullptr;
    }
    auto demo =
        std::make_unique<DemoReceiver>(marvenna::gps::ConfiguredPortName(), std::move(*trace));
    if (!demo->start()) {
        std::fprintf(stderr, "marvenna: no pseudo-terminal for the demo receiver\n");
        return nullptr;
    }
    std::fprintf(stderr, "marvenna: demo receiver on %s for %s (%s)\n", demo->devicePath().c_str(),
                 demo->portName().c_str(), path->c_str());
    return demo;
}

// True when an X server answers at `display` or when it names one this check cannot reach
// by itself (a remote or forwarded display: Qt tries it). Local displays (":N", ":N.S",
// "unix:N") are tried on their socket, in the abstract namespace and in /tmp/.X11-unix.
bool XDisplayAnswers(std::string_view display) {
    if (display.starts_with("unix:"))
        display.remove_prefix(4);
    if (!display.starts_with(':'))
        return true;
    display.remove_prefix(1);
    const std::string_view number = display.substr(0, display.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        return true;
    const std::string path = "/tmp/.X11-unix/X" + std::string(number);
    for (bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;  // the abstract name starts with a zero byte
        if (path.size() + offset >= sizeof address.sun_path)
            return true;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true;
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        close(fd);
        if (connected)
            return true;
    }
    return false;
}

// Whether the display platform Qt is about to use has a display; otherwise says so in one
// line (Qt's own failure is a long message and an abort).
bool HaveDisplay(const Options& options) {
    std::string platform = options.platform;
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (platform.empty() && chosen != nullptr)
        platform = chosen;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX = x != nullptr && x[0] != '\0';
    const bool hasWayland = wayland != nullptr && wayland[0] != '\0';
    const bool wantsX = platform.starts_with("xcb");
    const bool wantsWayland = platform.starts_with("wayland");
    if (!platform.empty() && !wantsX && !wantsWayland)
        return true;  // offscreen, linuxfb, ...
    if (wantsWayland ? hasWayland : (!wantsX && hasWayland))
        return true;
    const char* const hint = "set DISPLAY or use -platform offscreen/linuxfb";
    if (!hasX) {
        std::fprintf(stderr, "marvenna: no display: %s\n", hint);
        return false;
    }
    if (!XDisplayAnswers(x)) {
        std::fprintf(stderr, "marvenna: no display at DISPLAY=%s: %s\n", x, hint);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int status = ParseOptions(argc, argv, options);
    if (status >= 0)
        return status;

    using namespace marvenna::platform;
    if (!options.settingsFile.empty())
        RegistryKey::setSettingsFile(options.settingsFile);
    if (options.printPortDevice) {
        const std::optional<PortDevice> device = marvenna::gps::ConfiguredPortDevice();
        if (!device)
            return 1;
        std::printf("%s\n", device->path.c_str());
        return 0;
    }

    if (!HaveDisplay(options))
        return 1;
    // The zoom's look at the screen must use the platform the program will run on.
    if (!options.platform.empty())
        setenv("QT_QPA_PLATFORM", options.platform.c_str(), 1);
    // On X, Qt flushes through shared memory and the server answers every flush with an
    // event that wakes two of our threads: for a 240 x 320 window the plain image request
    // costs no more and wakes nobody (bench/README: the running program). Set only where the
    // environment has no value of its own.
    setenv("QT_XCB_NO_MITSHM", "1", 0);
    LoadProgramFonts();
    ApplyZoom(options.zoom);
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    // Mapped before start-up, whose port loader then opens the demo's pseudo-terminal.
    std::unique_ptr<marvenna::gps::DemoReceiver> demo;
    if (options.demo) {
        demo = StartDemo();
        if (!demo)
            return 1;
        // The demo writes on the port timer's ticks: no thread of its own wakes the program.
        marvenna::gps::SetPortTickHook([receiver = demo.get()] { receiver->tick(); });
        // The demo chart, for this run only, when the settings hold no map of the user's.
        if (const std::optional<std::string> chart = FindDemoFile(DemoMapName)) {
            marvenna::SetRunDefaultMap(marvenna::platform::U16FromUtf8(*chart));
        }
    }

    QtTimers timers;
    QtPrompts prompts;
    Services::install(timers, prompts);
    {
        DeviceWindow display;
        display.watchBattery(SystemPowerSupplyFolder);
        display.show();
        marvenna::RunProgram();
    }
    Services::uninstall();
    marvenna::gps::SetPortTickHook({});
    if (demo)
        demo->stop();
    return 0;
}
