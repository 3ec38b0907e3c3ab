#pragma once
// Files as the program's screens use them: open by path in one of the modes below, read,
// write, seek, length, sync, close; a small file read whole (ReadFileStart); what a path names
// (FactsOf). POSIX underneath, no Qt.
//
// A failed open is reported to the caller: open() returns false and error() / errorText()
// say why (the errno value and its text, for a message box).
//
// Only regular files open. File::open is the one way the program opens a file that the user
// chose or the settings name (positions, images, calibration, tracks, traces, routes, logs):
// a folder (EISDIR), a FIFO, a socket or a device such as /dev/zero (ENODEV, "Not a regular
// file") is refused as a file that cannot be opened, without waiting (the open does not block
// on a FIFO) and without reading from it. Symbolic links are followed. A file read line by line
// is opened through OpenLines below; one read whole through ReadFileStart. A recording may also go
// to a character device (a serial line, /dev/null): FileAccept::RegularOrDevice.
//
// Sharing: every open takes an advisory lock (flock) on the file, shared or exclusive,
// without waiting. An exclusive holder (a track or log recording) keeps every other open of
// the file through this class, in this or another of our processes, from succeeding; shared
// holders (readers, a trace recording) only keep out an exclusive one. Programs that do not
// lock are not kept out. A refused open reports EBUSY; for the write mode the file is
// emptied only once the lock is held, so a refused open leaves it as it was. A reader that
// must see a file while a recording of ours holds it (the map showing a track) takes no lock.
//
// One thread at a time per File object.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/LineFile.h"

namespace marvenna::platform {

enum class FileMode {
    Read,        // reading only; the file must exist
    Write,       // writing only; created when missing, emptied when present
    Append,      // writing only; created when missing, contents kept, every write at the end
    ReadWrite,   // reading and writing; created when missing, contents kept, position 0
    ReadAppend,  // reading and writing; created when missing, contents kept, every write at the end
    CreateNew,   // writing only; always a new file: refused (EEXIST) when the name is taken by
                 // anything, a link included. The new file is its owner's alone (0600): a
                 // temporary file, renamed over its target when whole
};

enum class FileSharing {
    Shared,     // others may open the file too (except exclusively)
    Exclusive,  // no other open of the file while this one lasts
    Unlocked,   // no lock taken: opens while others hold it, keeps nobody out
};

// What may be opened.
enum class FileAccept {
    Regular,          // regular files only (the rule above)
    RegularOrDevice,  // a character device too, which stays non-blocking for its writes; a
                      // FIFO or a socket is refused with EINVAL
};

enum class SeekFrom { Start, Current, End };

class File {
  public:
    File() = default;
    ~File();  // closes
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the regular file `path` (see above); a file open already is closed first. New
    // files get mode 0666 less the umask (CreateNew: 0600). Returns false (and sets error()) when
    // it cannot be opened, is no regular file, or cannot be locked.
    bool open(const std::string& path, FileMode mode, FileSharing sharing = FileSharing::Shared,
              FileAccept accept = FileAccept::Regular);
    bool isOpen() const { return fd_ >= 0; }

    // Reads up to `size` bytes; fewer only at the end of the file. Returns the count, 0 at
    // the end, -1 on an error.
    int64_t read(void* buffer, size_t size);
    // Appends what follows the position to `bytes`, until the end of the file or until `limit`
    // bytes are read: the length the system gives is not relied on (the attribute files of the
    // kernel give 4096 or 0). False on an error (some may have been appended).
    bool readRest(std::string& bytes, size_t limit);
    // Writes all `size` bytes; false on an error (some may have been written).
    bool write(const void* data, size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Length of the open file [bytes], -1 on an error.
    int64_t length() const;
    // Moves the position; returns the new position, or -1 on an error.
    int64_t seek(int64_t offset, SeekFrom from = SeekFrom::Start);
    // Makes what was written reach the device (fsync); false on an error.
    bool sync();
    // Gives the open descriptor, and with it the lock, to the caller (who closes it); the File
    // is closed afterwards. -1 when none was open.
    int release();
    // Closes (releasing the lock); false when the system reports a failed close, which can
    // mean lost data. Closing a closed file does nothing and returns true.
    bool close();

    // The errno of the last failed operation (0 when none failed) and its text.
    int error() const { return error_; }
    std::string errorText() const;

  private:
    int fail();
    int fd_ = -1;
    int error_ = 0;
};

// Where the line reader of OpenLines stops.
enum class LinesEnd {
    AtFileEnd,     // wherever the file ends as it is read
    AtOpenLength,  // where it ended at the open: a file that grows meanwhile (a trace being
                   // recorded into) does not feed its reader without end
};

// Opens the regular file `path` for reading with a shared lock (File::open: others may read it
// meanwhile, no writer of ours may hold it) and hands it, with the lock, to `lines`. Returns 0,
// or the errno of the failed open (File::error(); `lines` is then closed).
int OpenLines(const std::string& path, LineFile& lines, LinesEnd end = LinesEnd::AtFileEnd);

// Reads the regular file `path` from its start into `bytes` (File::open, shared lock; `bytes`
// replaced), until its end or until `limit` bytes are read, whichever comes first (readRest).
// Returns 0, or the errno of the failed open (File::error()) or read.
int ReadFileStart(const std::string& path, size_t limit, std::string& bytes);

// What a path names, as the system tells it (stat), without opening it.
enum class PathKind {
    Absent,   // nothing, or nothing this process may see (PathFacts::error says which)
    Regular,  // a regular file
    Folder,   // a folder (a directory)
    Link,     // a symbolic link (only when links are not followed)
    Other,    // a FIFO, a socket, a device
};
enum class Links { Followed, NotFollowed };
struct PathFacts {
    PathKind kind = PathKind::Absent;
    int error = 0;           // errno of the failed look when Absent (ENOENT: no such name)
    uint64_t size = 0;       // [bytes]
    int64_t modifiedNs = 0;  // last modification [ns since 1970-01-01 UTC]
    unsigned mode = 0;       // permission bits (07777)
};
// What is at `path`; a symbolic link is followed unless `links` says otherwise. What the
// answer tells may be stale by the time it is used: a file is opened through File, never
// because the facts said it was regular.
PathFacts FactsOf(const std::string& path, Links links = Links::Followed);

// The text of an errno value, for messages.
std::string ErrorText(int errorNumber);
// The same for the errno of a failed File::open or OpenLines: ENODEV, which open gives a
// device or a FIFO, reads "Not a regular file" (File::errorText).
std::string OpenErrorText(int errorNumber);

}  // namespace marvenna::platform
