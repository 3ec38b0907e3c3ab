// Starts Xvfb and the real marvenna on it, takes screenshots of the display until the main
// menu is up (bounded), and checks its pixels: task bar, blue background, the buttons of the
// menu, the command bar. Usage: e2e_main_menu XVFB MARVENNA OUTPUT_FOLDER
// Exit status 0 when every check holds; the last screenshot is left in OUTPUT_FOLDER.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the test is doing, and whom to stop when it overruns its time.
volatile const char* step = "starting";
volatile pid_t serverPid = -1;
volatile pid_t appPid = -1;

void OnAlarm(int) {
    if (appPid > 0)
        kill(appPid, SIGKILL);
    if (serverPid > 0)
        kill(serverPid, SIGKILL);
    const char* what = const_cast<const char*>(step);
    (void)!write(2, "e2e: timed out while ", 21);
    (void)!write(2, what, strlen(what));
    (void)!write(2, "\n", 1);
    _exit(1);
}

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (stdoutFd >= 0)
            dup2(stdoutFd, 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

int failures = 0;
void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++failures;
}

// Screenshots of the display until the main menu is up (at most 15 s), then the checks. The
// connection to the display server ends before the server does.
bool LookAtMainMenu(char* programName, const std::string& out) {
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QGuiApplication gui(qtArgc, qtArgv);
    QScreen* screen = QGuiApplication::primaryScreen();
    // The window appears within a few seconds; the main menu's blue marks it.
    QImage shot;
    const QColor blue(0, 0, 255);
    bool up = false;
    for (int i = 0; i < 150 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shot = screen->grabWindow(0).toImage();
        up = Near(shot.pixelColor(120, 34 + 100), blue) || Near(shot.pixelColor(4, 60), blue);
    }
    shot.save(QString::fromStdString(out + "/e2e-main-menu.png"));
    Check(up, "the main menu's blue background appears");
    if (up) {
        // The display sits at the top-left corner of the X screen: 240 x 320 at zoom 1.
        Check(!Near(shot.pixelColor(120, 10), blue), "the task bar is at the top");
        Check(Near(shot.pixelColor(2, 27 + 40), blue), "the client area below it is blue");
        Check(!Near(shot.pixelColor(2, 310), blue), "the command bar is at the bottom");
        Check(!Near(shot.pixelColor(241, 100), blue) && !Near(shot.pixelColor(100, 330), blue),
              "nothing of the display lies beyond 240 x 320");
        // "Map" and "HSI" sit side by side at the top of the menu, "Ad Domum" across the
        // bottom: grey faces, not background.
        Check(!Near(shot.pixelColor(40, 26 + 25), blue), "the Map button is there");
        Check(!Near(shot.pixelColor(200, 26 + 25), blue), "the HSI button is there");
        Check(!Near(shot.pixelColor(120, 26 + 255), blue), "the Ad Domum button is there");
    }
    std::fflush(stdout);
    return up;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: e2e_main_menu XVFB MARVENNA OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string xvfb = argv[1], program = argv[2], out = argv[3];

    signal(SIGALRM, OnAlarm);
    alarm(45);

    // Xvfb picks a free display and writes its number to the pipe.
    step = "waiting for Xvfb";
    // A display number of this process's own (tests may run side by side); Xvfb says on the
    // pipe when it is ready, and a number another server holds is tried again with the next.
    pid_t server = -1;
    std::string display;
    for (int attempt = 0; attempt < 8 && display.empty(); ++attempt) {
        int fds[2];
        if (pipe(fds) != 0)
            return 2;
        const int number = 100 + static_cast<int>((getpid() + attempt * 37) % 800);
        std::string name = ":";
        name.append(std::to_string(number));
        server = Spawn({xvfb, name, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        "400x400x24", "-nolisten", "tcp"});
        serverPid = server;
        close(fds[1]);
        char said[16] = {};
        const ssize_t n = read(fds[0], said, sizeof said - 1);
        close(fds[0]);
        if (n > 0) {
            display = name;
        } else {
            waitpid(server, nullptr, 0);  // it could not take the number
            server = -1;
        }
    }
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    const std::string settings = out + "/e2e-settings.ini";
    unlink(settings.c_str());
    // No receiver here: the bundled demo receiver stands in, as `make run` would start it.
    step = "starting marvenna";
    const pid_t app = Spawn({program, "--demo", "--zoom", "1", "--settings", settings});
    appPid = app;

    step = "looking at the display";
    const bool up = LookAtMainMenu(argv[0], out);
    step = "stopping marvenna";
    Stop(app);
    step = "stopping Xvfb";
    Stop(server);
    std::printf("checks: %d ok, %d failed\n", up ? 8 - failures : 0, failures);
    return failures == 0 ? 0 : 1;
}
