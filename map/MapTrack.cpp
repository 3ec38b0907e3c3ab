#include "map/MapTrack.h"

#include <cerrno>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvenna::map {

namespace {

// Reads up to `size` bytes; the count delivered.
size_t ReadUpTo(int fd, char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

void MapTrack::close() {
    if (points.empty())
        return;
    std::vector<TrackPoint>().swap(points);
    ++generation;
}

TrackReadResult ReadTrackBytes(std::string_view bytes, MapTrack& track) {
    track.close();
    ++track.generation;
    if (TrackPointCount(bytes.size()) < TrackMinimumPoints)
        return TrackReadResult::TooFewPoints;
    try {
        DecodeTrackRecords(bytes, track.points);
    } catch (const std::bad_alloc&) {
        std::vector<TrackPoint>().swap(track.points);
        return TrackReadResult::NoMemory;
    }
    track.view = FitViewOf<TrackPoint>(track.points);
    return TrackReadResult::Loaded;
}

TrackReadResult ReadTrackFile(const std::string& path, MapTrack& track) {
    track.close();
    // Read only: showing and following a track never write it, and a track on a card or a
    // folder that may only be read loads like any other. Non-blocking, so that a FIFO or a
    // device cannot hang the program; anything but a regular file is refused as not openable.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return TrackReadResult::CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return TrackReadResult::CannotOpen;
    }
    const uint64_t count = TrackPointCount(static_cast<uint64_t>(info.st_size));
    if (count < TrackMinimumPoints) {
        ::close(fd);
        ++track.generation;
        return TrackReadResult::TooFewPoints;
    }
    const uint64_t size = count * TrackRecordBytes;
    std::unique_ptr<char[]> bytes(size <= SIZE_MAX ? new (std::nothrow) char[size] : nullptr);
    if (!bytes) {
        ::close(fd);
        ++track.generation;
        return TrackReadResult::NoMemory;
    }
    const size_t delivered = ReadUpTo(fd, bytes.get(), size);
    ::close(fd);
    return ReadTrackBytes(std::string_view(bytes.get(), delivered), track);
}

}  // namespace marvenna::map
