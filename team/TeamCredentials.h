#pragma once
// The user name and password for the team's broker, read from a file of the user's own
// (settings value "TeamCredentials" names it): the first line the user name, the second the
// password. Never written into the settings, shown or logged. No Qt.
//
// A file that others could read is refused: it must be a regular file owned by the user the
// program runs as, with no permission for group or others (chmod 600 or 400).

#include <optional>
#include <string>

namespace marvenna::team {

struct TeamCredentials {
    std::string username;
    std::string password;
};

// The credentials, or nothing with `why` naming the reason ("readable by others: chmod 600
// FILE", "not owned by you", "no user name on the first line", the system's reason for a
// file that cannot be opened). Lines end with LF or CR LF; a file over 4 KiB is refused.
std::optional<TeamCredentials> ReadTeamCredentials(const std::string& path, std::string& why);

}  // namespace marvenna::team
