// The input file: opened read-only and shared with readers only, read front to back, ahead of
// the caller on a thread of its own.
#include "platform/system/File.h"
#include "platform/system/ReadAhead.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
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

// A socket cannot be opened at all (ENXIO), nor a terminal that is no one's, and the text for
// that code, of a device that is not connected, would send the user looking for a cable: they
// get the text of the other items that are no file. A block device keeps it, as its medium may
// indeed be missing.
bool noFileAtAll(const std::filesystem::path& name) noexcept {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 &&
           (S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
}

} // namespace

// The descriptor and, when a thread could be had, its reader, which then owns the descriptor
// and closes it at its own end: it never reads a number the system has given to another file,
// and a read the medium holds at the close keeps its descriptor until it returns. The lock goes
// with the descriptor; close's own result is of no use to anyone.
struct File {
    File(int descriptor, const struct stat& status) noexcept
        : fd(descriptor), openedSize(status.st_size), openedModified(status.st_mtim) {}
    ~File() {
        if (reader != nullptr) {
            detail::ReadAhead::close(reader);
        } else {
            (void)::close(fd);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const int fd;
    // What the end of the reading is held against. Not the change time: a chmod or a new link
    // moves it, and neither changes a byte.
    const off_t openedSize;
    const timespec openedModified;
    detail::ReadAhead* reader = nullptr; // null: read on the caller's thread
};

File* openFile(const std::filesystem::path& name, std::string_view readerName) noexcept {
    if (name.empty()) {
        setLastError(ENOENT);
        return nullptr;
    }
    // O_NONBLOCK only for the open itself: opening a FIFO for reading would otherwise wait for
    // a writer forever.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        setLastError(errno == ENXIO && noFileAtAll(name) ? kErrorNotRegularFile
                                                         : static_cast<ErrorCode>(errno));
        return nullptr;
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
        return nullptr;
    }
    // Only a hint: a filesystem that ignores it reads as fast as before.
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    File* const file = new (std::nothrow) File(fd, status);
    if (file == nullptr) {
        ::close(fd);
        setLastError(ENOMEM);
        return nullptr;
    }
    // Without a reader (no thread to be had) the file is read on the caller's thread.
    file->reader = detail::ReadAhead::start(fd, readerName);
    return file;
}

std::int64_t fileSize(File* file) noexcept {
    struct stat status {};
    if (file == nullptr || fstat(file->fd, &status) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(status.st_size);
}

namespace {

// Bytes read from a file that was written meanwhile may belong to no version it ever had: the
// front as it was, the back as it is. Only the end can tell, once every byte has been read, by
// the open descriptor: a file renamed over the name is another file, and leaves this one as it
// was.
bool unchangedSinceOpen(const File& file) noexcept {
    struct stat status {};
    if (fstat(file.fd, &status) != 0) {
        setLastError(static_cast<ErrorCode>(errno));
        return false;
    }
    if (status.st_size != file.openedSize || status.st_mtim.tv_sec != file.openedModified.tv_sec ||
        status.st_mtim.tv_nsec != file.openedModified.tv_nsec) {
        setLastError(kErrorFileChanged);
        return false;
    }
    return true;
}

bool readBytes(File* file, void* buffer, std::uint32_t size, std::uint32_t* done,
               const std::uint8_t** data, ReadWait wait) noexcept {
    if (file->reader != nullptr) {
        return file->reader->read(buffer, size, done, data, wait);
    }
    if (data != nullptr) {
        *data = static_cast<const std::uint8_t*>(buffer);
    }
    const ssize_t count = detail::readRetrying(file->fd, buffer, size, nullptr, nullptr);
    if (count < 0) {
        setLastError(static_cast<ErrorCode>(errno));
        return false;
    }
    *done = static_cast<std::uint32_t>(count);
    return true;
}

} // namespace

bool readFile(File* file, void* buffer, std::uint32_t size, std::uint32_t* done,
              const std::uint8_t** data, ReadWait wait) noexcept {
    if (file == nullptr) {
        setLastError(kErrorInvalidHandle);
        return false;
    }
    if (!readBytes(file, buffer, size, done, data, wait)) {
        return false;
    }
    // A count of 0 for a size of 0 is no end.
    return size == 0 || *done != 0 || unchangedSinceOpen(*file);
}

bool readFile(File* file, void* buffer, std::uint32_t size, std::uint32_t* done) noexcept {
    return readFile(file, buffer, size, done, nullptr, {});
}

void closeFile(File* file) noexcept {
    delete file;
}

} // namespace platform
