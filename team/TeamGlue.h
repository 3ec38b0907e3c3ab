#pragma once
// The program's team sharing, off unless the settings name a broker: the settings values,
// the link (team/TeamLink.h), the roster of members heard (team/TeamRoster.h), this device's
// fix published after each GGA from the receiver, and a member followed as the go-to target
// (its every report moves the target). It hears the fan-out after the screens
// (a ScopedHook of its share slot). User-interface thread only.

#include <functional>
#include <string>

#include "gps/UpdateFanOut.h"
#include "platform/widgets/Prompts.h"
#include "team/TeamLink.h"
#include "team/TeamRoster.h"

namespace marvenna::team {

inline constexpr char16_t TeamBrokerValue[] = u"TeamBroker";
inline constexpr char16_t TeamTopicValue[] = u"TeamTopic";
inline constexpr char16_t TeamNameValue[] = u"TeamName";
inline constexpr char16_t TeamIntervalValue[] = u"TeamInterval";
inline constexpr char16_t TeamCredentialsValue[] = u"TeamCredentials";
inline constexpr char16_t TeamCaValue[] = u"TeamCA";

// Reads the six values; an empty broker (off) when the key cannot be opened or holds none.
// "TeamInterval" defaults to 10 s.
TeamSettings LoadTeamSettings();

class TeamGlue {
  public:
    using Clock = std::function<int64_t()>;                     // [ms], monotonic
    using TargetSink = std::function<void(const TeamMember&)>;  // the followed member moved
    using Changed = std::function<void()>;                      // the roster changed

    TeamGlue(gps::UpdateFanOut& fanOut, Clock clock);
    ~TeamGlue();
    TeamGlue(const TeamGlue&) = delete;
    TeamGlue& operator=(const TeamGlue&) = delete;

    // Starts the link and plugs into the fan-out. Settings that cannot be used say so once
    // in a box ("team: ..." with the reason, caption "Error"); the sharing stays off. Empty
    // settings: nothing happens.
    void start(const TeamSettings& settings, platform::Prompts& prompts);
    void stop();
    bool running() const { return link_.running(); }

    const TeamRoster& roster() const { return roster_; }
    const TeamLink& link() const { return link_; }

    // Follows `name` as the go-to target: the sink gets the member now (when heard) and at
    // each of its later reports. False for a name not in the roster.
    bool follow(const std::string& name);
    void unfollow() { followed_.clear(); }
    const std::string& followed() const { return followed_; }

    void setTargetSink(TargetSink sink) { targetSink_ = std::move(sink); }
    void setRosterChanged(Changed changed) { rosterChanged_ = std::move(changed); }

    // Takes what the link received into the roster (also done on every sentence).
    void takeReports();

  private:
    void hear(SentenceCode code, gps::SentenceSource source);

    gps::UpdateFanOut& fanOut_;
    Clock clock_;
    TeamLink link_;
    TeamRoster roster_;
    std::string followed_;
    TargetSink targetSink_;
    Changed rosterChanged_;
    gps::ScopedHook hook_;  // the Team share slot, while the link runs
};

// This device's report from navState's fix and the system's UTC time.
TeamReport OwnReport();

}  // namespace marvenna::team
