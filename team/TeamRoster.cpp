/*
 * Keeps one entry for each member name in a vector sorted by name. take() finds the place by
 * binary search and may move entries when it inserts, so a pointer from find() must not be kept
 * across a take().
 */
#include "team/TeamRoster.h"

#include <algorithm>

namespace marvenna::team {

// An interval of 10 s gives 30000 ms, raised to 60000; 30 s gives 90000. The int64_t factor keeps
// the product from overflowing.
TeamRoster::TeamRoster(int32_t intervalSeconds)
    : staleAfterMs_(std::max<int64_t>(60000, int64_t{3} * std::max(intervalSeconds, 1) * 1000)) {}

void TeamRoster::take(const std::vector<TeamReport>& reports, int64_t nowMs) {
    for (const TeamReport& r : reports) {
        auto at = std::lower_bound(
            members_.begin(), members_.end(), r.name,
            [](const TeamMember& m, const std::string& name) { return m.report.name < name; });
        if (at != members_.end() && at->report.name == r.name) {
            at->report = r;
            at->heardMs = nowMs;
        } else {
            members_.insert(at, TeamMember{r, nowMs});
        }
    }
}

const TeamMember* TeamRoster::find(const std::string& name) const {
    for (const TeamMember& m : members_) {
        if (m.report.name == name)
            return &m;
    }
    return nullptr;
}

bool TeamRoster::stale(const TeamMember& member, int64_t nowMs) const {
    return nowMs - member.heardMs >= staleAfterMs_;
}

std::string AgeText(int64_t ageMs) {
    // A negative age counts as 0. Units round down: 3599 s shows as "59 min".
    const int64_t s = std::max<int64_t>(0, ageMs) / 1000;
    if (s < 60)
        return std::to_string(s) + " s";
    if (s < 3600)
        return std::to_string(s / 60) + " min";
    if (s < 86400)
        return std::to_string(s / 3600) + " h";
    return std::to_string(s / 86400) + " d";
}

}  // namespace marvenna::team
