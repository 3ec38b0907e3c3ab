#pragma once
// The team's positions over the user's MQTT broker (libmosquitto). This device publishes its
// report (team/TeamReport.h) to TOPIC/NAME at most every interval and hears TOPIC/+.
//
// Safety: a broker that is not on this machine (loopback) is only reached over TLS with its
// certificate verified against the CA file of the settings; the user name and password come
// from a file only the user can read (team/TeamCredentials.h) and go nowhere else. Received
// messages are outside input: malformed, oversized and foreign ones (a name that does not
// match its topic) are dropped and counted.
//
// Threads: a worker thread of its own connects, reconnects after a loss with a back-off of
// 1, 2, 4 ... 30 s, and receives; the user-interface thread publishes and takes the reports
// received, and is never held by the network (publishing only queues).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "team/TeamReport.h"

struct mosquitto;
struct mosquitto_message;

namespace marvenna::team {

// Settings values "TeamBroker", "TeamTopic", "TeamName", "TeamInterval", "TeamCredentials",
// "TeamCA".
struct TeamSettings {
    std::string broker;       // HOST[:PORT] ("[::1]:1883" for IPv6); empty: off
    std::string topic;        // "team/alpha"
    std::string name;         // this device, a level of the topic
    int32_t interval = 10;    // [s] between this device's reports, at least 1
    std::string credentials;  // path of the credentials file, may be empty
    std::string ca;           // CA file for TLS, required for a broker off this machine
};

struct BrokerAddress {
    std::string host;
    uint16_t port = 0;  // 0: the default, 1883, or 8883 with TLS
};

// "HOST[:PORT]"; nothing when malformed.
std::optional<BrokerAddress> ParseBrokerAddress(const std::string& text);
// Whether `host` is this machine: "localhost", 127.0.0.0/8 or ::1.
bool IsLoopbackHost(const std::string& host);

class TeamLink {
  public:
    TeamLink();
    ~TeamLink();
    TeamLink(const TeamLink&) = delete;
    TeamLink& operator=(const TeamLink&) = delete;

    // Checks the settings and starts the worker; false with `why` when the settings are not
    // usable (malformed broker, topic or name; a remote broker without TeamCA; credentials
    // refused). A broker that does not answer is no failure: the worker keeps trying.
    bool start(const TeamSettings& settings, std::string& why);
    void stop();
    bool running() const { return worker_.joinable(); }

    // Sends this device's report when `interval` has passed since the last one sent
    // (`nowMs`: the caller's clock [ms]); dropped while not connected.
    void publish(const TeamReport& report, int64_t nowMs);
    // The reports received since the last call, oldest first.
    std::vector<TeamReport> takeReports();

    struct Counts {
        size_t received = 0;   // taken as reports
        size_t malformed = 0;  // not a report
        size_t oversized = 0;  // longer than TeamReportLimit
        size_t foreign = 0;    // a name that does not match the topic's last level
    };
    Counts counts() const;
    bool connected() const { return connected_; }
    size_t connects() const { return connects_; }  // successful connections so far

  private:
    void run();
    void waitBackOff(int seconds);
    static void OnConnect(mosquitto* m, void* self, int rc);
    static void OnDisconnect(mosquitto* m, void* self, int rc);
    static void OnMessage(mosquitto* m, void* self, const mosquitto_message* message);
    void hear(const std::string& topic, const char* payload, size_t length);

    TeamSettings settings_;
    BrokerAddress broker_;
    mosquitto* client_ = nullptr;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> connected_{false};
    std::atomic<size_t> connects_{0};
    std::mutex wakeMutex_;
    std::condition_variable wake_;

    mutable std::mutex receivedMutex_;
    std::vector<TeamReport> received_;
    Counts counts_;

    int64_t lastPublishMs_ = 0;
    bool published_ = false;
};

}  // namespace marvenna::team
