#pragma once
// Window timers. A screen starts a timer with an id and a period; every expiry calls the
// screen's timer handler with that id, on the user-interface thread. Starting an id that runs
// already restarts it with the new period. The program uses Qt timers (QtTimers); tests use
// a virtual clock (tests/support) that a test advances by hand.

#include <cstdint>

namespace marvenna::platform {

class TimerClient {
public:
    virtual void onTimerExpired(int timerId) = 0;

protected:
    ~TimerClient() = default;
};

class Timers {
public:
    virtual ~Timers() = default;
    virtual void start(TimerClient& client, int timerId, int periodMs) = 0;
    virtual void stop(TimerClient& client, int timerId) = 0;
    // Stops every timer of `client` (a screen being destroyed).
    virtual void stopAll(TimerClient& client) = 0;
    // Milliseconds on this clock since an arbitrary start; monotonic.
    virtual int64_t nowMs() const = 0;
};

}  // namespace marvenna::platform
