/*
 * Holds plain pointers to the timers and prompts in use and hands them out by reference. install()
 * and uninstall() first tell the device window that the clock is changing, then swap both
 * pointers.
 */
#include "platform/widgets/Services.h"

#include <cstdio>
#include <cstdlib>

#include "platform/widgets/DeviceWindow.h"

namespace marvenna::platform {

namespace {

Timers* g_timers = nullptr;
Prompts* g_prompts = nullptr;

[[noreturn]] void Missing(const char* what) {
    std::fprintf(stderr, "marvenna: %s used before platform::Services::install\n", what);
    std::abort();
}

}  // namespace

void Services::install(Timers& timers, Prompts& prompts) {
    // Comes first, while the previous timers, if there are any, can still be reached.
    DeviceWindow::timersChanging();
    g_timers = &timers;
    g_prompts = &prompts;
}

void Services::uninstall() {
    DeviceWindow::timersChanging();  // a held repaint waits on the going clock
    g_timers = nullptr;
    g_prompts = nullptr;
}

bool Services::installed() {
    return g_timers != nullptr && g_prompts != nullptr;
}

Timers& Services::timers() {
    // Missing() does not return, so the dereference below never meets null.
    if (g_timers == nullptr)
        Missing("timers");
    return *g_timers;
}

Prompts& Services::prompts() {
    if (g_prompts == nullptr)
        Missing("prompts");
    return *g_prompts;
}

}  // namespace marvenna::platform
