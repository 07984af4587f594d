// The input file: opened read-only and shared with readers only, read front to back.
#include "platform/system/system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Fails only when another process holds a conflicting write lock; filesystems without lock
// support (ENOLCK, EINVAL) simply give no sharing protection.
bool takeSharedReadLock(int fd) noexcept {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file, however far it grows
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        return true;
    }
    return errno != EAGAIN && errno != EACCES;
}

} // namespace

FileHandle openFile(const std::filesystem::path& name) noexcept {
    if (name.empty()) {
        setLastError(ENOENT);
        return kInvalidFileHandle;
    }
    // O_NONBLOCK only for the open itself: opening a FIFO for reading would otherwise wait for
    // a writer forever.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        setLastError(static_cast<ErrorCode>(errno));
        return kInvalidFileHandle;
    }
    ErrorCode error = 0;
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        error = static_cast<ErrorCode>(errno);
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)) {
        // A FIFO, socket or terminal can block a read forever, and /dev/zero never ends.
        error = kErrorNotRegularFile;
    } else if (const int flags = fcntl(fd, F_GETFL);
               flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = static_cast<ErrorCode>(errno);
    } else if (!takeSharedReadLock(fd)) {
        error = kErrorFileLocked;
    }
    if (error != 0) {
        ::close(fd);
        setLastError(error);
        return kInvalidFileHandle;
    }
    // Only a hint: a filesystem that ignores it reads as fast as before.
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

std::int64_t fileSize(FileHandle file) noexcept {
    struct stat status {};
    if (fstat(file, &status) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(status.st_size);
}

bool readFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t* done) noexcept {
    for (;;) {
        const ssize_t count = ::read(file, buffer, size);
        if (count >= 0) {
            *done = static_cast<std::uint32_t>(count);
            return true;
        }
        if (errno != EINTR) {
            setLastError(static_cast<ErrorCode>(errno));
            return false;
        }
    }
}

// The lock goes with the descriptor; close's own result is of no use to anyone.
void closeFile(FileHandle file) noexcept {
    if (file != kInvalidFileHandle) {
        (void)::close(file);
    }
}

} // namespace platform
