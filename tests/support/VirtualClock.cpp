/*
 * Runs timers on simulated time: start and stop edit a list of entries, and advance repeatedly
 * takes the earliest due one, moves the clock there and calls its client. A timer is known by its
 * client's address together with its id.
 */
#include "tests/support/VirtualClock.h"

#include <algorithm>

namespace marvenna::testing {

void VirtualClock::start(platform::TimerClient& client, int timerId, int periodMs) {
    // Starting a running timer replaces it, so each client and id has at most one entry, due a
    // full period from now.
    stop(client, timerId);
    const int64_t period = std::max(1, periodMs);  // as the Qt timers
    timers_.push_back({&client, timerId, period, now_ + period, nextOrder_++});
}

void VirtualClock::stop(platform::TimerClient& client, int timerId) {
    std::erase_if(timers_, [&](const Entry& e) { return e.client == &client && e.id == timerId; });
}

void VirtualClock::stopAll(platform::TimerClient& client) {
    std::erase_if(timers_, [&](const Entry& e) { return e.client == &client; });
}

void VirtualClock::advance(int64_t ms) {
    const int64_t target = now_ + std::max<int64_t>(0, ms);
    for (;;) {
        auto next =
            std::min_element(timers_.begin(), timers_.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == timers_.end() || next->due > target)
            break;
        now_ = next->due;
        // Set up again before the call, so the handler can stop or restart its own timer. With a
        // period of 100 from 0, advance(250) fires at 100 and 200, and leaves the clock at 250 and
        // the timer due at 300.
        next->due += next->period;
        next->order = nextOrder_++;
        // Copied out because the handler may change timers_, which would leave next dangling.
        platform::TimerClient* client = next->client;
        const int id = next->id;
        auto counted = std::find_if(firings_.begin(), firings_.end(), [&](const Firings& f) {
            return f.client == client && f.id == id;
        });
        if (counted == firings_.end())
            firings_.push_back({client, id, 1});
        else
            ++counted->count;
        client->onTimerExpired(id);  // may change timers_
    }
    now_ = target;
}

bool VirtualClock::isRunning(const platform::TimerClient& client, int timerId) const {
    return periodOf(client, timerId) >= 0;
}

int VirtualClock::periodOf(const platform::TimerClient& client, int timerId) const {
    for (const Entry& e : timers_)
        if (e.client == &client && e.id == timerId)
            return static_cast<int>(e.period);
    return -1;
}

}  // namespace marvenna::testing
