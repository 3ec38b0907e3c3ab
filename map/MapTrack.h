#pragma once
// The one loaded track of the program: its points in file order, the view that shows them
// all, and a generation number that changes whenever the track is replaced or closed, so
// that a reader (the track panel) sees that the points it followed are gone. Owned by the
// map screen; others read it through TrackSource. No Qt.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/TrackFile.h"
#include "map/MapView.h"

namespace marvenna::map {

// Read-only access to the loaded track.
class TrackSource {
  public:
    // Number of points; 0 when no track is loaded.
    virtual int trackCount() const = 0;
    // The points, C then W, in file order (empty when none).
    virtual std::span<const TrackPoint> trackPoints() const = 0;
    // Changes with every load and close.
    virtual uint64_t trackGeneration() const = 0;

  protected:
    ~TrackSource() = default;
};

// The owner of the loaded track as its users see it (the track panel loads the track through
// it and follows its points): the map screen. Start-up hands it to the users as this
// interface, so that they need no header of the screen.
class TrackOwner : public TrackSource {
  public:
    // Closes the track, then loads the file at `path`; false (with the message shown to the
    // user) when it cannot be loaded. `fileName` is the caption of the "cannot open" box.
    virtual bool loadTrack(const std::u16string& path, const std::u16string& fileName) = 0;
    virtual void closeTrack() = 0;
    // `changed` is called after every change of the generation (a close, or a load whether it
    // succeeded or not), on the user-interface thread; one watcher, replaced by the next call.
    virtual void watchTrack(std::function<void()> changed) = 0;

  protected:
    ~TrackOwner() = default;
};

// The box of a run of consecutive points, so that a drawing can pass over a run that lies
// wholly outside its area without projecting each point. Chunk i holds the points
// i * TrackChunkPoints up to the next chunk's first (the last chunk up to the end).
inline constexpr size_t TrackChunkPoints = 1024;
struct TrackChunk {
    double minColat = 0.0;  // [deg]
    double maxColat = 0.0;
    double minWest = 0.0;  // [deg]
    double maxWest = 0.0;
    bool finite = true;  // every coordinate is a finite number (else the box means nothing)
};

// The chunks of `points`, from the first point of chunk `from` on: `chunks` is cut to `from`
// chunks and the rest made anew.
void UpdateTrackChunks(std::span<const TrackPoint> points, std::vector<TrackChunk>& chunks,
                       size_t from = 0);

struct MapTrack {
    std::vector<TrackPoint> points;
    std::vector<TrackChunk> chunks;  // the boxes of the points (UpdateTrackChunks)
    MapView view;                    // fitView of the points as loaded
    uint64_t generation = 0;

    int count() const { return static_cast<int>(points.size()); }
    bool loaded() const { return !points.empty(); }
    // Frees the points; a new generation when a track was loaded.
    void close();
    // One more point at the end of a loaded track: the same track, grown (the generation
    // stays, the view too); its chunk's box takes it.
    void append(const TrackPoint& point);
};

enum class TrackReadResult {
    Loaded,
    CannotOpen,    // the file cannot be opened for reading (or is no regular file)
    TooFewPoints,  // fewer than two whole records
    NoMemory,      // the points do not fit in memory
};

// The points of a track file's bytes (whole 16-byte records; a trailing part ignored) into
// `track`, with its view; a track needs two points. On failure `track` holds none. A new
// generation either way.
TrackReadResult ReadTrackBytes(std::string_view bytes, MapTrack& track);

// Opens `path` for reading only, without any lock (a recording may be appending to it: it is
// read in the state it has now), takes the whole records of its length and reads them in one
// go. Only the records the read delivered count. A file that may only be read loads.
TrackReadResult ReadTrackFile(const std::string& path, MapTrack& track);

}  // namespace marvenna::map
