#pragma once
// The team as this device knows it: the last report of every member heard, when it was heard,
// and whether it is stale. What the map draws and what go-to can steer to. No Qt, no I/O;
// user-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "team/TeamReport.h"

namespace marvenna::team {

struct TeamMember {
    TeamReport report;
    int64_t heardMs = 0;  // the caller's clock [ms] when the last report came
};

class TeamRoster {
  public:
    // A member is stale once no report came for three intervals, and at least a minute.
    explicit TeamRoster(int32_t intervalSeconds = 10);

    // The reports received; a member's later report replaces its earlier one.
    void take(const std::vector<TeamReport>& reports, int64_t nowMs);
    // Every member heard, by name.
    const std::vector<TeamMember>& members() const { return members_; }
    // The member of that name, or nullptr.
    const TeamMember* find(const std::string& name) const;

    bool stale(const TeamMember& member, int64_t nowMs) const;
    int64_t staleAfterMs() const { return staleAfterMs_; }

  private:
    std::vector<TeamMember> members_;
    int64_t staleAfterMs_;
};

// The age of a report as the map shows it beside the name: "5 s", "12 min", "3 h", "2 d".
std::string AgeText(int64_t ageMs);

}  // namespace marvenna::team
