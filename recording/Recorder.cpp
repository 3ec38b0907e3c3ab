#include "recording/Recorder.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/Files.h"

namespace marvenna::recording {

namespace {

constexpr RecordingKindTexts KindTexts[RecordingKindCount] = {
    {u"Trace", u"Trace|*.trc||", u"trace"},
    {u"Track", u"Track|*.trk||", u"track"},
    {u"Log", u"Log|*.log||", u"log"},
};

int Fail(int fd, int error) {
    ::close(fd);
    return error;
}

// Where an append of a trace begins: after the last line feed, when what follows it is a
// sentence an interrupted write cut short; otherwise at the end.
int TraceAppendLength(int fd, uint64_t size, uint64_t& length) {
    length = size;
    const uint64_t tail = size < TraceSentenceRoom ? size : TraceSentenceRoom;
    char bytes[TraceSentenceRoom];
    const off_t from = static_cast<off_t>(size - tail);
    size_t got = 0;
    while (got < tail) {
        const ssize_t n = pread(fd, bytes + got, tail - got, from + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;  // the file shrank under us
        got += static_cast<size_t>(n);
    }
    size_t lineStart = 0;  // index in `bytes` after the last line feed
    bool found = false;
    for (size_t i = tail; i > 0; --i) {
        if (bytes[i - 1] == '\n') {
            lineStart = i;
            found = true;
            break;
        }
    }
    // Without a line feed in the last TraceSentenceRoom bytes, the tail is either the whole
    // (short) file or longer than any sentence.
    if (!found && tail != size)
        return 0;
    if (lineStart == tail || bytes[lineStart] != '$')
        return 0;
    length = size - (tail - lineStart);
    return 0;
}

}  // namespace

const RecordingKindTexts& TextsOf(RecordingKind kind) {
    return KindTexts[static_cast<size_t>(kind)];
}

bool IsSharedWhileRecording(RecordingKind kind) {
    return kind == RecordingKind::Trace;
}

Recorder::~Recorder() {
    stop();
}

int Recorder::start(RecordingKind kind, const std::string& path, StartMode mode) {
    if (kind_)
        return EALREADY;
    // Not blocking at the open (a device waiting for a carrier) nor, for devices, at writes.
    platform::File file;
    if (!file.open(path, platform::FileMode::ReadAppend,
                   IsSharedWhileRecording(kind) ? platform::FileSharing::Shared
                                                : platform::FileSharing::Exclusive,
                   platform::FileAccept::RegularOrDevice))
        return file.error();
    const int fd = file.release();  // with the lock

    struct stat info {};
    if (fstat(fd, &info) != 0)
        return Fail(fd, errno);
    const bool regular = S_ISREG(info.st_mode);

    uint64_t length = 0;
    if (regular) {
        // The length is taken again under the lock: a writer may have finished meanwhile.
        if (fstat(fd, &info) != 0)
            return Fail(fd, errno);
        const auto size = static_cast<uint64_t>(info.st_size);
        length = size;
        if (mode == StartMode::NewFile) {
            length = 0;
        } else if (kind == RecordingKind::Track) {
            length = AlignedTrackLength(size);
        } else if (kind == RecordingKind::Trace) {
            if (const int error = TraceAppendLength(fd, size, length))
                return Fail(fd, error);
        }
        if (length != size && ftruncate(fd, static_cast<off_t>(length)) != 0)
            return Fail(fd, errno);
    }

    fd_ = fd;
    kind_ = kind;
    regular_ = regular;
    committed_ = length;
    return 0;
}

int Recorder::closeFile(bool flush) {
    int error = 0;
    if (flush && fdatasync(fd_) != 0) {
        // A device that cannot be flushed (a terminal, /dev/null) has nothing pending.
        if (regular_ || (errno != EINVAL && errno != EROFS))
            error = errno;
    }
    // A close interrupted by a signal has still closed the descriptor on Linux.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR && error == 0)
        error = errno;
    kind_.reset();
    return error;
}

int Recorder::stop() {
    if (!kind_)
        return 0;
    return closeFile(/*flush=*/true);
}

WriteResult Recorder::append(const char* bytes, size_t length) {
    size_t done = 0;
    int error = 0;
    while (done < length) {
        const ssize_t n = ::write(fd_, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0) {
            error = EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error == 0) {
        const off_t end = lseek(fd_, 0, SEEK_CUR);
        committed_ = end >= 0 ? static_cast<uint64_t>(end) : committed_ + length;
        return WriteResult::Written;
    }
    // A record or sentence written in part is cut off again, so that the file ends on a
    // boundary; only what this write added (the file may have others' lines too, for a
    // trace). A log keeps every byte that reached it.
    if (regular_ && done > 0 && kind_ != RecordingKind::Log) {
        struct stat info {};
        if (fstat(fd_, &info) == 0 && static_cast<uint64_t>(info.st_size) > committed_ &&
            static_cast<uint64_t>(info.st_size) - committed_ <= done) {
            if (ftruncate(fd_, static_cast<off_t>(committed_)) != 0) {
                // Nothing more can be done for this file; the failure is reported anyway.
            }
        }
    }
    failure_ = {*kind_, error};
    closeFile(/*flush=*/true);
    return WriteResult::Failed;
}

WriteResult Recorder::recordTrack(SentenceCode code, int32_t satsInUse, const TrackPoint& fix) {
    if (kind_ != RecordingKind::Track || !TrackKeeps(code, satsInUse))
        return WriteResult::Skipped;
    const auto record = EncodeTrackRecord(fix);
    return append(record.data(), record.size());
}

WriteResult Recorder::recordTrace(SentenceCode code, const char* sentence, int32_t satsInUse,
                                  const TraceFilter& filter) {
    if (kind_ != RecordingKind::Trace || sentence == nullptr ||
        !TraceKeeps(filter, code, satsInUse))
        return WriteResult::Skipped;
    const size_t length = std::strlen(sentence);
    if (length == 0)
        return WriteResult::Skipped;
    return append(sentence, length);
}

WriteResult Recorder::recordLog(const char* bytes, size_t length) {
    if (kind_ != RecordingKind::Log || length == 0)
        return WriteResult::Skipped;
    return append(bytes, length);
}

}  // namespace marvenna::recording
