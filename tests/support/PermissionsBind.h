#pragma once
// Read-only files and folders for tests that run as root (a build container), without a
// second process: while a PermissionsBind lives, the calling thread loses the capabilities
// that let root read, write and search past permission bits (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH, CAP_FOWNER) from its effective set, so that a chmod'ed folder stops
// its writes as it stops any user's. They stay permitted and come back at the end. For a user
// without them nothing changes. Capabilities belong to one thread: the code under test must
// run on the thread that made the guard (the user-interface thread of a screen test).
//
// bound() says whether permission bits now bind this thread; a test that cannot have that
// skips with the reason rather than pass on a write that was never refused.

#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace marvenna::test {

class PermissionsBind {
  public:
    PermissionsBind() {
        if (!read(former_))
            return;
        __user_cap_data_struct data[2] = {former_[0], former_[1]};
        data[0].effective &= ~Overrides;
        changed_ = data[0].effective != former_[0].effective && write(data);
        readable_ = true;
    }
    ~PermissionsBind() {
        if (changed_)
            write(former_);
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

    // True when a folder of mode 0555 now refuses a new file of this thread. Probes with a
    // folder of its own, made and removed under `scratch` (a writable folder).
    bool bound(const std::string& scratch) const {
        if (!readable_)
            return false;
        const std::string folder = scratch + "/.permissions-probe";
        if (::mkdir(folder.c_str(), 0555) != 0)
            return false;
        const std::string file = folder + "/probe";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool refused = fd < 0 && errno == EACCES;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(file.c_str());
        }
        ::rmdir(folder.c_str());
        return refused;
    }

  private:
    static constexpr uint32_t Overrides =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

    static bool read(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool write(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct former_[2] = {};
    bool readable_ = false;
    bool changed_ = false;
};

}  // namespace marvenna::test
