#pragma once
// The three recordings of the Trace screen and the one file they share: a trace (chosen
// received sentences as text), a track (16-byte records of the fixes) or a log (every byte
// the receiver sent). At most one runs at a time. No Qt; user-interface thread only.
//
// Nothing the program accepted is kept back: every record, sentence and chunk goes to the
// descriptor with write(2) the moment it is handed in (no buffer of our own, so a crash or a
// killed process loses nothing written); stop() also flushes the file to its device
// (fdatasync). A write that fails stops the recording at once: the file is closed, and for a
// track or a trace cut back to its last whole record or line, so that a later append starts
// on a boundary.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/SentenceParser.h"
#include "core/TrackFile.h"
#include "recording/TraceFilter.h"

namespace marvenna::recording {

enum class RecordingKind : uint8_t { Trace, Track, Log };
inline constexpr size_t RecordingKindCount = 3;

// What the Trace screen shows and asks for each kind.
struct RecordingKindTexts {
    const char16_t* caption;  // the button's caption
    const char16_t* filter;   // the file dialogs' filter
    const char16_t* noun;     // in messages: "trace", "track", "log"
};
const RecordingKindTexts& TextsOf(RecordingKind kind);

// A trace may be read and written by other programs while it is recorded; a track and a log
// are kept to themselves (an exclusive advisory lock).
bool IsSharedWhileRecording(RecordingKind kind);

enum class StartMode {
    NewFile,  // the file starts empty (created when missing)
    Append,   // the former contents stay, writing continues at the end (created when missing)
};

enum class WriteResult {
    Skipped,  // nothing to record (no recording of this kind, or the rules leave it out)
    Written,  // handed to the file whole
    Failed,   // the write failed: the recording has stopped (see failure())
};

struct RecordingFailure {
    RecordingKind kind = RecordingKind::Trace;
    int error = 0;  // errno
};

// The longest trailing part of a trace that append treats as a sentence an interrupted
// write cut short (the receiver's sentences fit 255 bytes with their line feed).
inline constexpr size_t TraceSentenceRoom = 256;

class Recorder {
  public:
    Recorder() = default;
    ~Recorder();  // stops a running recording
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The running recording, if any.
    std::optional<RecordingKind> active() const { return kind_; }
    bool isRecording(RecordingKind kind) const { return kind_ == kind; }

    // Opens `path` for reading and writing (created with 0666 less the umask when missing)
    // and starts recording `kind` into it. A new file is emptied; an append keeps the
    // contents and writes at the end, after cutting a track back to its last whole record
    // and a trace's unfinished last sentence (a trailing part after the last line feed that
    // begins with "$" and is shorter than TraceSentenceRoom). Only regular files and
    // character devices are taken (a pipe could block the program); unlike the readers'
    // platform::File, a device is allowed: a recording only writes, never waits (a device
    // is written without blocking), and a device that fills up (/dev/full) is reported like
    // a full disk. A device is neither emptied nor cut back. Returns 0, or the errno
    // why it could not start: EALREADY while a recording runs, EBUSY when another holder's
    // lock keeps the file, EISDIR, EINVAL for a pipe or socket, or what open(2) reported.
    int start(RecordingKind kind, const std::string& path, StartMode mode);

    // Stops the running recording: flushes the file to its device and closes it. Returns 0,
    // or the errno of a failed flush or close (written data may then be lost). Does nothing
    // and returns 0 when no recording runs.
    int stop();

    // Track hook: one record of `fix` when a track is recorded, `code` is GGA and satellites
    // are in use.
    WriteResult recordTrack(SentenceCode code, int32_t satsInUse, const TrackPoint& fix);
    // Trace hook: `sentence` (zero-terminated, "$" through its line end) when a trace is
    // recorded and TraceKeeps() says so.
    WriteResult recordTrace(SentenceCode code, const char* sentence, int32_t satsInUse,
                            const TraceFilter& filter);
    // Log hook: all `length` bytes of `bytes`, zero bytes included, when a log is recorded.
    WriteResult recordLog(const char* bytes, size_t length);

    // Why the last Failed write stopped its recording.
    const RecordingFailure& failure() const { return failure_; }

  private:
    WriteResult append(const char* bytes, size_t length);
    int closeFile(bool flush);

    int fd_ = -1;
    std::optional<RecordingKind> kind_;
    bool regular_ = false;    // a regular file (a device cannot be cut back or emptied)
    uint64_t committed_ = 0;  // [bytes] the file's end after the last whole write
    RecordingFailure failure_;
};

}  // namespace marvenna::recording
