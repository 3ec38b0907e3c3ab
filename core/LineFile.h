#pragma once
// The line reader every text file of the program goes through before its lines reach the
// sentence parser. A LineFile is an open file (or a block of memory) read through a buffer of
// its own; ReadLine hands out one line at a time.

#include <cstddef>
#include <cstdint>
#include <string>

namespace marvenna {

class LineFile {
  public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Opens `path` for reading; false when it cannot be opened (errno tells why). Any path
    // that opens, and no lock: for the command-line tool marvenna-nmea, which reads FIFOs, pipes
    // and /dev/stdin as they come, so the regular-file rule is not for it; and core, beneath
    // platform/io, cannot use File. The one open outside platform/io for that reason: the
    // program's own files open through platform::OpenLines (platform/io/Files.h).
    bool open(const std::string& path);
    // Reads from an open descriptor, which the LineFile then owns and closes.
    void adopt(int fd);
    // Reads at most `bytes` more from the descriptor (bytes already buffered aside): a file
    // that grows while it is read ends where it ended at the call. Until the next open.
    void limitTo(uint64_t bytes) { remaining_ = bytes; }
    // Reads from memory the caller keeps alive while the LineFile is used.
    void openMemory(const char* data, size_t size);
    void close();
    bool isOpen() const { return fd_ >= 0 || memory_ != nullptr; }
    // The errno of a read that failed, which ended the file; 0 while none has (the end of the
    // file is no error).
    int readError() const { return readError_; }

    // Next byte, or -1 at the end of the file (a read error ends the file too).
    int nextByte() {
        if (pos_ == end_ && !refill())
            return -1;
        return static_cast<unsigned char>(*pos_++);
    }

  private:
    friend bool ReadLine(LineFile& file, char* buffer, size_t capacity, size_t& length);
    bool refill();

    static constexpr size_t ChunkSize = 64 * 1024;
    uint64_t remaining_ = UINT64_MAX;  // bytes the descriptor may still give
    int fd_ = -1;
    const char* memory_ = nullptr;
    char* chunk_ = nullptr;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    int readError_ = 0;
};

// Reads one line, up to and including its line feed (the carriage return before it stays),
// into `buffer` and zero-terminates it. Returns false at the end of the file; bytes after the
// last line feed are not a line. A line that does not fit `capacity` (line feed and
// terminating zero included) is not cut: its bytes are skipped through its line feed and it
// comes back as an empty line, so callers keep their line count and a cut sentence never
// reaches the parser. `capacity` must be at least 1.
bool ReadLine(LineFile& file, char* buffer, size_t capacity);
// The same, and `length` is the line's length in `buffer` (0 for a line that did not fit).
bool ReadLine(LineFile& file, char* buffer, size_t capacity, size_t& length);

}  // namespace marvenna
