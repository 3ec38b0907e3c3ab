#include "route/RouteFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "core/NavState.h"
#include "core/PositionsFile.h"
#include "core/SentenceParser.h"
#include "core/Windows1252.h"

namespace marvenna {
namespace {

// "$GPWPT," title "," path "*12\r\n" and the terminating zero of the reader's buffer.
constexpr size_t WaypointLineExtra = 7 + 1 + 5 + 1;
// "$GPRT," to-next "," radius "," loop "*12\r\n" and the terminating zero.
constexpr size_t HeaderLineExtra = 6 + 2 + 2 + 5 + 1;

// Closes a descriptor on every way out that did not hand it on.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    int release() {
        const int taken = fd;
        fd = -1;
        return taken;
    }
};

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Creates a file of its own beside `target` for the new contents, with mode 0666 less the
// umask as for any new file; `name` gets its path.
int CreateBeside(const std::string& folder, const std::string& base, std::string& name) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "." + base + ".new-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool OpenForSharedReading(const std::string& path, LineFile& file) {
    Descriptor d;
    d.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (d.fd < 0)
        return false;
    struct stat info {};
    if (::fstat(d.fd, &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (::flock(d.fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            errno = EBUSY;
        return false;
    }
    const int flags = ::fcntl(d.fd, F_GETFL);
    if (flags < 0 || ::fcntl(d.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return false;
    file.adopt(d.release());
    return true;
}

std::optional<Waypoint> MakeWaypoint(const std::u16string& path, const std::u16string& title) {
    LineFile file;
    if (!OpenForSharedReading(ToUtf8(path), file))
        return std::nullopt;
    Waypoint w;
    w.path = path;
    w.title = title;
    // Without a line to parse, the fields as they were.
    PositionsRecord record;
    record.colat = navState.posColat;
    record.west = navState.posWest;
    record.altitude = navState.posAltitude;
    record.obsFlag = navState.posObsFlag;
    record.obsCourse = navState.posObsCourse;
    ReadPositionsFile(file, record);
    file.close();
    w.latitude = record.colat;
    w.longitude = record.west;
    w.altitude = record.altitude;
    w.approachCourse = record.obsCourse;
    w.hasApproachCourse = record.obsFlag;
    return w;
}

bool ReadRouteLines(LineFile& file, const std::u16string& name, Route& route,
                    const MissingWaypoint& onMissing) {
    route.clear();
    const auto line = std::make_unique<char[]>(RouteLineRoom);
    if (!ReadLine(file, line.get(), RouteLineRoom))
        return false;
    if (ParseSentence(line.get()) != SentenceCode::Route)
        return false;
    route.name = name;
    route.toNext = navState.routeToNext;
    route.toNextRadius = navState.routeRadius;
    route.loop = navState.routeLoop;
    while (ReadLine(file, line.get(), RouteLineRoom)) {
        if (ParseSentence(line.get()) != SentenceCode::Waypoint)
            continue;
        // The positions file goes through the parser too: take the texts first.
        const std::u16string path = navState.wptPath;
        const std::u16string title = navState.wptTitle;
        std::optional<Waypoint> w = MakeWaypoint(path, title);
        if (w) {
            route.append(std::move(*w));
        } else if (onMissing) {
            onMissing(path);
        }
    }
    return true;
}

RouteTextFault CheckRouteText(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c == u',' || c == u'*')
            return RouteTextFault::Separator;
        if (c == u'\n' || c == u'\r' || c == u'\0')
            return RouteTextFault::LineEnd;
    }
    if (FromWindows1252(ToWindows1252(text)) != text)
        return RouteTextFault::NotInCodePage;
    return RouteTextFault::None;
}

RouteTextFault CheckWaypointTexts(std::u16string_view title, std::u16string_view path) {
    if (const RouteTextFault f = CheckRouteText(title); f != RouteTextFault::None)
        return f;
    if (const RouteTextFault f = CheckRouteText(path); f != RouteTextFault::None)
        return f;
    // One byte per character once they pass the code-page check.
    if (title.size() + path.size() + WaypointLineExtra > RouteLineRoom)
        return RouteTextFault::TooLong;
    return RouteTextFault::None;
}

std::string RouteHeaderLine(const RouteHeader& header) {
    std::string line = header.toNext ? "$GPRT,1," : "$GPRT,0,";
    line += ToWindows1252(header.radiusText);
    line += header.loop ? ",1*12\r\n" : ",0*12\r\n";
    return line;
}

std::string WaypointLine(std::u16string_view title, std::u16string_view path) {
    std::string line = "$GPWPT,";
    line += ToWindows1252(title);
    line += ',';
    line += ToWindows1252(path);
    line += "*12\r\n";
    return line;
}

RouteFileText RouteFileBytes(const RouteHeader& header, const Route& route) {
    RouteFileText out;
    out.fault = CheckRouteText(header.radiusText);
    if (out.fault == RouteTextFault::None &&
        header.radiusText.size() + HeaderLineExtra > RouteLineRoom) {
        out.fault = RouteTextFault::TooLong;
    }
    if (out.fault != RouteTextFault::None)
        return out;
    for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w)) {
        out.fault = CheckWaypointTexts(w->title, w->path);
        if (out.fault != RouteTextFault::None) {
            out.faulty = w;
            return out;
        }
    }
    out.bytes = RouteHeaderLine(header);
    for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w))
        out.bytes += WaypointLine(w->title, w->path);
    return out;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int& error) {
    auto fail = [&error](int e) {
        error = e;
        return false;
    };
    if (path.empty())
        return fail(ENOENT);

    // Where the bytes go in the end: a link's target, so that the link stays a link.
    std::string target = path;
    struct stat info {};
    bool exists = ::lstat(path.c_str(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr)
            return fail(errno);
        target = resolved;
        std::free(resolved);
        exists = ::stat(target.c_str(), &info) == 0;
    } else if (!exists && errno != ENOENT) {
        return fail(errno);
    }
    if (exists && S_ISDIR(info.st_mode))
        return fail(EISDIR);
    if (exists && !S_ISREG(info.st_mode))
        return fail(EINVAL);

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    std::string temporary;
    Descriptor d;
    d.fd = CreateBeside(folder, base, temporary);
    if (d.fd < 0)
        return fail(errno);
    auto discard = [&](int e) {
        ::close(d.release());
        ::unlink(temporary.c_str());
        return fail(e);
    };
    if (exists) {
        // The former file's owner where we may give it (best effort), and its permissions.
        if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(d.fd, info.st_uid, info.st_gid);
        }
        if (::fchmod(d.fd, info.st_mode & 07777) != 0)
            return discard(errno);
    }
    if (!WriteAll(d.fd, bytes))
        return discard(errno);
    if (::fsync(d.fd) != 0)
        return discard(errno);
    if (::close(d.release()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        return fail(e);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        return fail(e);
    }
    // The new name on disk too; the file itself is already whole, so this is best effort.
    Descriptor dir;
    dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd >= 0)
        ::fsync(dir.fd);
    error = 0;
    return true;
}

}  // namespace marvenna
