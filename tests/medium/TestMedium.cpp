// A read-only FUSE pass-through of a folder for the tests: its reads can be delayed, held at an
// offset until released, or failed at an offset, and it is steered over a socket while mounted.
#define FUSE_USE_VERSION 312
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kUsage[] =
    "usage: test-medium [--max-read BYTES] BACKING MOUNTPOINT SOCKET\n"
    "       test-medium ctl SOCKET COMMAND [ARG...]\n"
    "\n"
    "Mounts BACKING read-only on MOUNTPOINT and serves it until unmounted or told to quit.\n"
    "Every read reaches the file system directly (no page cache), in requests of at most\n"
    "--max-read bytes (default 131072). Attributes are not cached: a change of a backing file\n"
    "shows at once, and an open file's are those of the file that was opened, even once its\n"
    "name is another's. Commands, sent over SOCKET by `ctl`, applied before\n"
    "`ctl` returns; PATH is relative to BACKING and limits a command to that file:\n"
    "  delay MS [PATH]          hold each read request MS ms before it is served (0: none)\n"
    "  stall OFFSET [PATH]      hold every read that reaches byte OFFSET until `go`\n"
    "  go                       release the held reads and hold no more\n"
    "                           (a held or delayed read whose process is killed or ends is\n"
    "                           let go at once, failing with EINTR)\n"
    "  fail OFFSET [ERR] [PATH] serve the bytes before OFFSET, fail reads from it with ERR\n"
    "                           (a name such as EIO, the default, or a number)\n"
    "  pass                     no delay, no failure, no stall (held reads are released)\n"
    "  status                   one line: the settings, the reads counted so far and the\n"
    "                           size of the latest request (last=)\n"
    "  wait stalled|running|closed [MS]\n"
    "                           until a read is held / none is held / no file is open,\n"
    "                           for at most MS ms (default 10000); fails when time is up\n"
    "  quit                     release every read, unmount and end\n"
    "`ctl` prints the reply and exits 0 when it begins with \"ok\", 1 otherwise, 2 when\n"
    "nothing answers on SOCKET.\n";

constexpr unsigned kDefaultMaxRead = 128 * 1024;
constexpr auto kDefaultWait = std::chrono::milliseconds(10000);

// A read reaches OFFSET when it asks for that byte or one past it.
bool reaches(off_t begin, size_t size, off_t offset) {
    return begin + static_cast<off_t>(size) > offset;
}

std::string relative(const char* path) {
    while (*path == '/')
        ++path;
    return *path ? path : ".";
}

std::optional<long long> number(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 0)
        return std::nullopt;
    return value;
}

std::optional<int> errorCode(const std::string& text) {
    if (auto value = number(text); value && *value > 0 && *value < 4096)
        return static_cast<int>(*value);
    for (int code = 1; code < 200; ++code) {
        const char* name = strerrorname_np(code);
        if (name && text == name)
            return code;
    }
    return std::nullopt;
}

// What every read consults, under the medium's one lock: the reads hold it only to look, never
// while they wait or copy, so a held read stops neither another read nor the control.
struct Settings {
    unsigned delayMs = 0;
    std::string delayPath;
    bool stallArmed = false;
    off_t stallOffset = 0;
    std::string stallPath;
    bool failArmed = false;
    off_t failOffset = 0;
    int failError = EIO;
    std::string failPath;
};

class Medium {
public:
    Medium(int backing, unsigned maxRead) : FBacking(backing), FMaxRead(maxRead) {}

    int backing() const { return FBacking; }
    unsigned maxRead() const { return FMaxRead; }

    // Returns how many bytes of the request may be served, or a negative errno.
    long admit(const std::string& path, off_t offset, size_t size) {
        std::unique_lock lock(FLock);
        ++FRequests;
        FLargestRequest = std::max<size_t>(FLargestRequest, size);
        FLastRequest = size;
        if (FSettings.delayMs && applies(FSettings.delayPath, path)) {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(FSettings.delayMs);
            if (!waitUntil(lock, until, [this] { return FStopping; }))
                return interrupted();
        }
        const auto held = [&] {
            return !FStopping && FSettings.stallArmed && applies(FSettings.stallPath, path) &&
                   reaches(offset, size, FSettings.stallOffset);
        };
        if (held()) {
            ++FStalled;
            FStalledPath = path;
            FStalledOffset = offset;
            FChanged.notify_all();
            const bool released = waitUntil(lock, std::chrono::steady_clock::time_point::max(),
                                            [&] { return !held(); });
            --FStalled;
            FChanged.notify_all();
            if (!released)
                return interrupted();
        }
        if (FSettings.failArmed && applies(FSettings.failPath, path) &&
            reaches(offset, size, FSettings.failOffset)) {
            if (offset >= FSettings.failOffset) {
                ++FFailed;
                return -FSettings.failError;
            }
            size = static_cast<size_t>(FSettings.failOffset - offset);
        }
        return static_cast<long>(size);
    }

    void opened(const std::string& path, int fd) {
        std::lock_guard lock(FLock);
        ++FOpen;
        FOpenFiles[path].push_back(fd);
        FChanged.notify_all();
    }

    void released(const std::string& path, int fd) {
        std::lock_guard lock(FLock);
        --FOpen;
        std::vector<int>& fds = FOpenFiles[path];
        fds.erase(std::remove(fds.begin(), fds.end(), fd), fds.end());
        if (fds.empty())
            FOpenFiles.erase(path);
        FChanged.notify_all();
    }

    // The attributes of the file last opened under `path`, as a disk gives those of an open
    // file: the kernel asks for them by name, and the name may have gone to another file since
    // (renamed over it) or to none. False when no file of that name is open.
    bool statOpen(const std::string& path, struct stat* st, int* result) {
        std::lock_guard lock(FLock);
        const auto open = FOpenFiles.find(path);
        if (open == FOpenFiles.end())
            return false;
        *result = fstat(open->second.back(), st) == 0 ? 0 : -errno;
        return true;
    }

    // Ends every wait a read is in, for good: nothing is held or delayed from now on.
    void stop() {
        std::lock_guard lock(FLock);
        FStopping = true;
        FChanged.notify_all();
    }

    std::string command(const std::vector<std::string>& words);

private:
    // Waits until DONE or the time, whichever comes first; false when the caller's read was
    // interrupted meanwhile. The kernel asks for that when the reading process is killed or
    // ends: a request it has sent is waited out even then, so a held read must give way or
    // its process could not end until the read is let go.
    template <typename Done>
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until,
                   Done done) {
        constexpr auto kLook = std::chrono::milliseconds(10);
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (done() || now >= until)
                return true;
            if (fuse_interrupted())
                return false;
            FChanged.wait_until(lock, until - now > kLook ? now + kLook : until);
        }
    }

    long interrupted() {
        ++FInterrupted;
        FChanged.notify_all();
        return -EINTR;
    }

    static bool applies(const std::string& only, const std::string& path) {
        return only.empty() || only == path;
    }

    std::string status() const;
    std::string wait(const std::vector<std::string>& words, std::unique_lock<std::mutex>& lock);

    const int FBacking;
    const unsigned FMaxRead;
    std::mutex FLock;
    std::condition_variable FChanged;
    Settings FSettings;
    bool FStopping = false;
    int FStalled = 0;
    std::string FStalledPath;
    off_t FStalledOffset = 0;
    int FOpen = 0;
    unsigned long long FRequests = 0;
    unsigned long long FFailed = 0;
    unsigned long long FInterrupted = 0;
    size_t FLargestRequest = 0;
    size_t FLastRequest = 0;
    std::map<std::string, std::vector<int>> FOpenFiles; // the descriptors of each open name
};

std::string Medium::status() const {
    std::ostringstream out;
    out << "ok delay=" << FSettings.delayMs;
    if (FSettings.stallArmed)
        out << " stall=" << FSettings.stallOffset;
    else
        out << " stall=-";
    if (FSettings.failArmed)
        out << " fail=" << FSettings.failOffset << ':' << strerrorname_np(FSettings.failError);
    else
        out << " fail=-";
    out << " stalled=" << FStalled;
    if (FStalled)
        out << " at=" << FStalledPath << ':' << FStalledOffset;
    out << " open=" << FOpen << " requests=" << FRequests << " failed=" << FFailed
        << " interrupted=" << FInterrupted << " largest=" << FLargestRequest
        << " last=" << FLastRequest;
    return out.str();
}

std::string Medium::wait(const std::vector<std::string>& words,
                         std::unique_lock<std::mutex>& lock) {
    if (words.size() < 2 || words.size() > 3)
        return "error: wait stalled|running|closed [MS]";
    std::function<bool()> done;
    if (words[1] == "stalled")
        done = [this] { return FStalled > 0; };
    else if (words[1] == "running")
        done = [this] { return FStalled == 0; };
    else if (words[1] == "closed")
        done = [this] { return FOpen == 0; };
    else
        return "error: wait for stalled, running or closed, not " + words[1];
    auto limit = kDefaultWait;
    if (words.size() == 3) {
        const auto ms = number(words[2]);
        if (!ms)
            return "error: not a time in ms: " + words[2];
        limit = std::chrono::milliseconds(*ms);
    }
    if (!FChanged.wait_for(lock, limit, [&] { return done() || FStopping; }) || !done())
        return "timeout: " + status().substr(3);
    return status();
}

std::string Medium::command(const std::vector<std::string>& words) {
    std::unique_lock lock(FLock);
    const auto optionalPath = [&](size_t index) {
        return words.size() > index ? relative(words[index].c_str()) : std::string();
    };
    if (words.empty())
        return "error: no command";
    const std::string& name = words[0];
    if (name == "status" && words.size() == 1)
        return status();
    if (name == "wait")
        return wait(words, lock);
    if (name == "delay" && (words.size() == 2 || words.size() == 3)) {
        const auto ms = number(words[1]);
        if (!ms || *ms > 3600000)
            return "error: not a delay in ms: " + words[1];
        FSettings.delayMs = static_cast<unsigned>(*ms);
        FSettings.delayPath = optionalPath(2);
    } else if (name == "stall" && (words.size() == 2 || words.size() == 3)) {
        const auto offset = number(words[1]);
        if (!offset)
            return "error: not an offset: " + words[1];
        FSettings.stallArmed = true;
        FSettings.stallOffset = static_cast<off_t>(*offset);
        FSettings.stallPath = optionalPath(2);
    } else if (name == "go" && words.size() == 1) {
        FSettings.stallArmed = false;
    } else if (name == "fail" && words.size() >= 2 && words.size() <= 4) {
        const auto offset = number(words[1]);
        if (!offset)
            return "error: not an offset: " + words[1];
        int error = EIO;
        if (words.size() >= 3) {
            const auto code = errorCode(words[2]);
            if (!code)
                return "error: not an errno: " + words[2];
            error = *code;
        }
        FSettings.failArmed = true;
        FSettings.failOffset = static_cast<off_t>(*offset);
        FSettings.failError = error;
        FSettings.failPath = optionalPath(3);
    } else if (name == "pass" && words.size() == 1) {
        FSettings = Settings();
    } else if (name == "quit" && words.size() == 1) {
        FStopping = true;
        FSettings = Settings();
        // The loop ends on the signal, as it would on one from outside; only the main thread
        // takes it.
        kill(getpid(), SIGTERM);
    } else {
        return "error: unknown command or wrong arguments: " + name;
    }
    FChanged.notify_all();
    return status();
}

Medium* medium() {
    return static_cast<Medium*>(fuse_get_context()->private_data);
}

int doGetattr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (fi != nullptr)
        return fstat(static_cast<int>(fi->fh), st) == 0 ? 0 : -errno;
    if (int result = 0; medium()->statOpen(relative(path), st, &result))
        return result;
    if (fstatat(medium()->backing(), relative(path).c_str(), st, AT_SYMLINK_NOFOLLOW) != 0)
        return -errno;
    return 0;
}

int doReadlink(const char* path, char* buffer, size_t size) {
    const ssize_t n = readlinkat(medium()->backing(), relative(path).c_str(), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int doReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
    const int fd =
        openat(medium()->backing(), relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        return -error;
    }
    while (const dirent* entry = readdir(dir)) {
        if (fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0)))
            break;
    }
    closedir(dir);
    return 0;
}

int doOpen(const char* path, fuse_file_info* fi) {
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd =
        openat(medium()->backing(), relative(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    // Each read of the caller's reaches us, request by request, so delays, stalls and failures
    // land on the caller's own reads at the offsets asked for.
    fi->direct_io = 1;
    fi->keep_cache = 0;
    medium()->opened(relative(path), fd);
    return 0;
}

int doRead(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    const long allowed = medium()->admit(relative(path), offset, size);
    if (allowed < 0)
        return static_cast<int>(allowed);
    size_t done = 0;
    while (done < static_cast<size_t>(allowed)) {
        const ssize_t n =
            pread(static_cast<int>(fi->fh), buffer + done, static_cast<size_t>(allowed) - done,
                  offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done ? static_cast<int>(done) : -errno;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

// libfuse refuses to start unless the connection asks for the read size the mount was given.
// The attributes are asked for anew at every look, as the tests change backing files behind
// the mount and expect an open file's size and times to follow at once, not a second later.
void* doInit(fuse_conn_info* connection, fuse_config* config) {
    connection->max_read = medium()->maxRead();
    config->attr_timeout = 0;
    return medium();
}

int doStatfs(const char*, struct statvfs* st) {
    return fstatvfs(medium()->backing(), st) == 0 ? 0 : -errno;
}

int doRelease(const char* path, fuse_file_info* fi) {
    medium()->released(path != nullptr ? relative(path) : std::string(), static_cast<int>(fi->fh));
    close(static_cast<int>(fi->fh));
    return 0;
}

// Signals end the loop and wake the control thread, which lets every held read go; the loop
// joins its workers on the way out and would otherwise wait for a held one for ever.
fuse_session* gSession = nullptr;
int gWake[2] = {-1, -1};

void onSignal(int) {
    if (gSession)
        fuse_session_exit(gSession);
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(gWake[1], &byte, 1);
}

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

void serveClient(Medium& medium, int fd) {
    std::string line;
    char chunk[512];
    while (line.find('\n') == std::string::npos && line.size() < 4096) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        line.append(chunk, static_cast<size_t>(n));
    }
    const std::string reply = medium.command(splitWords(line.substr(0, line.find('\n')))) + "\n";
    for (size_t sent = 0; sent < reply.size();) {
        const ssize_t n = write(fd, reply.data() + sent, reply.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    close(fd);
}

// Accepts commands until a signal comes; each client has a thread of its own, so a `wait`
// never keeps a `go` out.
void control(Medium& medium, int listener) {
    std::list<std::thread> clients;
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {gWake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            break;
        if (fds[0].revents & POLLIN) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                clients.emplace_back(serveClient, std::ref(medium), fd);
        }
    }
    medium.stop();
    for (auto& client : clients)
        client.join();
}

// mountinfo writes a space, a tab, a newline and a backslash of a path as \ooo.
std::string unescapeMountPath(const std::string& field) {
    std::string path;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                path += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        path += field[i];
    }
    return path;
}

// The source of the mount on top at PATH, as this process's root sees it; empty when nothing
// is mounted there. Read from mountinfo, not by stat: a stat of our own mount would wait for the
// file system to answer, and a dead one answers ENOTCONN.
std::string topMountAt(const std::string& path) {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string source;
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        if (!(fields >> id >> parent >> device >> root >> mountPoint) ||
            unescapeMountPath(mountPoint) != path)
            continue;
        while (fields >> field && field != "-") {
        }
        std::string type;
        if (fields >> type >> field)
            source = unescapeMountPath(field); // later lines are mounted over earlier ones
    }
    return source;
}

// Lazily, as fusermount3 -u -z would: a dead mount has nothing to flush, and a process still in
// it must not keep it.
void unmountLazily(const std::string& path) {
    if (umount2(path.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW) == 0)
        return;
    if (errno != EPERM) {
        std::fprintf(stderr, "test-medium: cannot unmount %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return;
    }
    // Mounted for a user, by fusermount3; only it may take the mount away again.
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("fusermount3", "fusermount3", "-u", "-z", "-q", "--", path.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "test-medium: fusermount3 could not unmount %s\n", path.c_str());
}

// Killed by a signal it cannot catch, this process could not unmount, and the dead mount would
// stay. So a child of its own waits for it to end, however it ends, and then takes away the
// mount it left, if that is still the one on top there. Not fusermount3's auto_unmount: it
// checks the mount in a namespace it makes private from "/", and where "/" is no mount of its
// own, as in a chroot into a plain folder, that fails and the mount stays.
// The mount is known by SOURCE, which no other has: its device number and its id in
// mountinfo go to the next mount once it is gone. Called while this process has one thread,
// so the child may do what it likes.
bool guardMount(const std::string& mountpoint, const std::string& source) {
    if (topMountAt(mountpoint) != source) {
        std::fprintf(stderr, "test-medium: its mount on %s is not in /proc/self/mountinfo\n",
                     mountpoint.c_str());
        return false;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (pid > 0) {
        close(ends[0]);
        return true; // the write end stays open, unwritten, until this process ends
    }
    // Of the parent's descriptors only stderr stays: the FUSE device above all, as the kernel
    // lets a held read go only once every descriptor of the connection is closed.
    int watched = ends[0];
    if (watched < 3)
        watched = fcntl(watched, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (watched < 0 || null < 0)
        _exit(1);
    dup2(null, 0);
    dup2(null, 1);
    close_range(3, static_cast<unsigned>(watched) - 1, 0);
    close_range(static_cast<unsigned>(watched) + 1, ~0U, 0);
    [[maybe_unused]] const int left = chdir("/");
    // Only the end of the medium ends the wait; a signal to its group is not meant for this.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        char byte;
        const ssize_t n = read(watched, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
    }
    if (topMountAt(mountpoint) == source)
        unmountLazily(mountpoint);
    _exit(0);
}

int listenOn(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        std::fprintf(stderr, "test-medium: socket path too long: %s\n", path.c_str());
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    unlink(path.c_str());
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
        std::fprintf(stderr, "test-medium: cannot listen on %s: %s\n", path.c_str(),
                     std::strerror(errno));
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

int client(int argc, char** argv) {
    if (argc < 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = argv[2];
    if (path.size() >= sizeof address.sun_path)
        return 2;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "test-medium: nothing answers on %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 2;
    }
    std::string line;
    for (int i = 3; i < argc; ++i)
        line += std::string(i > 3 ? " " : "") + argv[i];
    line += '\n';
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return 2;
    shutdown(fd, SHUT_WR);
    std::string reply;
    char chunk[512];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        reply.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    if (reply.empty()) {
        // quit ends the server before it can always answer; an empty reply is its answer.
        if (line == "quit\n")
            return 0;
        std::fprintf(stderr, "test-medium: no reply on %s\n", path.c_str());
        return 2;
    }
    std::fputs(reply.c_str(), stdout);
    return reply.rfind("ok", 0) == 0 ? 0 : 1;
}

int serve(int argc, char** argv) {
    unsigned maxRead = kDefaultMaxRead;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--max-read") == 0) {
        const auto value = number(argv[2]);
        if (!value || *value < 4096 || *value > 1024 * 1024 || *value % 4096) {
            std::fprintf(stderr, "test-medium: --max-read takes 4096 to 1048576, in pages\n");
            return 2;
        }
        maxRead = static_cast<unsigned>(*value);
        first = 3;
    }
    if (argc - first != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* backingPath = argv[first];
    const char* mountpoint = argv[first + 1];
    const std::string socketPath = argv[first + 2];

    const int backing = open(backingPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) {
        std::fprintf(stderr, "test-medium: cannot open %s: %s\n", backingPath,
                     std::strerror(errno));
        return 2;
    }
    Medium state(backing, maxRead);

    fuse_operations operations{};
    operations.getattr = doGetattr;
    operations.readlink = doReadlink;
    operations.open = doOpen;
    operations.read = doRead;
    operations.statfs = doStatfs;
    operations.release = doRelease;
    operations.readdir = doReaddir;
    operations.init = doInit;

    // A source no other mount has, not even one of a medium before with this process's id:
    // the guard of the mount tells it by that.
    unsigned long long nonce = 0;
    if (getrandom(&nonce, sizeof nonce, 0) != sizeof nonce) {
        std::fprintf(stderr, "test-medium: getrandom: %s\n", std::strerror(errno));
        return 2;
    }
    char source[64];
    std::snprintf(source, sizeof source, "test-medium.%d.%016llx", static_cast<int>(getpid()),
                  nonce);
    const std::string options = "-oro,fsname=" + std::string(source) +
                                ",subtype=test-medium,max_read=" + std::to_string(maxRead);
    std::vector<std::string> words = {argv[0], options};
    std::vector<char*> args;
    for (auto& word : words)
        args.push_back(word.data());
    fuse_args fargs = FUSE_ARGS_INIT(static_cast<int>(args.size()), args.data());
    fuse* f = fuse_new(&fargs, &operations, sizeof operations, &state);
    // fuse_new may have copied the arguments to add its own; it needs none of them afterwards.
    fuse_opt_free_args(&fargs);
    if (!f)
        return 2;
    // As mountinfo names it, for the guard of the mount to find it there.
    char* resolved = realpath(mountpoint, nullptr);
    if (!resolved) {
        std::fprintf(stderr, "test-medium: cannot resolve %s: %s\n", mountpoint,
                     std::strerror(errno));
        fuse_destroy(f);
        return 2;
    }
    const std::string mountPath = resolved;
    std::free(resolved);
    // A test killed at its time-out takes its whole process group along, and the mount would
    // outlive it. The medium leaves that group, the guard of its mount with it, and ends,
    // unmounting, when the process that started it goes.
    const pid_t starter = getppid();
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != starter) {
        fuse_destroy(f);
        return 2;
    }
    // Told apart from the other failures: a sandbox that refuses the mount skips the tests.
    if (fuse_mount(f, mountPath.c_str()) != 0) {
        std::fprintf(stderr, "test-medium: cannot mount on %s\n", mountpoint);
        fuse_destroy(f);
        return 3;
    }
    if (!guardMount(mountPath, source)) {
        fuse_unmount(f);
        fuse_destroy(f);
        return 2;
    }

    if (pipe2(gWake, O_CLOEXEC) != 0)
        return 2;
    gSession = fuse_get_session(f);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Only this thread takes the signals: its wait in the loop is what they must interrupt.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&blocked, sig);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    const int listener = listenOn(socketPath);
    if (listener < 0) {
        fuse_unmount(f);
        fuse_destroy(f);
        return 2;
    }
    std::thread controller(control, std::ref(state), listener);
    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);

    fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, 64);
    const int loop = fuse_loop_mt(f, config);
    fuse_loop_cfg_destroy(config);

    // Ended from outside (fusermount3 -u) the loop did not pass through the signal handler.
    onSignal(0);
    controller.join();
    close(listener);
    unlink(socketPath.c_str());
    fuse_unmount(f);
    fuse_destroy(f);
    close(backing);
    return loop == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "ctl") == 0)
        return client(argc, argv);
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return serve(argc, argv);
}
