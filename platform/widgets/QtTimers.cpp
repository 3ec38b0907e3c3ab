/*
 * Keeps one repeating QTimer per client and id, and passes each timeout on to the client with that
 * id. An entry stays in the map from start() until stop() or stopAll(). Map and callbacks hold
 * plain client pointers, so a client has to stop its timers before it is destroyed.
 */
#include "platform/widgets/QtTimers.h"

#include <QTimer>
#include <algorithm>

namespace marvenna::platform {

QtTimers::QtTimers() { clock_.start(); }

QtTimers::~QtTimers() {
    for (auto& entry : timers_) delete entry.second;
}

void QtTimers::start(TimerClient& client, int timerId, int periodMs) {
    // A new pair is inserted as null, and the reference stores the timer straight into the map.
    QTimer*& timer = timers_[{&client, timerId}];
    if (timer == nullptr) {
        timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        TimerClient* target = &client;
        QObject::connect(timer, &QTimer::timeout, timer,
                         [target, timerId] { target->onTimerExpired(timerId); });
    }
    // Restarts a running timer; the connection above is made only once, so an expiry is not
    // reported twice.
    timer->start(std::max(1, periodMs));
}

void QtTimers::stop(TimerClient& client, int timerId) {
    auto it = timers_.find({&client, timerId});
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();  // may be the timer whose expiry is running now
    timers_.erase(it);
}

void QtTimers::stopAll(TimerClient& client) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first.first == &client) {
            it->second->stop();
            it->second->deleteLater();
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

int64_t QtTimers::nowMs() const { return clock_.elapsed(); }

}  // namespace marvenna::platform
