// The process's limits on descriptors and address space, raised where they may be and checked
// against what the program needs before it shows anything.
#include "platform/system/Limits.h"

#include <cstdio>
#include <dirent.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

namespace platform {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Counts the descriptors open now, the directory's own among them (one too many is on the safe
// side). Without /proc, only the standard three are assumed.
std::size_t openDescriptors() noexcept {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return 3;
    }
    std::size_t count = 0;
    while (const dirent* entry = readdir(folder)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(folder);
    return count;
}

// The address space mapped now, from the kernel's own count; 0 when it cannot be read.
std::size_t mappedBytes() noexcept {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) {
        return 0;
    }
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmSize: %llu kB", &kib) == 1) {
            break;
        }
    }
    std::fclose(status);
    return static_cast<std::size_t>(kib) * 1024u;
}

// What a thread started with the default attributes takes of the address space: its stack (as
// large as the stack limit was when the program started) and the guard page below it.
std::size_t threadBytes() noexcept {
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0) {
        return 8 * kMiB;
    }
    std::size_t stack = 0;
    std::size_t guard = 0;
    (void)pthread_attr_getstacksize(&attributes, &stack);
    (void)pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    return (stack != 0 ? stack : 8 * kMiB) + guard;
}

std::string sentence(const char* format, std::size_t have, std::size_t need) {
    char text[200];
    std::snprintf(text, sizeof text, format, have, need);
    return text;
}

} // namespace

std::string prepareLimits(const ProcessNeeds& needs) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            rlimit raised = files;
            raised.rlim_cur = files.rlim_max;
            // Refused when the hard limit is above what the kernel allows a process (nr_open),
            // which is far more than the program needs; the soft limit is then checked as it is.
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
                files = raised;
            }
        }
        const std::size_t open = openDescriptors();
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < open + needs.descriptors) {
            return sentence("too few file descriptors: %zu may be open (ulimit -n), %zu are needed",
                            static_cast<std::size_t>(files.rlim_cur), open + needs.descriptors);
        }
    }
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        // Every thread that allocates would otherwise get a heap of its own, each reserving
        // 64 MiB of address space up front: a few of them take the room that the toolkit's later
        // threads need for their stacks, and a thread the toolkit cannot start hangs its painting
        // for good. One heap for all is as fast for a program that allocates on one thread.
        (void)mallopt(M_ARENA_MAX, 1);
        const std::size_t limit = static_cast<std::size_t>(space.rlim_cur);
        const std::size_t mapped = mappedBytes();
        const std::size_t left = limit > mapped ? limit - mapped : 0;
        const std::size_t need = needs.threads * threadBytes() + needs.memory;
        if (left < need) {
            return sentence("too little memory: %zu MiB of address space left (ulimit -v), "
                            "%zu MiB are needed",
                            left / kMiB, (need + kMiB - 1) / kMiB);
        }
    }
    return {};
}

} // namespace platform
