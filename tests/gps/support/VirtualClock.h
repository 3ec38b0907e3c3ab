#pragma once
// A virtual clock for timer tests: timers fire only when the test advances the clock, in
// order of their due times, exactly on their periods. A stand-in until tests/support has
// the shared one.

#include <cstdint>
#include <map>
#include <utility>

#include "platform/Timers.h"

namespace marvenna::testing {

class VirtualClock final : public platform::Timers {
public:
    void start(platform::TimerClient& client, int timerId, int periodMs) override {
        timers_[{&client, timerId}] = Entry{periodMs, nowMs_ + periodMs, nextSequence_++};
        ++startCounts_[timerId];
    }
    void stop(platform::TimerClient& client, int timerId) override {
        timers_.erase({&client, timerId});
    }
    void stopAll(platform::TimerClient& client) override {
        for (auto it = timers_.begin(); it != timers_.end();) {
            it = it->first.first == &client ? timers_.erase(it) : std::next(it);
        }
    }
    int64_t nowMs() const override { return nowMs_; }

    // Moves the clock on by `ms`, firing every expiry on the way. A handler may start and
    // stop timers, its own too.
    void advance(int64_t ms) {
        const int64_t target = nowMs_ + ms;
        for (;;) {
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->second.dueMs > target) continue;
                if (next == timers_.end() || it->second.dueMs < next->second.dueMs ||
                    (it->second.dueMs == next->second.dueMs &&
                     it->second.sequence < next->second.sequence)) {
                    next = it;
                }
            }
            if (next == timers_.end()) break;
            nowMs_ = next->second.dueMs;
            next->second.dueMs += next->second.periodMs;
            auto [client, id] = next->first;
            client->onTimerExpired(id);
        }
        nowMs_ = target;
    }

    bool running(platform::TimerClient& client, int timerId) const {
        return timers_.count({&client, timerId}) != 0;
    }
    // How often `timerId` was started, by any client.
    int startCount(int timerId) const {
        auto it = startCounts_.find(timerId);
        return it == startCounts_.end() ? 0 : it->second;
    }

private:
    struct Entry {
        int periodMs;
        int64_t dueMs;
        uint64_t sequence;
    };
    int64_t nowMs_ = 0;
    uint64_t nextSequence_ = 0;
    std::map<std::pair<platform::TimerClient*, int>, Entry> timers_;
    std::map<int, int> startCounts_;
};

}  // namespace marvenna::testing
