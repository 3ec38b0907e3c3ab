#include "map/MapTrack.h"

#include <memory>
#include <new>

#include "platform/io/Files.h"

namespace marvenna::map {

namespace {

// Reads up to `size` bytes; the count delivered.
size_t ReadUpTo(platform::File& file, char* buffer, size_t size) {
    const int64_t got = file.read(buffer, size);
    return got > 0 ? static_cast<size_t>(got) : 0;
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
    // No lock: a track that a recording of ours is writing shows as far as it goes.
    platform::File file;
    if (!file.open(path, platform::FileMode::Read, platform::FileSharing::Unlocked))
        return TrackReadResult::CannotOpen;
    const int64_t length = file.length();
    if (length < 0)
        return TrackReadResult::CannotOpen;
    const uint64_t count = TrackPointCount(static_cast<uint64_t>(length));
    if (count < TrackMinimumPoints) {
        ++track.generation;
        return TrackReadResult::TooFewPoints;
    }
    const uint64_t size = count * TrackRecordBytes;
    std::unique_ptr<char[]> bytes(size <= SIZE_MAX ? new (std::nothrow) char[size] : nullptr);
    if (!bytes) {
        ++track.generation;
        return TrackReadResult::NoMemory;
    }
    const size_t delivered = ReadUpTo(file, bytes.get(), size);
    file.close();
    return ReadTrackBytes(std::string_view(bytes.get(), delivered), track);
}

}  // namespace marvenna::map
