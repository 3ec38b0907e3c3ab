/*
 * Loads a broker login from a small private file, in the order open, check, read, split. Owner,
 * permissions and size are tested on the open descriptor, so the tests and the reads concern the
 * same file even if the path is replaced meanwhile. Each refusal fills why and returns nothing.
 */
#include "team/TeamCredentials.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/Files.h"

namespace marvenna::team {
namespace {

constexpr size_t CredentialsLimit = 4096;

// Closes the descriptor it holds.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Moves at past the line it returns: for "ann\r\npw" the first call gives "ann" and sets at to 5,
// the second gives "pw" and sets it to 7. At the end of the text it gives an empty line, so a
// missing password comes back empty.
std::string Line(const std::string& text, size_t& at) {
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace

std::optional<TeamCredentials> ReadTeamCredentials(const std::string& path, std::string& why) {
    platform::File file;
    if (!file.open(path, platform::FileMode::Read)) {
        why = file.errorText();
        return std::nullopt;
    }
    const Descriptor d{file.release()};
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) {
        why = platform::ErrorText(errno);
        return std::nullopt;
    }
    if (st.st_uid != ::geteuid()) {
        why = "not owned by you";
        return std::nullopt;
    }
    // Any group or other bit refuses the file: 0640 & 077 leaves 040, while 0600 & 077 leaves 0.
    if ((st.st_mode & 077) != 0) {
        why = "readable by others: chmod 600 " + path;
        return std::nullopt;
    }
    if (st.st_size > static_cast<off_t>(CredentialsLimit)) {
        why = "larger than 4 KiB";
        return std::nullopt;
    }
    // One byte over the limit, so a file that grew after fstat gives got = 4097 and is refused,
    // not cut short.
    std::string text(CredentialsLimit + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(d.fd, text.data() + got, text.size() - got);
        if (n < 0) {
            why = platform::ErrorText(errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got > CredentialsLimit) {
        why = "larger than 4 KiB";
        return std::nullopt;
    }
    text.resize(got);
    size_t at = 0;
    TeamCredentials c;
    c.username = Line(text, at);
    c.password = Line(text, at);
    if (c.username.empty()) {
        why = "no user name on the first line";
        return std::nullopt;
    }
    return c;
}

}  // namespace marvenna::team
