/*
 * Keeps an MQTT connection alive on a worker thread and exchanges team reports with the thread
 * that owns the link. The worker connects, runs the library's loop and receives messages in its
 * callbacks; the owner starts, stops, publishes and collects. Received reports and their counts
 * are shared under receivedMutex_, and connected_ and stopping_ carry state between the two
 * threads. The settings and the broker address are written only while no worker runs, so the
 * worker reads them without a lock.
 */
#include "team/TeamLink.h"

#include <mosquitto.h>

#include <charconv>
#include <chrono>

#include "team/TeamCredentials.h"

namespace marvenna::team {
namespace {

constexpr uint16_t PlainPort = 1883;
constexpr uint16_t TlsPort = 8883;
constexpr int KeepAliveSeconds = 30;
constexpr int LoopTimeoutMs = 200;  // how soon the worker sees a stop
constexpr int MaxBackOffSeconds = 30;

// libmosquitto's own set-up, once a process.
void InitLibrary() {
    // A function-local static is initialised once even when threads race, so later links skip the
    // call.
    static const int done = [] {
        mosquitto_lib_init();
        return 0;
    }();
    (void)done;
}

// "+" and "#" are MQTT wildcards and may not appear in a topic that is published to. A slash at
// the end would leave an empty level once "/" and the name are appended. The cast keeps UTF-8
// bytes from 0x80 up from counting as negative and being refused.
bool IsTopicLevels(const std::string& topic) {
    if (topic.empty() || topic.front() == '/' || topic.back() == '/')
        return false;
    for (char c : topic) {
        if (c == '+' || c == '#' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

}  // namespace

// Brackets separate an IPv6 address from its port: "[::1]:8883" gives host "::1" and port 8883. A
// bare "::1" is refused, because its first colon is taken as the start of a port. Without a port
// the field keeps its default, and start fills in the usual one for 0.
std::optional<BrokerAddress> ParseBrokerAddress(const std::string& text) {
    BrokerAddress a;
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close == 1)
            return std::nullopt;
        a.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':')
                return std::nullopt;
            portText = text.substr(close + 2);
            if (portText.empty())
                return std::nullopt;
        }
    } else {
        const size_t colon = text.find(':');
        a.host = text.substr(0, colon);
        if (colon != std::string::npos) {
            portText = text.substr(colon + 1);
            if (portText.empty() || portText.find(':') != std::string::npos)
                return std::nullopt;
        }
    }
    if (a.host.empty())
        return std::nullopt;
    for (char c : a.host) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                        (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == ':' || c == '_';
        if (!ok)
            return std::nullopt;
    }
    if (!portText.empty()) {
        unsigned value = 0;
        // The whole text must be digits: "18x" stops before the end and is refused. Zero is
        // refused because start reads it as no port given.
        const auto r = std::from_chars(portText.data(), portText.data() + portText.size(), value);
        if (r.ec != std::errc() || r.ptr != portText.data() + portText.size() || value == 0 ||
            value > 65535)
            return std::nullopt;
        a.port = static_cast<uint16_t>(value);
    }
    return a;
}

bool IsLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

TeamLink::TeamLink() {
    InitLibrary();
}

TeamLink::~TeamLink() {
    stop();
}

bool TeamLink::start(const TeamSettings& settings, std::string& why) {
    // Stopping comes first, so a refused setting leaves the link stopped, not running on the old
    // values.
    stop();
    const std::optional<BrokerAddress> broker = ParseBrokerAddress(settings.broker);
    if (!broker) {
        why = "TeamBroker is no HOST[:PORT]: " + settings.broker;
        return false;
    }
    if (!IsTopicLevels(settings.topic)) {
        why = "TeamTopic is no topic of levels (no \"+\", \"#\", no \"/\" at either end)";
        return false;
    }
    if (!IsTeamName(settings.name)) {
        why = "TeamName must be 1 to 32 characters without \"/\", \"+\", \"#\"";
        return false;
    }
    // Naming a CA file is what turns TLS on. Without it only a broker on this machine is accepted,
    // since the login and positions would otherwise cross the network unencrypted.
    const bool tls = !settings.ca.empty();
    if (!tls && !IsLoopbackHost(broker->host)) {
        why = "a broker that is not on this machine needs TeamCA (TLS): " + broker->host;
        return false;
    }
    std::optional<TeamCredentials> credentials;
    if (!settings.credentials.empty()) {
        std::string reason;
        credentials = ReadTeamCredentials(settings.credentials, reason);
        if (!credentials) {
            why = "TeamCredentials " + settings.credentials + ": " + reason;
            return false;
        }
    }
    settings_ = settings;
    // With zero or less, publish would let every fix through.
    if (settings_.interval < 1)
        settings_.interval = 1;
    broker_ = *broker;
    if (broker_.port == 0)
        broker_.port = tls ? TlsPort : PlainPort;

    // A null id with a clean session lets the library make up a client id. The callbacks get this
    // back as self, so the link must stay at its address while the client exists.
    client_ = mosquitto_new(nullptr, true, this);
    if (client_ == nullptr) {
        why = "out of memory";
        return false;
    }
    // Tells the library that several threads use the client: the worker runs the loop here while
    // publish is called from another thread.
    mosquitto_threaded_set(client_, true);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (tls) {
        // The broker's certificate is verified against the CA, its name against the host.
        if (mosquitto_tls_set(client_, settings.ca.c_str(), nullptr, nullptr, nullptr, nullptr) !=
                MOSQ_ERR_SUCCESS ||
            mosquitto_tls_insecure_set(client_, false) != MOSQ_ERR_SUCCESS) {
            why = "TeamCA " + settings.ca + ": not a CA file that can be used";
            mosquitto_destroy(client_);
            client_ = nullptr;
            return false;
        }
    }
    if (credentials) {
        mosquitto_username_pw_set(client_, credentials->username.c_str(),
                                  credentials->password.c_str());
    }
    mosquitto_connect_callback_set(client_, &OnConnect);
    mosquitto_disconnect_callback_set(client_, &OnDisconnect);
    mosquitto_message_callback_set(client_, &OnMessage);
    stopping_ = false;
    published_ = false;
    // Started last, as the worker uses the client, its callbacks and the flags at once.
    worker_ = std::thread([this] { run(); });
    return true;
}

void TeamLink::stop() {
    if (worker_.joinable()) {
        // The flag is set without the mutex, so the mutex is taken and released before notifying.
        // The worker then either has yet to test the flag or is already waiting; otherwise the
        // wake-up could fall between its test and its sleep, and join could wait out a back-off of
        // up to 30 seconds.
        stopping_ = true;
        { std::lock_guard<std::mutex> lock(wakeMutex_); }
        wake_.notify_all();
        worker_.join();
    }
    if (client_ != nullptr) {
        // Only after the join, because the worker uses the client until it returns.
        mosquitto_destroy(client_);
        client_ = nullptr;
    }
    connected_ = false;
}

void TeamLink::waitBackOff(int seconds) {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping_.load(); });
}

void TeamLink::run() {
    int backOff = 1;
    bool started = false;  // a connect went out once: later attempts reconnect
    bool pending = false;  // an attempt under way (non-blocking: the loop completes it)
    // Waits 1, 2, 4, 8, 16 and then 30 seconds, as 32 is capped; a stop cuts the wait short.
    auto later = [&] {
        waitBackOff(backOff);
        backOff = std::min(backOff * 2, MaxBackOffSeconds);
    };
    while (!stopping_) {
        if (!connected_ && !pending) {
            // Names are resolved here, on the worker; the TCP connect does not wait.
            const int rc = started ? mosquitto_reconnect_async(client_)
                                   : mosquitto_connect_async(client_, broker_.host.c_str(),
                                                             broker_.port, KeepAliveSeconds);
            if (rc != MOSQ_ERR_SUCCESS) {
                later();  // a broker that is away: quietly again, a little later each time
                continue;
            }
            started = true;
            pending = true;
        }
        // The callbacks run inside this call, so connected_ may have changed when it returns.
        const int rc = mosquitto_loop(client_, LoopTimeoutMs, 1);
        if (rc == MOSQ_ERR_SUCCESS) {
            // Only an accepted connection resets the back-off. While the handshake is under way
            // pending stays set, which keeps a second connect from being started.
            if (connected_) {
                pending = false;
                backOff = 1;
            }
            continue;
        }
        connected_ = false;  // lost, refused, or the attempt failed
        pending = false;
        if (!stopping_)
            later();
    }
    if (connected_) {
        mosquitto_disconnect(client_);
        mosquitto_loop(client_, LoopTimeoutMs, 1);  // lets the disconnect go out
    }
    connected_ = false;
}

void TeamLink::OnConnect(mosquitto* m, void* self, int rc) {
    auto* link = static_cast<TeamLink*>(self);
    if (rc != 0)
        return;  // refused (bad credentials, not authorised): the loop tries again
    // Subscribed at each connect, because a clean session leaves no subscription behind at the
    // broker. "+" stands for exactly one level: with topic "team/a" it matches "team/a/ann" but
    // not "team/a/ann/x".
    const std::string subscription = link->settings_.topic + "/+";
    mosquitto_subscribe(m, nullptr, subscription.c_str(), 0);
    link->connected_ = true;
    ++link->connects_;
}

void TeamLink::OnDisconnect(mosquitto*, void* self, int) {
    static_cast<TeamLink*>(self)->connected_ = false;
}

void TeamLink::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    if (message == nullptr || message->topic == nullptr)
        return;
    // The payload is not null-terminated, so its length goes with it.
    static_cast<TeamLink*>(self)->hear(
        message->topic, static_cast<const char*>(message->payload),
        message->payloadlen > 0 ? static_cast<size_t>(message->payloadlen) : 0);
}

// Runs on the worker. Our own echo is dropped before any counting; each other message ends up
// either in received_ or in one of the refusal counts.
void TeamLink::hear(const std::string& topic, const char* payload, size_t length) {
    const std::string ownTopic = settings_.topic + "/" + settings_.name;
    if (topic == ownTopic)
        return;  // our own report, back from the broker
    std::lock_guard<std::mutex> lock(receivedMutex_);
    // Tested before decoding, so an oversized payload is never parsed.
    if (length > TeamReportLimit) {
        ++counts_.oversized;
        return;
    }
    std::string why;
    std::optional<TeamReport> report =
        DecodeTeamReport(std::string_view(payload != nullptr ? payload : "", length), why);
    if (!report) {
        ++counts_.malformed;
        return;
    }
    // The name inside the report must match the topic's last level: a report from "ben" on
    // "team/a/ann" counts as foreign.
    if (topic != settings_.topic + "/" + report->name) {
        ++counts_.foreign;
        return;
    }
    ++counts_.received;
    received_.push_back(std::move(*report));
}

// A fix that comes while disconnected is dropped, not kept for later. The first one goes out at
// once; after that, with an interval of 10 and a last send at 5000 ms, 14999 is skipped and 15000
// is sent.
void TeamLink::publish(const TeamReport& report, int64_t nowMs) {
    if (client_ == nullptr || !connected_)
        return;
    if (published_ && nowMs - lastPublishMs_ < int64_t{settings_.interval} * 1000)
        return;
    const std::string topic = settings_.topic + "/" + settings_.name;
    // OwnReport leaves the name unset, and receivers check it against the topic, so both are built
    // from the same setting.
    TeamReport own = report;
    own.name = settings_.name;
    const std::string payload = EncodeTeamReport(own);
    // Only queued here; the worker's loop sends it.
    if (mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), 0, false) == MOSQ_ERR_SUCCESS) {
        // Noted only on success, so after a failure the next fix tries again without waiting out
        // the interval.
        published_ = true;
        lastPublishMs_ = nowMs;
    }
}

std::vector<TeamReport> TeamLink::takeReports() {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    std::vector<TeamReport> out;
    // The swap empties the shared list and holds the lock only briefly, so each report is handed
    // out once.
    out.swap(received_);
    return out;
}

TeamLink::Counts TeamLink::counts() const {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    return counts_;
}

}  // namespace marvenna::team
