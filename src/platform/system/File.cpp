// The input file: opened read-only and shared with readers only, read front to back, ahead of
// the caller on a thread of its own.
#include "platform/system/ReadAhead.h"
#include "platform/system/system.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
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

// The open files that have a reader, found by their descriptor. Linked through the readers
// themselves, so that keeping one here can never fail; there are seldom more than one or two.
std::mutex gReadersLock;
detail::ReadAhead* gReaders = nullptr;

detail::ReadAhead* readerOf(int fd) noexcept {
    const std::lock_guard lock(gReadersLock);
    for (detail::ReadAhead* reader = gReaders; reader != nullptr; reader = reader->next) {
        if (reader->fd() == fd) {
            return reader;
        }
    }
    return nullptr;
}

std::unique_ptr<detail::ReadAhead> takeReaderOf(int fd) noexcept {
    const std::lock_guard lock(gReadersLock);
    for (detail::ReadAhead** link = &gReaders; *link != nullptr; link = &(*link)->next) {
        if ((*link)->fd() == fd) {
            detail::ReadAhead* const reader = *link;
            *link = reader->next;
            return std::unique_ptr<detail::ReadAhead>(reader);
        }
    }
    return nullptr;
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
    // Without a reader (no thread to be had) the file is read on the caller's thread.
    if (std::unique_ptr<detail::ReadAhead> reader = detail::ReadAhead::start(fd)) {
        const std::lock_guard lock(gReadersLock);
        reader->next = gReaders;
        gReaders = reader.release();
    }
    return fd;
}

std::int64_t fileSize(FileHandle file) noexcept {
    struct stat status {};
    if (fstat(file, &status) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(status.st_size);
}

bool readFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t* done,
              const std::uint8_t** data) noexcept {
    if (detail::ReadAhead* const reader = readerOf(file)) {
        return reader->read(buffer, size, done, data);
    }
    if (data != nullptr) {
        *data = static_cast<const std::uint8_t*>(buffer);
    }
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

bool readFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t* done) noexcept {
    return readFile(file, buffer, size, done, nullptr);
}

// The reader ends before the descriptor does, so that it never reads a number the system has
// given to another file. The lock goes with the descriptor; close's own result is of no use to
// anyone.
void closeFile(FileHandle file) noexcept {
    if (file != kInvalidFileHandle) {
        takeReaderOf(file).reset();
        (void)::close(file);
    }
}

} // namespace platform
