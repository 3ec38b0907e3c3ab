#pragma once
// Timers on QTimer: one per (client, id), periodic, on the user-interface thread. A period
// below 1 ms counts as 1 ms.

#include <QElapsedTimer>
#include <map>
#include <memory>
#include <utility>

#include "platform/widgets/Timers.h"

class QTimer;

namespace marvenna::platform {

class QtTimers final : public Timers {
public:
    QtTimers();
    ~QtTimers() override;
    void start(TimerClient& client, int timerId, int periodMs) override;
    void stop(TimerClient& client, int timerId) override;
    void stopAll(TimerClient& client) override;
    int64_t nowMs() const override;

private:
    std::map<std::pair<TimerClient*, int>, QTimer*> timers_;
    QElapsedTimer clock_;
};

}  // namespace marvenna::platform
