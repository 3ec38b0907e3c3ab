#pragma once
// A clock that only moves when a test advances it: every timer fires exactly at its due
// times, in time order (timers due at the same moment in the order they were started).

#include <cstdint>
#include <vector>

#include "platform/widgets/Timers.h"

namespace marvenna::testing {

class VirtualClock final : public platform::Timers {
public:
    void start(platform::TimerClient& client, int timerId, int periodMs) override;
    void stop(platform::TimerClient& client, int timerId) override;
    void stopAll(platform::TimerClient& client) override;
    int64_t nowMs() const override { return now_; }

    // Moves the clock by `ms`, firing every expiry up to and including the new time.
    // Handlers may start and stop timers; a timer started during the advance fires within
    // it when due.
    void advance(int64_t ms);

    bool isRunning(const platform::TimerClient& client, int timerId) const;
    // The period of a running timer, or -1.
    int periodOf(const platform::TimerClient& client, int timerId) const;
    int runningCount() const { return static_cast<int>(timers_.size()); }

    // How often each timer fired since the clock was made or resetFirings(), in the order
    // the timers first fired (a timer stopped meanwhile keeps its count).
    struct Firings {
        const platform::TimerClient* client;
        int id;
        int64_t count;
    };
    const std::vector<Firings>& firings() const { return firings_; }
    void resetFirings() { firings_.clear(); }

private:
    struct Entry {
        platform::TimerClient* client;
        int id;
        int64_t period;
        int64_t due;
        uint64_t order;
    };
    std::vector<Entry> timers_;
    std::vector<Firings> firings_;
    int64_t now_ = 0;
    uint64_t nextOrder_ = 0;
};

}  // namespace marvenna::testing
