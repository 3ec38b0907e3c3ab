#pragma once
// The process-wide services the screens reach: timers and prompts. The application
// installs the Qt implementations, tests the virtual clock and the scripted prompts. Using
// a service before one is installed is a fault of the program and aborts with a message.

#include "platform/widgets/Prompts.h"
#include "platform/widgets/Timers.h"

namespace marvenna::platform {

class Services {
public:
    // The objects must outlive their installation; uninstall() before they go.
    static void install(Timers& timers, Prompts& prompts);
    static void uninstall();
    static bool installed();

    static Timers& timers();
    static Prompts& prompts();
};

}  // namespace marvenna::platform
