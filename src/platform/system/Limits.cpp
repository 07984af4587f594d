// The process's limit on descriptors, raised where it may be and checked against what the
// program needs before it shows anything.
#include "platform/system/system.h"

#include <cstdio>
#include <dirent.h>
#include <sys/resource.h>

namespace platform {

namespace {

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
    return {};
}

} // namespace platform
