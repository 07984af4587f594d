// Tests of the file's reader, driven through readFile as the engine drives it: every byte once
// and in order across the ring's blocks, the reader's bounds and its end with the close, files
// that fail, shrink or are replaced while read, the memory it holds, reading without a thread,
// and a medium that holds or slows its reads.
#include "MediumMount.h"
#include "TestSupport.h"

#include "platform/system/ErrorText.h"
#include "platform/system/File.h"
#include "platform/system/ReadAhead.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

namespace {

using namespace platform;
using test::Bytes;
using test::TempDir;
namespace fs = std::filesystem;

// What the engine asks for at a time.
constexpr std::uint32_t kPiece = 32768;
// The most the reader may have read beyond what was handed out.
constexpr std::int64_t kRing = std::int64_t{kReadAheadBlocks} * kReadAheadBlockSize;
constexpr std::string_view kReaderName = "reader-test";

// The file of one test, closed on every way out.
class OpenFile {
public:
    explicit OpenFile(const fs::path& path) : FFile(openFile(path, kReaderName)) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    File* get() const { return FFile; }
    void close() {
        closeFile(FFile);
        FFile = nullptr;
    }

private:
    File* FFile;
};

// How the caller takes the bytes: lent where the reader put them, as the engine takes them, or
// copied into its own buffer.
enum class Way { Lent, Copied };

// One readFile call of `size` bytes; what it handed out is appended to `out`. False when it
// failed, with the count left at 0. `wait` is the hook while the bytes are late.
bool readPiece(File* file, Way way, std::uint32_t size, Bytes& out, std::uint32_t& done,
               ReadWait wait = {}) {
    static Bytes buffer;
    buffer.resize(std::max<std::size_t>(size, 1));
    done = 0;
    const std::uint8_t* data = buffer.data();
    bool ok = false;
    if (way == Way::Lent) {
        ok = readFile(file, buffer.data(), size, &done, &data, wait);
    } else if (wait.call != nullptr) {
        ok = readFile(file, buffer.data(), size, &done, nullptr, wait);
    } else {
        ok = readFile(file, buffer.data(), size, &done);
    }
    if (ok) {
        out.insert(out.end(), data, data + done);
    }
    return ok;
}

// The reader thread of the one file these tests have open.
pid_t theReader() {
    const std::vector<pid_t> readers = test::readerThreads(kReaderName);
    return readers.size() == 1 ? readers.front() : -1;
}

// The reader is at rest when it waits to be told to go on, its ring full or at an end or a
// failure: the one wait it has is on a condition, that is in the futex call. While the caller
// stays out of readFile, nothing wakes it, and its place in the file stands still. A fixed
// quiet time would not do: under a sanitizer one read can take longer than any such time.
bool waitUntilAtRest(pid_t reader) {
    const fs::path syscallFile = "/proc/self/task/" + std::to_string(reader) + "/syscall";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(syscallFile);
        long number = -1;
        if (in >> number && number == SYS_futex) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Waits up to 10 s for `done`.
bool within10s(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Where the reader of `path` stands once it is at rest.
std::int64_t restingPosition(const fs::path& path) {
    const pid_t reader = theReader();
    EXPECT_NE(reader, -1) << "no reader, or more than one";
    EXPECT_TRUE(reader != -1 && waitUntilAtRest(reader)) << "the reader never came to rest";
    return test::filePosition(path);
}

// Reads `file` in pieces to its end or its first failure, with `change` run before piece
// `atPiece`; what was handed out goes to `read`. The failure's code, 0 at the end.
ErrorCode readChangedBefore(File* file, std::size_t atPiece, const std::function<void()>& change,
                            Bytes& read) {
    std::uint32_t done = 0;
    for (std::size_t k = 0;; ++k) {
        if (k == atPiece) {
            change();
        }
        if (!readPiece(file, Way::Lent, kPiece, read, done)) {
            return lastError();
        }
        if (done == 0) {
            return 0;
        }
    }
}

// Sizes on either side of the ring's block and of the whole ring, where lent bytes give way to
// copies and where the ring turns over, read in pieces that fit its blocks and in pieces that
// do not: every byte comes once and in order, each read as full as the file allows, and the
// end stays the end.
TEST(ReadAhead, EveryByteOnceAcrossTheRingsBlocks) {
    TempDir dir;
    constexpr std::int64_t ringBlock = kReadAheadBlockSize;
    const std::int64_t sizes[] = {0,
                                  ringBlock - 1,
                                  ringBlock,
                                  ringBlock + 1,
                                  ringBlock + kPiece - 1,
                                  kRing - kPiece + 1,
                                  kRing,
                                  kRing + kPiece / 2,
                                  2 * kRing + 1};
    struct Reading {
        const char* what;
        Way way;
        std::uint32_t size;
    };
    const Reading readings[] = {
        {"lent pieces of 32 KiB", Way::Lent, kPiece},
        {"copied pieces of 32 KiB", Way::Copied, kPiece},
        {"lent pieces across the blocks", Way::Lent, 1000},
        {"copied pieces across the blocks", Way::Copied, 1000},
        {"copied pieces larger than a block", Way::Copied, kReadAheadBlockSize + 1},
    };
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const auto size = static_cast<std::size_t>(sizes[i]);
        const Bytes data = test::randomBytes(size, 200 + static_cast<std::uint32_t>(i));
        test::writeFile(dir / "data", data);
        for (const Reading& r : readings) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + r.what);
            const OpenFile file(dir / "data");
            ASSERT_NE(file.get(), nullptr);
            Bytes read;
            std::uint32_t done = 0;
            do {
                const std::size_t expected = std::min<std::size_t>(r.size, size - read.size());
                ASSERT_TRUE(readPiece(file.get(), r.way, r.size, read, done));
                ASSERT_EQ(done, expected) << "at " << read.size() - done;
            } while (done != 0);
            ASSERT_TRUE(readPiece(file.get(), r.way, r.size, read, done));
            EXPECT_EQ(done, 0u) << "read past the end";
            EXPECT_TRUE(read == data) << "the bytes differ from the file's";
        }
    }
}

// While the file is open, one reader beside the caller, at the caller's priority, and never
// more than the ring ahead of it; the close ends it with hardly a byte read after it.
TEST(ReadAhead, TheReaderStaysWithinTheRingAndEndsWithTheClose) {
    TempDir dir;
    const fs::path path = dir / "data";
    const Bytes data = test::randomBytes(64 << 20, 31);
    test::writeFile(path, data);
    struct Case {
        const char* what;
        std::size_t pieces; // read before the close
    };
    const Case cases[] = {
        {"close after the first piece", 1},
        {"close after a few blocks of the ring", 40},
        {"close after several rings", 700},
        {"close at the end", data.size() / kPiece + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On a thread of its own, one step below the process: a reader at the process's
        // priority instead of the caller's shows.
        std::thread([&] {
            const id_t self = static_cast<id_t>(gettid());
            ASSERT_EQ(setpriority(PRIO_PROCESS, self, getpriority(PRIO_PROCESS, self) + 1), 0);
            const std::int64_t readBefore = test::bytesReadByProcess();
            OpenFile file(path);
            ASSERT_NE(file.get(), nullptr);
            const pid_t reader = theReader();
            ASSERT_NE(reader, -1) << "no reader, or more than one";
            EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(reader)),
                      getpriority(PRIO_PROCESS, self))
                << "the reader runs at another priority than the caller";
            Bytes read;
            std::int64_t furthestAhead = 0;
            for (std::size_t k = 0; k < c.pieces; ++k) {
                std::uint32_t done = 0;
                ASSERT_TRUE(readPiece(file.get(), Way::Lent, kPiece, read, done));
                const std::int64_t ahead =
                    test::filePosition(path) - static_cast<std::int64_t>(read.size());
                furthestAhead = std::max(furthestAhead, ahead);
                ASSERT_GE(ahead, 0) << "handed out more than was read";
                EXPECT_EQ(test::readerThreads(kReaderName), std::vector<pid_t>{reader});
            }
            EXPECT_LE(furthestAhead, kRing) << "read further ahead than the ring holds";
            file.close();
            const std::int64_t readDuring = test::bytesReadByProcess() - readBefore;
            // The process's own reads of /proc files while this ran are well under the slack.
            EXPECT_LE(readDuring, static_cast<std::int64_t>(read.size()) + kRing + 65536)
                << "read on after the close";
            EXPECT_TRUE(test::readerThreads(kReaderName).empty())
                << "the reader outlived the close";
            EXPECT_EQ(liveFileReaders(), 0u);
            EXPECT_EQ(test::filePosition(path), -1) << "the file is still open";
            EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin()));
        }).join();
    }
}

// The close of an ordinary file waits for the read in flight, which ends in a fraction of a
// millisecond, and not for the grace it would give a read the medium holds: the reader wakes
// it as that read ends. Closed right after its first piece, a file's reader is often still
// filling the ring; whether a read was in flight shows in the bytes the process read across
// the close (a read that ends after the count was taken), and only those closes are weighed.
TEST(ReadAhead, TheCloseOfAnOrdinaryFileWaitsOnlyForTheReadInFlight) {
#if defined(__SANITIZE_THREAD__)
    // Its interception of a read and the end of a thread make each such close take 5 to 11 ms,
    // too near the grace to tell a close that was woken from one that waited it out.
    GTEST_SKIP() << "under ThreadSanitizer a close takes nearly as long as the grace";
#endif
    TempDir dir;
    const fs::path path = dir / "data";
    test::writeFile(path, test::randomBytes(static_cast<std::size_t>(2 * kRing), 32));
    using Clock = std::chrono::steady_clock;
    constexpr std::size_t kCloses = 11;
    // On a loaded machine with few cores the reader may get no turn between the first piece
    // and the close, so that hardly any close meets a read: the search goes on for a while.
    const auto searchEnd = Clock::now() + std::chrono::seconds(10);
    int opens = 0;
    std::vector<double> closeMs;
    for (; Clock::now() < searchEnd && closeMs.size() < kCloses; ++opens) {
        OpenFile file(path);
        ASSERT_NE(file.get(), nullptr);
        Bytes read;
        std::uint32_t done = 0;
        ASSERT_TRUE(readPiece(file.get(), Way::Lent, kPiece, read, done));
        const std::int64_t before = test::bytesReadByProcess();
        const auto closing = Clock::now();
        file.close();
        const double took =
            std::chrono::duration<double, std::milli>(Clock::now() - closing).count();
        const bool readAcross = test::bytesReadByProcess() - before >= detail::kSmallestRead;
        // A read that a busy machine kept past the grace was handed over and ends on its own.
        ASSERT_TRUE(within10s([] { return liveFileReaders() == 0; }));
        if (readAcross) {
            closeMs.push_back(took);
        }
    }
    if (closeMs.size() < kCloses) {
        GTEST_SKIP() << "only " << closeMs.size() << " of " << opens
                     << " closes met a read in flight in 10 s: the reader got no turn";
    }
    std::sort(closeMs.begin(), closeMs.end());
    EXPECT_LT(closeMs[kCloses / 2], detail::kCloseGrace / 4.0)
        << "ms, the median close with a read in flight; the slowest took " << closeMs.back()
        << " ms";
}

// A read that fails part-way through a real file: the maps of a process, which the kernel
// refuses (ESRCH) once the process is gone. Everything read before the failure is handed out,
// piece by piece, and the failure comes at the piece after.
TEST(ReadAhead, AReadFailingMidFileComesAfterEveryPieceReadBeforeIt) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Many small mappings make a long text: every other page of one area made inaccessible
        // keeps the kernel from merging them.
        close(ready[0]);
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t pages = 20000;
        auto* const area = static_cast<std::uint8_t*>(
            mmap(nullptr, pages * page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        bool ok = area != MAP_FAILED;
        for (std::size_t i = 0; ok && i < pages; i += 2) {
            ok = mprotect(area + i * page, page, PROT_NONE) == 0;
        }
        const char answer = ok ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 'n';
    (void)!read(ready[0], &answer, 1);
    close(ready[0]);
    bool reaped = false;
    struct Reap {
        pid_t child;
        bool& reaped;
        ~Reap() {
            if (!reaped) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
        }
    } reap{child, reaped};
    ASSERT_EQ(answer, 'y') << "the child could not make its mappings";
    const fs::path maps = "/proc/" + std::to_string(child) + "/smaps";

    const OpenFile file(maps);
    ASSERT_NE(file.get(), nullptr) << errorText(lastError());
    Bytes read;
    std::uint32_t done = 0;
    ASSERT_TRUE(readPiece(file.get(), Way::Lent, kPiece, read, done));
    ASSERT_EQ(done, kPiece);
    // With the reader at rest (its ring full) the process goes away; what was read until then
    // is all there is to hand out.
    const std::int64_t readAtTheEnd = restingPosition(maps);
    // The kernel gives such a text a few pages per read, so the ring holds less than its size.
    ASSERT_GT(readAtTheEnd, std::int64_t{kPiece}) << "nothing read ahead of the first piece";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    reaped = true;

    std::size_t pieces = 1;
    setLastError(0);
    while (readPiece(file.get(), Way::Lent, kPiece, read, done)) {
        ASSERT_NE(done, 0u) << "an end instead of the failure, at " << read.size();
        ++pieces;
        if (static_cast<std::int64_t>(read.size()) < readAtTheEnd) {
            ASSERT_EQ(done, kPiece) << "a short piece before the failure, at " << read.size();
        }
    }
    EXPECT_EQ(lastError(), static_cast<ErrorCode>(ESRCH)) << errorText(lastError());
    // Nothing read was lost or handed out twice.
    EXPECT_EQ(static_cast<std::int64_t>(read.size()), readAtTheEnd);
    EXPECT_EQ(pieces, static_cast<std::size_t>((readAtTheEnd + kPiece - 1) / kPiece));
}

// A file changed while it is read: every byte handed out is one the file held, and the end
// fails with kErrorFileChanged when the file's size or modification time moved, as a cut, a
// growth or a write in place moves them. A file renamed over its name, a removal and a chmod
// leave the open file as it was: its end is the end, after every byte of it. The file's time
// is set back a day before each case, so that any write moves it whatever the clock's grain.
TEST(ReadAhead, FileChangedWhileReadFailsAtItsEnd) {
    TempDir dir;
    const fs::path path = dir / "changing";
    const std::size_t size = 3 * static_cast<std::size_t>(kRing) + 12345;
    const Bytes data = test::randomBytes(size, 41);
    const Bytes more = test::randomBytes(kReadAheadBlockSize + 99, 43);
    Bytes grown = data;
    grown.insert(grown.end(), more.begin(), more.end());
    const auto writeInPlace = [&] {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The same bytes again: only the time tells that the file was written.
        EXPECT_EQ(pwrite(fd, data.data(), kPiece, 0), static_cast<ssize_t>(kPiece));
        close(fd);
    };
    // Sets the file's modification time to `when`, or to its own time with the nanoseconds moved
    // by half a second within the same second.
    const auto setModified = [&](const timespec& when) {
        const timespec times[2] = {{0, UTIME_OMIT}, when};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
    };
    const auto modified = [&] {
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        return status.st_mtim;
    };
    // A writer within the second of the last write before the open: the seconds alone are equal.
    const auto writeInTheSameSecond = [&] {
        const timespec atTheOpen = modified();
        writeInPlace();
        setModified({atTheOpen.tv_sec, (atTheOpen.tv_nsec + 500'000'000) % 1'000'000'000});
    };
    // A size that changed under a time that did not: a cut and a write within one tick, or a
    // time set back.
    const auto growUnderTheSameTime = [&] {
        const timespec atTheOpen = modified();
        test::appendFile(path, more);
        setModified(atTheOpen);
    };
    struct Case {
        const char* what;
        std::size_t atPiece;
        std::function<void()> change;
        ErrorCode atTheEnd;
        const Bytes& expected; // what the reading hands out at most
        bool whole;            // and all of it
    };
    const Case cases[] = {
        {"cut to below what was handed out", 2, [&] { fs::resize_file(path, 100); },
         kErrorFileChanged, data, false},
        {"cut inside the ring", 2,
         [&] { fs::resize_file(path, static_cast<std::uintmax_t>(kRing / 2)); }, kErrorFileChanged,
         data, false},
        {"cut past the ring", 2,
         [&] { fs::resize_file(path, static_cast<std::uintmax_t>(2 * kRing + 7)); },
         kErrorFileChanged, data, false},
        {"cut to nothing late in the file", 3 * static_cast<std::size_t>(kRing / kPiece),
         [&] { fs::resize_file(path, 0); }, kErrorFileChanged, data, false},
        {"grown", 2, [&] { test::appendFile(path, more); }, kErrorFileChanged, grown, true},
        {"written in place", 2, writeInPlace, kErrorFileChanged, data, true},
        {"written in place within the same second", 2, writeInTheSameSecond, kErrorFileChanged,
         data, true},
        {"grown under the time it had at the open", 2, growUnderTheSameTime, kErrorFileChanged,
         grown, true},
        {"replaced by a rename", 2,
         [&] {
             test::writeFile(dir / "new", test::randomBytes(5000, 42));
             fs::rename(dir / "new", path);
         },
         0, data, true},
        {"removed", 2, [&] { fs::remove(path); }, 0, data, true},
        {"made readable by its owner alone", 2,
         [&] { fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write); }, 0, data,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(path, data);
        // Some nanoseconds into the second, so that a time moved within the second differs
        // from it in them alone.
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24));
        setModified({modified().tv_sec, 123'456'789});
        const OpenFile file(path);
        ASSERT_NE(file.get(), nullptr);
        Bytes read;
        const ErrorCode failure = readChangedBefore(
            file.get(), c.atPiece,
            [&] {
                // The change meets the reader at rest. A cut during a read may hand that read
                // zeros for bytes the file held: the kernel clears the rest of a large page
                // that the new end falls in, and that page can reach far past the end.
                (void)restingPosition(path);
                c.change();
            },
            read);
        EXPECT_EQ(failure, c.atTheEnd) << errorText(failure);
        ASSERT_GE(read.size(), c.atPiece * kPiece);
        ASSERT_LE(read.size(), c.expected.size());
        if (c.whole) {
            EXPECT_EQ(read.size(), c.expected.size()) << "the failure came before the end";
        }
        EXPECT_TRUE(std::equal(read.begin(), read.end(), c.expected.begin()))
            << "handed out bytes the file did not hold";
    }
}

// The kernel stamps a write from a clock that ticks every few milliseconds, so a file rewritten
// within the tick of the write before it keeps its size and time. Where the file system takes a
// fine-grained stamp once the time has been looked at (as ext4 and tmpfs do on Linux 7.3), the
// look at the open is enough: a rewrite at once after it moves the time. Elsewhere nothing the
// program can see tells, and the test says so.
TEST(ReadAhead, ARewriteRightAfterTheOpenFailsAtTheEnd) {
    TempDir dir;
    const fs::path path = dir / "rewritten";
    const std::size_t size = 2 * static_cast<std::size_t>(kRing) + 777;
    const Bytes data = test::randomBytes(size, 51);
    const Bytes other = test::randomBytes(size, 52);
    const auto rewrite = [&] {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
        close(fd);
    };
    {
        test::writeFile(path, data);
        struct stat before {};
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        rewrite();
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        if (before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
            before.st_mtim.tv_nsec == after.st_mtim.tv_nsec) {
            GTEST_SKIP() << "this file system stamps a write within the tick of the last one "
                            "with the same time, even once the time was looked at";
        }
    }
    for (const std::size_t atPiece : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE("rewritten after piece " + std::to_string(atPiece));
        test::writeFile(path, data);
        const OpenFile file(path);
        ASSERT_NE(file.get(), nullptr);
        Bytes read;
        const ErrorCode failure = readChangedBefore(file.get(), atPiece, rewrite, read);
        EXPECT_EQ(failure, kErrorFileChanged) << errorText(failure);
    }
}

// The ring is all the reading holds: the peak is the same for a file that fills the ring twice
// and for one of a gibibyte (sparse, so its holes cost no disk).
TEST(ReadAheadMemory, PeakDoesNotGrowWithTheFile) {
    TempDir dir;
    test::writeFile(dir / "small", test::randomBytes(2 * static_cast<std::size_t>(kRing) + 5, 51));
    {
        const int fd = open((dir / "huge").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, std::int64_t{1} << 30), 0);
        close(fd);
    }
    static std::uint8_t buffer[kPiece];
    // Writing 5 resets the peak to the present size.
    const auto peakOf = [](const fs::path& path) -> std::int64_t {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush;
        if (!reset) {
            return -1;
        }
        const std::int64_t before = test::procField("/proc/self/status", "VmHWM");
        {
            const OpenFile file(path);
            EXPECT_NE(file.get(), nullptr);
            std::uint32_t done = 0;
            const std::uint8_t* data = nullptr;
            while (readFile(file.get(), buffer, kPiece, &done, &data) && done != 0) {
            }
        }
        return test::procField("/proc/self/status", "VmHWM") - before;
    };
    (void)peakOf(dir / "small"); // the libraries' one-time allocations
    const std::int64_t small = peakOf(dir / "small");
    if (small < 0) {
        GTEST_SKIP() << "the peak cannot be reset here";
    }
    const std::int64_t huge = peakOf(dir / "huge");
    // How much of each block a run touches depends on the pieces the reader chose, and those on
    // how fast the reads were (a loaded machine under a sanitizer reads in small pieces): so
    // either run may have touched anything from a piece to the whole of the ring. A peak that
    // grows with the file is far beyond that.
    EXPECT_LE(huge, small + kRing / 1024) << "KiB: the peak grew with the file";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A sanitizer's shadow of the ring comes on top.
    EXPECT_LE(huge, kRing / 1024 + 4096) << "KiB: more than the ring and the piece";
#endif
}

// A process that may start no thread at all (its user's process limit at 0; root is exempt from
// it, so the child takes another user first) still reads the file, on the caller's thread,
// piece by piece as always.
TEST(ReadAheadFallback, WithoutAThreadTheFileIsReadOnTheCallersThread) {
    // As root the child becomes another user, who may not enter the folders above the tests'
    // own temporary folder (a checkout where only its owner may go); every user enters /tmp.
    TempDir dir(geteuid() == 0 ? fs::path("/tmp") : fs::temp_directory_path());
    const fs::path path = dir / "data";
    const Bytes data = test::randomBytes(2 * static_cast<std::size_t>(kRing) + 777, 61);
    test::writeFile(path, data);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Codes: 0 as expected, 2 threads could not be forbidden, 3 the file is out of reach,
        // 10+ something else happened.
        if (geteuid() == 0) {
            fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
            fs::permissions(path, fs::perms::all, fs::perm_options::add);
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(2);
            }
            if (access(path.c_str(), R_OK) != 0) {
                _exit(3);
            }
        }
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0) {
            _exit(2);
        }
        try {
            std::thread([] {}).join();
            _exit(2);
        } catch (const std::system_error&) {
        }
        const std::size_t threads = test::threadCount();
        File* const file = openFile(path, kReaderName);
        if (file == nullptr) {
            _exit(10);
        }
        int code = 0;
        if (liveFileReaders() != 0 || test::threadCount() != threads) {
            code = 15;
        }
        Bytes read;
        std::uint32_t done = 0;
        while (code == 0) {
            const std::size_t expected = std::min<std::size_t>(kPiece, data.size() - read.size());
            if (!readPiece(file, Way::Lent, kPiece, read, done)) {
                code = 12;
            } else if (done != expected) {
                code = 14;
            } else if (done == 0) {
                break;
            }
        }
        closeFile(file);
        if (code == 0 && read != data) {
            code = 11;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "threads cannot be forbidden here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3 out of the other user's reach, 10 not opened, "
                                         "11 wrong bytes, 12 a read failed, 14 wrong counts, "
                                         "15 a reader ran";
}

// ---- a medium that holds or slows its reads ---------------------------------------------

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// What the wait hook saw: when it was called, and on which call it says stop (1-based). It
// also says stop once the medium's bound is past, so that a read that never comes fails.
struct WaitLog {
    // The hook may not throw, so its record never grows: once it is full the hook says stop,
    // far past any count a test expects.
    static constexpr std::size_t kMostCalls = 1000;
    explicit WaitLog(const test::MediumMount& medium) : medium(medium) {
        calls.reserve(kMostCalls);
    }
    const test::MediumMount& medium;
    std::vector<Clock::time_point> calls;
    std::size_t stopAt = 0;
    Clock::time_point stopped;
    static bool call(void* context) noexcept {
        auto& log = *static_cast<WaitLog*>(context);
        if (log.calls.size() == kMostCalls || log.medium.expired()) {
            return false;
        }
        log.calls.push_back(Clock::now());
        if (log.calls.size() == log.stopAt) {
            log.stopped = Clock::now();
            return false;
        }
        return true;
    }
};

// Reads `file` in engine-sized pieces with `log` as the wait hook until a read fails; the bytes
// handed out before go to `read`.
void readUntilStopped(File* file, WaitLog& log, Bytes& read) {
    static std::uint8_t buffer[kPiece];
    for (;;) {
        std::uint32_t done = 0;
        const std::uint8_t* data = nullptr;
        if (!readFile(file, buffer, kPiece, &done, &data, {&WaitLog::call, &log})) {
            return;
        }
        ASSERT_NE(done, 0u) << "the end came before the held read";
        read.insert(read.end(), data, data + done);
    }
}

// The heap's bytes in use, or 0 where a sanitizer's allocator keeps them to itself.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class OnAMedium : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FMedium.unavailable().empty()) {
            GTEST_SKIP() << FMedium.unavailable();
        }
        ASSERT_FALSE(HasFailure()) << "the medium did not mount";
    }
    test::MediumMount FMedium;
};

// Held in the middle of a block: the bytes before it come whole, the hook is called at its
// interval while the read waits, with no lock held (the status asks the medium meanwhile),
// and its first false ends the read at once with kErrorReadStopped.
TEST_F(OnAMedium, AHeldReadCallsTheWaitAtItsIntervalUntilItSaysStop) {
    const Bytes data = test::randomBytes(6 << 20, 61);
    test::writeFile(FMedium.backing() / "data", data);
    constexpr std::int64_t kHeldAt = (3 << 20) + 12345;
    FMedium.command("stall " + std::to_string(kHeldAt) + " data");
    OpenFile file(FMedium.mount() / "data");
    ASSERT_NE(file.get(), nullptr);
    WaitLog log(FMedium);
    log.stopAt = 6;
    Bytes read;
    readUntilStopped(file.get(), log, read);
    const auto returned = Clock::now();
    EXPECT_EQ(lastError(), kErrorReadStopped);
    ASSERT_EQ(log.calls.size(), log.stopAt) << "the read went on after the hook said stop";
    EXPECT_EQ(FMedium.field("stalled"), 1) << "the read ended without the hook";
    // Whatever the reader's pieces, only the one that reaches the held byte is missing.
    EXPECT_LE(static_cast<std::int64_t>(read.size()), kHeldAt);
    EXPECT_GT(static_cast<std::int64_t>(read.size()), kHeldAt - kReadAheadBlockSize);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin()));
    std::vector<double> gaps;
    for (std::size_t k = 1; k < log.calls.size(); ++k) {
        gaps.push_back(Ms(log.calls[k] - log.calls[k - 1]).count());
        EXPECT_GE(gaps.back(), kReadWaitInterval) << "call " << k + 1 << " came early";
    }
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LE(gaps[gaps.size() / 2], 2.0 * kReadWaitInterval) << "ms, the median gap";
    EXPECT_LT(Ms(returned - log.stopped).count(), kReadWaitInterval)
        << "ms from the hook's stop to the read's return";
    FMedium.command("go");
}

// The close finds the read held: it returns at once after a wait the caller stopped, after its
// grace when the reader alone was waiting (reading ahead). Either way the reader keeps the
// descriptor and its thread until the medium answers, then ends on its own and takes
// everything with it.
TEST_F(OnAMedium, TheCloseLeavesAHeldReadToTheReaderWhichEndsWhenTheMediumAnswers) {
    const Bytes data = test::randomBytes(3 << 20, 62);
    test::writeFile(FMedium.backing() / "data", data);
    // The libraries' one-time allocations of a read, before anything is counted; bounded with
    // the medium, as a reader that never hands a block over would hold it.
    {
        OpenFile warm(FMedium.backing() / "data");
        Bytes all;
        std::uint32_t done = 0;
        const ReadWait untilExpired{&test::MediumMount::untilExpired, &FMedium};
        while (readPiece(warm.get(), Way::Lent, kPiece, all, done, untilExpired) && done != 0) {
        }
    }
    struct Case {
        const char* what;
        bool stopWait; // the caller waits and stops; else it reads nothing and only closes
        double leastMs, mostMs;
    };
    // The most is well under the 200 ms a cancel may take in all.
    const Case cases[] = {
        {"after a stopped wait", true, 0, detail::kCloseGrace},
        {"while the reader reads ahead", false, detail::kCloseGrace, detail::kCloseGrace + 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t descriptors = test::openDescriptors();
        const std::size_t threads = test::threadCount();
        const std::size_t heap = heapInUse();
        FMedium.command("stall " + std::to_string((1 << 20) + 1) + " data");
        OpenFile file(FMedium.mount() / "data");
        ASSERT_NE(file.get(), nullptr);
        if (c.stopWait) {
            WaitLog log(FMedium);
            log.stopAt = 1;
            Bytes read;
            readUntilStopped(file.get(), log, read);
            EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin()));
        }
        EXPECT_EQ(FMedium.command("wait stalled 10000").rfind("ok", 0), 0u);

        const auto closing = Clock::now();
        file.close();
        const double closeMs = Ms(Clock::now() - closing).count();
        EXPECT_GE(closeMs, c.leastMs) << "ms: the close gave the read no grace";
        EXPECT_LT(closeMs, c.mostMs) << "ms: the close waited for the held read";
        EXPECT_EQ(liveFileReaders(), 1u);
        EXPECT_EQ(test::readerThreads(kReaderName).size(), 1u);
        EXPECT_EQ(FMedium.field("open"), 1) << "the held read lost its descriptor";
        EXPECT_EQ(FMedium.field("stalled"), 1);

        FMedium.command("go");
        EXPECT_TRUE(within10s([] { return liveFileReaders() == 0; }))
            << "the reader did not end when the medium answered";
        EXPECT_TRUE(within10s([&] {
            return test::readerThreads(kReaderName).empty() && test::threadCount() == threads;
        })) << "its thread is still there";
        EXPECT_EQ(FMedium.command("wait closed 10000").rfind("ok", 0), 0u);
        EXPECT_EQ(test::openDescriptors(), descriptors);
        if (heap != 0) { // else the sanitizer's own leak check at the exit has the last word
            EXPECT_LT(heapInUse(), heap + 65536) << "bytes: the ring was not freed";
        }
    }
}

// The reader a close leaves a held read to closes its descriptor when that read ends, and not
// before: a number closed early goes to the next file the process opens (the lowest free one),
// and the reader's close at its end then takes that file's descriptor away. The medium cannot
// tell, the kernel keeping its file open while the read is in flight; the next file shows it.
TEST_F(OnAMedium, TheHandedOverReaderClosesItsOwnDescriptorAtItsEndAndNoOther) {
    test::writeFile(FMedium.backing() / "data", test::randomBytes(3 << 20, 64));
    TempDir dir;
    const fs::path nextPath = dir / "next";
    const Bytes next = test::randomBytes(100000, 65);
    test::writeFile(nextPath, next);
    FMedium.command("stall " + std::to_string((1 << 20) + 1) + " data");
    OpenFile file(FMedium.mount() / "data");
    ASSERT_NE(file.get(), nullptr);
    ASSERT_EQ(FMedium.command("wait stalled 10000").rfind("ok", 0), 0u);
    const int held = test::descriptorOf(FMedium.mount() / "data");
    ASSERT_GE(held, 0);
    file.close();
    ASSERT_EQ(liveFileReaders(), 1u) << "the close did not hand the held read over";
    EXPECT_EQ(test::descriptorOf(FMedium.mount() / "data"), held)
        << "the held read's descriptor was closed with the file";

    const int fd = open(nextPath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct CloseNext {
        int fd;
        ~CloseNext() {
            if (fd >= 0) {
                close(fd);
            }
        }
    } closeNext{fd};
    FMedium.command("go");
    ASSERT_TRUE(within10s([] { return liveFileReaders() == 0; }))
        << "the reader did not end when the medium answered";
    EXPECT_EQ(FMedium.command("wait closed 10000").rfind("ok", 0), 0u)
        << "the reader left its descriptor open";

    struct stat byFd {};
    struct stat byName {};
    ASSERT_EQ(stat(nextPath.c_str(), &byName), 0);
    if (fstat(fd, &byFd) != 0) {
        closeNext.fd = -1; // closed already, and its number may be another's by now
        FAIL() << "the reader closed the next file's descriptor " << fd
               << (fd == held ? ", which had the held read's number" : "");
    }
    EXPECT_TRUE(byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino)
        << "descriptor " << fd << " is no longer the next file";
    Bytes back(next.size() + 1);
    const ssize_t count = pread(fd, back.data(), back.size(), 0);
    ASSERT_EQ(count, static_cast<ssize_t>(next.size())) << std::strerror(errno);
    back.resize(next.size());
    EXPECT_TRUE(back == next) << "the next file reads other bytes";
}

// A medium that answers every try of a read with EINTR: the reader tries again, but within its
// bounds, then fails like any failing read, after every byte before the failing one; the close
// then finds nothing running. Each try is one request that fails at its start (the reads before
// end where the failure begins), so the medium's count of failed requests counts the tries.
TEST_F(OnAMedium, AReadInterruptedAgainAndAgainFailsWithEINTR) {
    const Bytes data = test::randomBytes(6 << 20, 66);
    test::writeFile(FMedium.backing() / "data", data);
    struct Case {
        const char* what;
        std::int64_t at;
        unsigned delayMs; // each request's, before it fails
        std::int64_t mostTries;
    };
    constexpr unsigned kSlowTry = 10;
    const Case cases[] = {
        {"every try interrupted at once", 5000000, 0, detail::kMostInterruptions},
        // Every try after the first starts within detail::kSlowRead of the first interruption.
        {"every try slow", 100000, kSlowTry, detail::kSlowRead / kSlowTry + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMedium.command("pass");
        FMedium.command("delay " + std::to_string(c.delayMs) + " data");
        FMedium.command("fail " + std::to_string(c.at) + " EINTR data");
        const std::int64_t failedBefore = FMedium.field("failed");
        OpenFile file(FMedium.mount() / "data");
        ASSERT_NE(file.get(), nullptr);
        // Far longer than the whole read takes under a sanitizer on two cores; a reader that
        // never gives up is stopped here instead.
        WaitLog log(FMedium);
        log.stopAt = 200;
        Bytes read;
        readUntilStopped(file.get(), log, read);
        EXPECT_EQ(lastError(), static_cast<ErrorCode>(EINTR)) << errorText(lastError());
        const std::int64_t tries = FMedium.field("failed") - failedBefore;
        EXPECT_GE(tries, 2) << "an interrupted read was not tried again";
        EXPECT_LE(tries, c.mostTries) << "tries of the interrupted read";
        EXPECT_EQ(static_cast<std::int64_t>(read.size()), c.at);
        EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin()));
        const std::int64_t requests = FMedium.field("requests");
        file.close();
        EXPECT_EQ(liveFileReaders(), 0u) << "the reader outlived the close";
        EXPECT_EQ(FMedium.command("wait closed 10000").rfind("ok", 0), 0u);
        EXPECT_EQ(FMedium.field("requests"), requests) << "read on after the failure";
    }
}

// The read the close leaves to the reader comes back interrupted: the reader tries no more and
// ends, and the medium sees no request after the held one. The failure starts where the first
// block ends, so the held request is the one that fails, and the reader gets there whatever its
// pieces, with the caller reading nothing.
TEST_F(OnAMedium, AfterTheCloseAnInterruptedReadIsNotTriedAgain) {
    test::writeFile(FMedium.backing() / "data", test::randomBytes(3 << 20, 67));
    constexpr std::int64_t kAt = kReadAheadBlockSize;
    FMedium.command("fail " + std::to_string(kAt) + " EINTR data");
    FMedium.command("stall " + std::to_string(kAt) + " data");
    OpenFile file(FMedium.mount() / "data");
    ASSERT_NE(file.get(), nullptr);
    ASSERT_EQ(FMedium.command("wait stalled 10000").rfind("ok", 0), 0u);
    file.close();
    ASSERT_EQ(liveFileReaders(), 1u) << "the close did not hand the held read over";
    const std::int64_t requests = FMedium.field("requests");
    FMedium.command("go");
    EXPECT_TRUE(within10s([] { return liveFileReaders() == 0; }))
        << "the reader did not end; the medium has had " << FMedium.field("requests") - requests
        << " more requests";
    EXPECT_EQ(FMedium.command("wait closed 10000").rfind("ok", 0), 0u);
    EXPECT_EQ(FMedium.field("requests"), requests) << "tried again after the close";
    EXPECT_EQ(FMedium.field("failed"), 1);
}

// While each read takes longer than detail::kSlowRead the reader asks for detail::kSmallestRead
// bytes at a time; once the medium is fast again it grows back to whole blocks. Each read() is one
// request here (--max-read of a block), so the medium's latest request is the reader's piece.
TEST(ReadAheadOnASlowMedium, PiecesShrinkWhileTheMediumIsSlowAndGrowBackAfter) {
    test::MediumMount medium({"--max-read", std::to_string(kReadAheadBlockSize)});
    if (!medium.unavailable().empty()) {
        GTEST_SKIP() << medium.unavailable();
    }
    const Bytes data = test::randomBytes(24 << 20, 63);
    test::writeFile(medium.backing() / "data", data);
    medium.command("delay " + std::to_string(detail::kSlowRead + 15) + " data");
    const ReadWait untilExpired{&test::MediumMount::untilExpired, &medium};
    OpenFile file(medium.mount() / "data");
    ASSERT_NE(file.get(), nullptr);
    Bytes read;
    std::uint32_t done = 0;
    std::vector<std::int64_t> slowPieces;
    while (read.size() < (2u << 20)) {
        ASSERT_TRUE(readPiece(file.get(), Way::Lent, kPiece, read, done, untilExpired));
        if (read.size() > kReadAheadBlockSize + kPiece) { // after the first, slow block
            slowPieces.push_back(medium.field("last"));
        }
    }
    EXPECT_EQ(medium.field("largest"), kReadAheadBlockSize) << "the first read was not a block";
    for (const std::int64_t piece : slowPieces) {
        EXPECT_EQ(piece, detail::kSmallestRead) << "a piece of a slow medium";
    }
    medium.command("pass");
    bool grown = false;
    while (!grown && done != 0) {
        ASSERT_TRUE(readPiece(file.get(), Way::Lent, kPiece, read, done, untilExpired));
        grown = medium.field("last") == kReadAheadBlockSize;
    }
    EXPECT_TRUE(grown) << "the pieces stayed small on a fast medium";
    while (done != 0) {
        ASSERT_TRUE(readPiece(file.get(), Way::Copied, kPiece, read, done, untilExpired));
    }
    EXPECT_TRUE(read == data) << "the bytes differ across the changes of piece";
}

} // namespace
