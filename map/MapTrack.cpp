#include "map/MapTrack.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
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

void UpdateTrackChunks(std::span<const TrackPoint> points, std::vector<TrackChunk>& chunks,
                       size_t from) {
    chunks.resize(std::min(from, chunks.size()));
    for (size_t first = chunks.size() * TrackChunkPoints; first < points.size();
         first += TrackChunkPoints) {
        const size_t end = std::min(points.size(), first + TrackChunkPoints);
        TrackChunk c;
        c.minColat = c.maxColat = points[first].colat;
        c.minWest = c.maxWest = points[first].west;
        for (size_t i = first; i < end; ++i) {
            const TrackPoint& p = points[i];
            if (!std::isfinite(p.colat) || !std::isfinite(p.west))
                c.finite = false;
            c.minColat = std::min(c.minColat, p.colat);
            c.maxColat = std::max(c.maxColat, p.colat);
            c.minWest = std::min(c.minWest, p.west);
            c.maxWest = std::max(c.maxWest, p.west);
        }
        chunks.push_back(c);
    }
}

void MapTrack::close() {
    std::vector<TrackChunk>().swap(chunks);
    if (points.empty())
        return;
    std::vector<TrackPoint>().swap(points);
    ++generation;
}

void MapTrack::append(const TrackPoint& point) {
    points.push_back(point);
    UpdateTrackChunks(points, chunks, (points.size() - 1) / TrackChunkPoints);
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
    try {
        UpdateTrackChunks(track.points, track.chunks);
    } catch (const std::bad_alloc&) {
        std::vector<TrackPoint>().swap(track.points);
        std::vector<TrackChunk>().swap(track.chunks);
        return TrackReadResult::NoMemory;
    }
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
