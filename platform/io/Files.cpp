#include "platform/io/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvenna::platform {

namespace {

int openFlags(FileMode mode) {
    // O_TRUNC is left out on purpose: the write mode empties the file after the lock.
    switch (mode) {
        case FileMode::Read:
            return O_RDONLY;
        case FileMode::Write:
            return O_WRONLY | O_CREAT;
        case FileMode::Append:
            return O_WRONLY | O_CREAT | O_APPEND;
        case FileMode::ReadWrite:
            return O_RDWR | O_CREAT;
        case FileMode::ReadAppend:
            return O_RDWR | O_CREAT | O_APPEND;
        case FileMode::CreateNew:
            return O_WRONLY | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

bool Accepted(mode_t mode, FileAccept accept) {
    return S_ISREG(mode) || (accept == FileAccept::RegularOrDevice && S_ISCHR(mode));
}

// Why a path that is not accepted is refused: EISDIR for a folder; for the rest (a FIFO, a
// socket, a device) ENODEV, or EINVAL where a device would have been taken.
int NotAcceptedError(mode_t mode, FileAccept accept) {
    if (S_ISDIR(mode))
        return EISDIR;
    return accept == FileAccept::RegularOrDevice ? EINVAL : ENODEV;
}

}  // namespace

std::string ErrorText(int errorNumber) {
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which may or may not be `buffer`.
    return strerror_r(errorNumber, buffer, sizeof buffer);
}

File::~File() {
    close();
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

int File::fail() {
    error_ = errno;
    return -1;
}

bool File::open(const std::string& path, FileMode mode, FileSharing sharing, FileAccept accept) {
    close();
    error_ = 0;
    // A FIFO, a device or a folder is refused before it is opened (opening some devices has
    // effects of its own), and again after the open in case the path changed meanwhile. The
    // open itself never waits: a FIFO without a writer would block it. A new file opens
    // nothing that is there: whatever takes its name is refused by the open (EEXIST).
    struct stat info {};
    if (mode != FileMode::CreateNew && stat(path.c_str(), &info) == 0 &&
        !Accepted(info.st_mode, accept)) {
        error_ = NotAcceptedError(info.st_mode, accept);
        return false;
    }
    const mode_t permissions = mode == FileMode::CreateNew ? 0600 : 0666;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), openFlags(mode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, permissions);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail();
        return false;
    }
    if (fstat(fd, &info) != 0 || !Accepted(info.st_mode, accept)) {
        error_ = NotAcceptedError(info.st_mode, accept);
        ::close(fd);
        return false;
    }
    // Reads and writes of a regular file wait for the disk as usual; a device's writes do not.
    const int flags = S_ISREG(info.st_mode) ? fcntl(fd, F_GETFL) : 0;
    if (S_ISREG(info.st_mode) && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        fail();
        ::close(fd);
        return false;
    }
    const int lock = (sharing == FileSharing::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int locked = 0;
    while (sharing != FileSharing::Unlocked && (locked = flock(fd, lock)) < 0 && errno == EINTR) {
    }
    if (locked < 0) {
        error_ = (errno == EWOULDBLOCK) ? EBUSY : errno;
        ::close(fd);
        return false;
    }
    if (mode == FileMode::Write && ftruncate(fd, 0) != 0) {
        fail();
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

int64_t File::read(void* buffer, size_t size) {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd_, bytes + done, size - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail();
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

bool File::readRest(std::string& bytes, size_t limit) {
    // In pieces, so that a large limit costs nothing for a small file.
    constexpr size_t Piece = 64 * 1024;
    size_t done = 0;
    while (done < limit) {
        const size_t want = std::min(Piece, limit - done);
        const size_t at = bytes.size();
        bytes.resize(at + want);
        const int64_t got = read(bytes.data() + at, want);
        bytes.resize(at + static_cast<size_t>(std::max<int64_t>(got, 0)));
        if (got < 0)
            return false;
        done += static_cast<size_t>(got);
        if (static_cast<size_t>(got) < want)
            break;  // the end of the file
    }
    return true;
}

bool File::write(const void* data, size_t size) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd_, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            fail();
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

int64_t File::length() const {
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

int64_t File::seek(int64_t offset, SeekFrom from) {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    const int whence = from == SeekFrom::Start     ? SEEK_SET
                       : from == SeekFrom::Current ? SEEK_CUR
                                                   : SEEK_END;
    const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0) {
        return fail();
    }
    return static_cast<int64_t>(position);
}

bool File::sync() {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (::fsync(fd_) != 0) {
        fail();
        return false;
    }
    return true;
}

bool File::close() {
    if (fd_ < 0) {
        return true;
    }
    // The lock goes with the descriptor. A close interrupted by a signal has still closed
    // it on Linux, so it is not retried.
    const int result = ::close(std::exchange(fd_, -1));
    if (result != 0 && errno != EINTR) {
        fail();
        return false;
    }
    return true;
}

int File::release() {
    error_ = 0;
    return std::exchange(fd_, -1);
}

int OpenLines(const std::string& path, LineFile& lines, LinesEnd end) {
    lines.close();
    File file;
    if (!file.open(path, FileMode::Read, FileSharing::Shared))
        return file.error();
    const int64_t length = file.length();
    lines.adopt(file.release());  // the lock goes with the descriptor
    if (end == LinesEnd::AtOpenLength && length >= 0)
        lines.limitTo(static_cast<uint64_t>(length));
    return 0;
}

int ReadFileStart(const std::string& path, size_t limit, std::string& bytes) {
    bytes.clear();
    File file;
    if (!file.open(path, FileMode::Read, FileSharing::Shared) || !file.readRest(bytes, limit))
        return file.error();
    return 0;
}

PathFacts FactsOf(const std::string& path, Links links) {
    PathFacts facts;
    struct stat info {};
    const int looked =
        links == Links::Followed ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (looked != 0) {
        facts.error = errno;
        return facts;
    }
    facts.kind = S_ISREG(info.st_mode)   ? PathKind::Regular
                 : S_ISDIR(info.st_mode) ? PathKind::Folder
                 : S_ISLNK(info.st_mode) ? PathKind::Link
                                         : PathKind::Other;
    facts.size = static_cast<uint64_t>(info.st_size);
    facts.modifiedNs = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    facts.mode = info.st_mode & 07777;
    return facts;
}

std::string OpenErrorText(int errorNumber) {
    // ENODEV from open() too means a device: no regular file either way.
    return errorNumber == ENODEV ? std::string("Not a regular file") : ErrorText(errorNumber);
}

std::string File::errorText() const {
    return OpenErrorText(error_);
}

}  // namespace marvenna::platform
