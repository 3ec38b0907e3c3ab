/*
 * Joins the broker link, the roster and the followed member to the stream of GPS sentences. Each
 * sentence that reaches the hook may publish our own fix and then moves what the link has received
 * into the roster, so the callbacks run on the thread that delivers sentences, not on the link's
 * worker. Starting stops any earlier run first, which makes it a restart as well.
 */
#include "team/TeamGlue.h"

#include <algorithm>
#include <ctime>

#include "core/NavState.h"
#include "core/Windows1252.h"
#include "platform/io/Registry.h"

namespace marvenna::team {

TeamSettings LoadTeamSettings() {
    TeamSettings s;
    platform::RegistryKey key;
    if (!key.open())
        return s;
    auto text = [&](const char16_t* name) {
        const std::optional<std::u16string> value = key.readString(name);
        return value ? ToUtf8(*value) : std::string();
    };
    s.broker = text(TeamBrokerValue);
    s.topic = text(TeamTopicValue);
    s.name = text(TeamNameValue);
    s.credentials = text(TeamCredentialsValue);
    s.ca = text(TeamCaValue);
    // Capped while still unsigned, so a huge stored number cannot turn negative in the int32_t.
    if (const std::optional<uint32_t> n = key.readNumber(TeamIntervalValue))
        s.interval = static_cast<int32_t>(std::min<uint32_t>(*n, 86400));
    key.close();
    return s;
}

TeamReport OwnReport() {
    TeamReport r;
    // navState holds colatitude and west longitude: colatitude 40 and west -11 become latitude 50
    // and longitude 11.
    r.lat = 90.0 - navState.fixColat;
    r.lon = -navState.fixWest;
    r.altitude = navState.altitude;
    // The remainder keeps the sign of its operand, hence the second step: -10 gives -10, then 350;
    // 360 gives 0.
    r.course = ((navState.courseOverGround % 360) + 360) % 360;
    r.speed = navState.speedKmh < 0 ? 0 : navState.speedKmh;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    r.time = text;
    return r;
}

TeamGlue::TeamGlue(gps::UpdateFanOut& fanOut, Clock clock)
    : fanOut_(fanOut), clock_(std::move(clock)) {}

TeamGlue::~TeamGlue() {
    stop();
}

void TeamGlue::start(const TeamSettings& settings, platform::Prompts& prompts) {
    stop();
    if (settings.broker.empty())
        return;
    std::string why;
    if (!link_.start(settings, why)) {
        prompts.messageBox(u"team: " + WideFileName(why), u"Error",
                           platform::BoxStyle::OkForeground);
        return;
    }
    roster_ = TeamRoster(settings.interval);
    hook_ = gps::ScopedHook(
        fanOut_, gps::ShareSlot::Team,
        [this](SentenceCode code, const char*, gps::SentenceSource source) { hear(code, source); });
}

void TeamGlue::stop() {
    if (!link_.running())
        return;
    // Unhooked first, so no sentence reaches a link that is being stopped. The followed name is
    // kept, and following resumes after a restart once that member reports again.
    hook_.reset();
    link_.stop();
}

bool TeamGlue::follow(const std::string& name) {
    const TeamMember* member = roster_.find(name);
    if (member == nullptr)
        return false;
    followed_ = name;
    if (targetSink_)
        targetSink_(*member);
    return true;
}

void TeamGlue::takeReports() {
    const std::vector<TeamReport> reports = link_.takeReports();
    if (reports.empty())
        return;
    roster_.take(reports, clock_());
    if (!followed_.empty() && targetSink_) {
        // One call per batch, with the member as the roster now holds it. The sink may call
        // unfollow, which clears followed_; the break leaves the loop before it is compared again.
        for (const TeamReport& r : reports) {
            if (r.name == followed_) {
                targetSink_(*roster_.find(followed_));
                break;
            }
        }
    }
    if (rosterChanged_)
        rosterChanged_();
}

void TeamGlue::hear(SentenceCode code, gps::SentenceSource source) {
    // Only a fix of this device's own receiver goes out: a replay is no position of ours.
    if (code == SentenceCode::Gga && source == gps::SentenceSource::Receiver)
        link_.publish(OwnReport(), clock_());
    takeReports();
}

}  // namespace marvenna::team
