#include "recording/PositionsWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvenna::recording {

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

int CloseChecked(int fd) {
    if (::close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

mode_t NewFileMode() {
    // The umask can only be read by setting it; the user-interface thread is the only one
    // that creates files.
    const mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// A device (or anything else that is not a regular file) cannot be replaced: written in place.
int WriteInPlace(const std::string& path, std::string_view bytes) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, bytes);
    const int closed = CloseChecked(fd);
    return error != 0 ? error : closed;
}

}  // namespace

int ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty())
        return ENOENT;
    std::string target = path;
    struct stat info {};
    bool exists = false;
    if (lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            char resolved[PATH_MAX];
            if (realpath(path.c_str(), resolved) != nullptr)
                target = resolved;
        }
        if (stat(target.c_str(), &info) == 0) {
            exists = true;
            if (S_ISDIR(info.st_mode))
                return EISDIR;
            if (!S_ISREG(info.st_mode))
                return WriteInPlace(target, bytes);
            // A file the user may not write stays as it is, although its folder would let
            // the new one take its name.
            if (access(target.c_str(), W_OK) != 0)
                return errno;
        }
    }

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + (folder.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;

    const mode_t mode = exists ? (info.st_mode & 07777) : NewFileMode();
    int error = fchmod(fd, mode) != 0 ? errno : 0;
    if (error == 0)
        error = WriteAll(fd, bytes);
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    const int closed = CloseChecked(fd);
    if (error == 0)
        error = closed;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    // The new name itself reaches the device with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return 0;
}

}  // namespace marvenna::recording
