// The calling thread's priority and the millisecond tick count.
#include "platform/system/Thread.h"

#include <cerrno>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// The process's own nice value as it was when the program first asked: raising relative to the
// thread's current value would climb a further two steps on every call.
int baseNice() noexcept {
    static const int base = [] {
        errno = 0;
        const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? value : 0;
    }();
    return base;
}

} // namespace

void raiseThreadPriority() noexcept {
    // On Linux a thread id addresses that thread alone; an unprivileged user is refused a
    // lower nice value and keeps the current one.
    const int saved = errno;
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), baseNice() - 2);
    errno = saved;
}

std::uint32_t tickCount() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

} // namespace platform
