#include "platform/io/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace marvenna {

namespace {

int WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The folder of `path`, with its "/" ("./" for a bare name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

int CloseChecked(int fd) {
    if (::close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

// Pieces gathered before they go to the file, so that many small ones cost few calls.
class BufferedWriter {
  public:
    explicit BufferedWriter(int fd) : fd_(fd) { buffer_.reserve(Room); }
    int write(std::string_view bytes) {
        if (error_ != 0)
            return error_;
        if (buffer_.size() + bytes.size() > Room && (error_ = flush()) != 0)
            return error_;
        if (bytes.size() >= Room)
            return error_ = WriteAll(fd_, bytes);
        buffer_.append(bytes);
        return 0;
    }
    int flush() {
        const int error = WriteAll(fd_, buffer_);
        buffer_.clear();
        return error;
    }

  private:
    static constexpr size_t Room = 64 * 1024;
    int fd_;
    int error_ = 0;
    std::string buffer_;
};

int Produce(int fd, const std::function<int(const ReplaceWriter&)>& produce) {
    BufferedWriter writer(fd);
    const int error = produce([&writer](std::string_view bytes) { return writer.write(bytes); });
    return error != 0 ? error : writer.flush();
}

int WriteInPlace(const std::string& path, const std::function<int(const ReplaceWriter&)>& produce) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int error = Produce(fd, produce);
    const int closed = CloseChecked(fd);
    return error != 0 ? error : closed;
}

}  // namespace

int ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    return ReplaceFileAtomically(path,
                                 [bytes](const ReplaceWriter& write) { return write(bytes); });
}

int ReplaceFileAtomically(const std::string& path,
                          const std::function<int(const ReplaceWriter&)>& produce) {
    if (path.empty())
        return ENOENT;
    // Where the bytes go in the end: a link's target, so that the link stays a link.
    std::string target = path;
    struct stat info {};
    bool exists = ::lstat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && S_ISLNK(info.st_mode)) {
        target = ReplacementTarget(path);
        exists = ::stat(target.c_str(), &info) == 0;
    }
    if (exists) {
        if (S_ISDIR(info.st_mode))
            return EISDIR;
        if (!S_ISREG(info.st_mode))
            return WriteInPlace(target, produce);
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return errno;
    }

    std::string temporary;
    const int fd = CreateReplacementBeside(target, temporary);
    if (fd < 0)
        return errno;

    int error = ::fchmod(fd, exists ? (info.st_mode & 07777) : NewFileMode()) != 0 ? errno : 0;
    if (error == 0 && exists && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
        // Not fatal: the replacement then belongs to the one who wrote it.
        [[maybe_unused]] const int ignored =
            ::fchown(fd, ::geteuid() == 0 ? info.st_uid : static_cast<uid_t>(-1), info.st_gid);
    }
    if (error == 0)
        error = Produce(fd, produce);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    const int closed = CloseChecked(fd);
    if (error == 0)
        error = closed;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    return RenameReplacement(temporary, target);
}

std::string ReplacementTarget(const std::string& path) {
    struct stat info {};
    char resolved[PATH_MAX];
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        ::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

int CreateReplacementBeside(const std::string& target, std::string& temporary) {
    // A short name of its own, whatever the length of the file's: a file name that uses all
    // that the file system allows leaves no room for anything added to it.
    temporary = FolderOf(target) + ReplaceTemporaryPrefix + "XXXXXX";
    return ::mkostemp(temporary.data(), O_CLOEXEC);
}

unsigned ReplacementMode(const std::string& target) {
    struct stat info {};
    return ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : NewFileMode();
}

unsigned NewFileMode() {
    // The umask can only be read by setting it; only the user-interface thread creates files.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

int RenameReplacement(const std::string& temporary, const std::string& target) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    // The new name reaches the device with the folder; the file itself is already whole.
    const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

}  // namespace marvenna
