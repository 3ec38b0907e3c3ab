#pragma once
// Makes writes fail part-way, as on a device that fills up: while a FileSizeLimit lives, no
// file of the process may grow beyond `bytes` (a write that would is cut there, the next one
// fails with EFBIG instead of raising SIGXFSZ).

#include <csignal>
#include <cstdint>

#include <sys/resource.h>

namespace marvenna::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(uint64_t bytes) {
        getrlimit(RLIMIT_FSIZE, &former_);
        formerHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = former_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &former_);
        std::signal(SIGXFSZ, formerHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit former_{};
    void (*formerHandler_)(int) = SIG_DFL;
};

}  // namespace marvenna::test
