/*
 * Feeds lines from a descriptor or a memory block through one pair of pointers, pos_ and end_.
 * When they meet, refill loads the next chunk over the old one; for memory there is no descriptor,
 * so it reports the end. Opening in any form closes the previous source first.
 */
#include "core/LineFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace marvenna {

LineFile::~LineFile() {
    close();
}

bool LineFile::open(const std::string& path) {
    close();
    // Not File::open: a FIFO or a pipe is what the tool is given (see the header).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    adopt(fd);
    return true;
}

void LineFile::adopt(int fd) {
    close();
    fd_ = fd;
    // Lifts any earlier limit, so limitTo has to be called after open or adopt.
    remaining_ = UINT64_MAX;
    chunk_ = new char[ChunkSize];
    pos_ = end_ = chunk_;
}

void LineFile::openMemory(const char* data, size_t size) {
    close();
    memory_ = data;
    pos_ = data;
    end_ = data + size;
}

void LineFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Only the chunk is freed; a memory block stays the caller's.
    delete[] chunk_;
    chunk_ = nullptr;
    memory_ = nullptr;
    pos_ = end_ = nullptr;
    readError_ = 0;
}

bool LineFile::refill() {
    if (fd_ < 0 || remaining_ == 0)
        return false;
    const size_t want = remaining_ < ChunkSize ? static_cast<size_t>(remaining_) : ChunkSize;
    for (;;) {
        const ssize_t n = ::read(fd_, chunk_, want);
        if (n > 0) {
            remaining_ -= static_cast<uint64_t>(n);
            pos_ = chunk_;
            end_ = chunk_ + n;
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes leaves readError_ at 0, which tells the end of the file from a
        // failure. Neither is remembered: the next call reads again.
        if (n < 0)
            readError_ = errno;
        return false;
    }
}

bool ReadLine(LineFile& file, char* buffer, size_t capacity) {
    size_t length;
    return ReadLine(file, buffer, capacity, length);
}

bool ReadLine(LineFile& file, char* buffer, size_t capacity, size_t& length) {
    size_t used = 0;                   // bytes of the line in `buffer`
    bool tooLong = false;              // the line no longer fits: skip to its line feed
    const size_t room = capacity - 1;  // the terminating zero's place
    for (;;) {
        // An unfinished last line is dropped here, with `length` unset and `buffer` not
        // terminated.
        if (file.pos_ == file.end_ && !file.refill())
            return false;
        const size_t available = static_cast<size_t>(file.end_ - file.pos_);
        const char* lf = static_cast<const char*>(std::memchr(file.pos_, '\n', available));
        const size_t take = lf ? static_cast<size_t>(lf - file.pos_) + 1 : available;
        if (!tooLong) {
            // Pieces of a line that spans chunks are joined at `used`. With capacity 8, seven
            // bytes fit, line feed included.
            if (used + take <= room) {
                std::memcpy(buffer + used, file.pos_, take);
                used += take;
            } else {
                tooLong = true;
            }
        }
        file.pos_ += take;
        if (lf) {
            length = tooLong ? 0 : used;
            buffer[length] = '\0';
            return true;
        }
    }
}

}  // namespace marvenna
