// marvenna: the program. Builds the platform (display window, timers, prompts, fonts,
// settings file) and runs start-up, which is the whole life of the program.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/DeviceWindow.h"
#include "platform/QtPrompts.h"
#include "platform/QtTimers.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "shell/MainMenuScreen.h"
#include "shell/Startup.h"

namespace {

const char* const UsageText =
    "usage: marvenna [--zoom N] [--settings FILE] [--help] [--version]\n"
    "\n"
    "GPS navigation for a 240 x 320 touch display: HSI, moving map, go-to, OBS, glide slope,\n"
    "track and route following, recording and replay. Reads NMEA 0183 from the receiver on\n"
    "the configured serial port.\n"
    "\n"
    "  --zoom N         draw the display N times its size (default 2 on a desktop, 1 when\n"
    "                   the screen itself is 240 x 320)\n"
    "  --settings FILE  keep the settings in FILE instead of\n"
    "                   $XDG_CONFIG_HOME/marvenna/settings.ini\n"
    "  --help           this text\n"
    "  --version        the version\n";

struct Options {
    int zoom = 0;
    std::string settingsFile;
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
            if (v == nullptr) return 2;
            char* end = nullptr;
            const long zoom = std::strtol(v, &end, 10);
            if (*v == '\0' || *end != '\0' || zoom < 1 || zoom > 8) {
                std::fprintf(stderr, "marvenna: --zoom wants a whole number from 1 to 8\n");
                return 2;
            }
            options.zoom = static_cast<int>(zoom);
        } else if (arg == "--settings") {
            const char* v = value("--settings");
            if (v == nullptr) return 2;
            options.settingsFile = v;
        } else {
            std::fprintf(stderr, "marvenna: unknown option %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int status = ParseOptions(argc, argv, options);
    if (status >= 0) return status;

    using namespace marvenna::platform;
    ApplyZoom(options.zoom);
    LoadProgramFonts();
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    if (!options.settingsFile.empty()) RegistryKey::setSettingsFile(options.settingsFile);

    QtTimers timers;
    QtPrompts prompts;
    Services::install(timers, prompts);
    {
        DeviceWindow display;
        display.show();
        marvenna::RunProgram();
    }
    Services::uninstall();
    return 0;
}
