#pragma once
// Runs a check in a child process that cannot override file permissions: when the tests run
// as root (a build container), the child drops to the unprivileged "nobody" ids first, so
// that a read-only folder is read-only to it.

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace marvenna::test {

inline constexpr uid_t NobodyId = 65534;

// The child's exit status: 0 when `check` returned true, 1 when false, 2 when it could not
// drop its privileges, -1 when no child could be started.
inline int RunUnprivileged(const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (geteuid() == 0 && (setgid(NobodyId) != 0 || setuid(NobodyId) != 0)) {
            _exit(2);
        }
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace marvenna::test
