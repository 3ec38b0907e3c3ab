#pragma once
// One team member's position as it travels between devices over the team's broker: a small
// JSON object, one a message, published on TOPIC/NAME.
//
//   {"name":"Alpha 2","time":"2027-01-01T10:14:00Z","lat":48.318401,"lon":10.452700,
//    "altitude":516,"course":258,"speed":177}
//
// lat, lon [deg] (north and east positive, 6 decimals: about 0.1 m); altitude [m] above the
// geoid; course [deg] over ground 0..359; speed [km/h]; time in UTC. Free functions, no I/O,
// no Qt. A received message is outside input: the reader takes only what it understands and
// refuses the rest with a reason.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvenna::team {

// Messages longer than this are not read at all.
inline constexpr size_t TeamReportLimit = 1024;
// Names longer than this [bytes of UTF-8] are refused.
inline constexpr size_t TeamNameLimit = 32;

struct TeamReport {
    std::string name;  // UTF-8, printable, 1..TeamNameLimit bytes
    std::string time;  // "YYYY-MM-DDThh:mm:ssZ", may be empty when the sender had none
    double lat = 0.0;  // [deg]
    double lon = 0.0;  // [deg]
    int32_t altitude = 0;
    int32_t course = 0;
    int32_t speed = 0;

    bool operator==(const TeamReport&) const = default;
};

// The JSON text of a report (keys in the order above; the name escaped as JSON requires).
std::string EncodeTeamReport(const TeamReport& report);

// A report from a received message, or nothing with `why` saying what was wrong: too long,
// not one flat JSON object, a key twice, no name, lat or lon, a value of the wrong kind, a
// latitude, longitude, course or speed out of range, a name that is empty, too long, holds
// control characters or is no UTF-8. Keys it does not know are skipped.
std::optional<TeamReport> DecodeTeamReport(std::string_view message, std::string& why);

// Whether `name` may name a device on the team's topic: what DecodeTeamReport takes, and no
// MQTT wildcard or level separator ("+", "#", "/").
bool IsTeamName(std::string_view name);

}  // namespace marvenna::team
