// The standard descriptors, held open for the program's life.
#include "platform/system/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

void openStandardStreams() noexcept {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) {
            continue;
        }
        // The lowest number free is the one missing, as the lower ones are open by now.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            (void)dup2(null, fd);
            ::close(null);
        }
    }
}

} // namespace platform
