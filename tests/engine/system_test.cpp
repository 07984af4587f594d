// Tests of the operating-system layer: last error and its texts, the input file and its
// refusals, sharing with other processes, thread priority, tick count and the heap.
#include "TestSupport.h"

#include "platform/Exception.h"
#include "platform/system/ErrorText.h"
#include "platform/system/File.h"
#include "platform/system/Heap.h"
#include "platform/system/Thread.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <locale.h>
#include <map>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace platform;
namespace fs = std::filesystem;
using test::Bytes;
using test::LockingChild;
using test::TempDir;

TEST(ErrorText, EveryCodeGivesASentence) {
    const ErrorCode codes[] = {0,
                               kErrorProviderNotFound,
                               kErrorAlgorithmNotOffered,
                               kErrorInvalidHandle,
                               kErrorHashFinished,
                               kErrorBufferTooSmall,
                               kErrorHashFailed,
                               kErrorNotRegularFile,
                               kErrorFileLocked,
                               kErrorReadStopped,
                               kErrorFileChanged,
                               ENOENT,
                               EACCES,
                               EISDIR,
                               ENOMEM,
                               EIO,
                               EAGAIN,
                               ENOSPC,
                               EROFS,
                               0x4F52FFFF,
                               0xFFFF,
                               0xFFFFFFFF};
    for (ErrorCode code : codes) {
        SCOPED_TRACE(code);
        const std::string text = errorText(code);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text.front() >= 'A' && text.front() <= 'Z') << text;
        EXPECT_EQ(text.back(), '.') << text;
    }
}

TEST(ErrorText, OwnTextsForTheProvidersAndCommonFileErrors) {
    // Each of these must say something of its own: not the C library's bare wording and not
    // the text for an unknown code.
    const ErrorCode codes[] = {kErrorProviderNotFound,
                               kErrorAlgorithmNotOffered,
                               kErrorNotRegularFile,
                               kErrorFileLocked,
                               kErrorFileChanged,
                               ENOENT,
                               EACCES,
                               EISDIR,
                               ENOMEM,
                               EIO,
                               EAGAIN};
    const std::string unknown = errorText(0x4F52FFFF);
    std::vector<std::string> seen;
    for (ErrorCode code : codes) {
        SCOPED_TRACE(code);
        const std::string text = errorText(code);
        EXPECT_NE(text.find(' '), std::string::npos);
        EXPECT_EQ(text.find("unknown error"), std::string::npos) << text;
        if (code < 0x10000) {
            EXPECT_NE(text, std::string(strerror(static_cast<int>(code))) + ".");
        }
        for (const std::string& other : seen) {
            EXPECT_NE(text, other);
        }
        seen.push_back(text);
    }
    EXPECT_NE(unknown.find("0x4F52FFFF"), std::string::npos) << unknown;
}

TEST(ErrorText, OtherErrnoValuesUseTheLibraryText) {
    EXPECT_EQ(errorText(ENOSPC), "No space left on device.");
    EXPECT_NE(errorText(0xFFFF).find("0x0000FFFF"), std::string::npos);
}

// The language of the user: the C library's texts come in the locale's language as the system
// words them, our own pass through the caller's lookup, number and all.
TEST(ErrorText, InTheUsersLanguage) {
    // Made by the test run (tests/support/make-locales.sh), found through LOCPATH.
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    if (german == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale (LOCPATH=" << (getenv("LOCPATH") ?: "") << ")";
    }
    // The C library looks at LANGUAGE before the locale, as a session's settings may ask.
    const std::string language = getenv("LANGUAGE") ?: "";
    unsetenv("LANGUAGE");
    const locale_t before = uselocale(german);
    const auto germanLookup = [](const char* text) -> std::string {
        const std::string_view english = text;
        if (english ==
            "The file does not exist. Check its name and folder, then choose it again.") {
            return "Die Datei ist nicht vorhanden.";
        }
        if (english == "An unknown error has occurred (code %1).") {
            return "Unbekannter Fehler (Code %1).";
        }
        return "Ohne Stelle für die Zahl";
    };
    EXPECT_EQ(errorText(EREMOTEIO), "Ein-/Ausgabefehler der Gegenstelle (remote).");
    EXPECT_EQ(errorText(ENOSPC), "Auf dem Gerät ist kein Speicherplatz mehr verfügbar.");
    EXPECT_EQ(errorText(ENOENT),
              "The file does not exist. Check its name and folder, then choose it again.");
    EXPECT_EQ(errorText(ENOENT, germanLookup), "Die Datei ist nicht vorhanden.");
    EXPECT_EQ(errorText(ENOSPC, germanLookup),
              "Auf dem Gerät ist kein Speicherplatz mehr verfügbar.");
    EXPECT_EQ(errorText(0x4F52FFFF, germanLookup), "Unbekannter Fehler (Code 0x4F52FFFF).");
    uselocale(before);
    freelocale(german);
    if (!language.empty()) {
        setenv("LANGUAGE", language.c_str(), 1);
    }

    // A lookup that lost the number's place still shows the number.
    EXPECT_EQ(errorText(0x4F52FFFF, [](const char*) -> std::string { return "Verloren."; }),
              "Verloren. 0x4F52FFFF");
    EXPECT_EQ(errorText(ENOSPC), "No space left on device.");
}

TEST(LastError, BelongsToTheCallingThread) {
    setLastError(ENOENT);
    ErrorCode seenByOther = 1;
    std::thread other([&] {
        seenByOther = lastError();
        setLastError(EIO);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(lastError(), static_cast<ErrorCode>(ENOENT));
}

TEST(LastError, SuccessAndReleaseLeaveItAlone) {
    TempDir dir;
    test::writeFile(dir / "f", test::bytesOf("hello"));
    setLastError(0x12345);
    File* const file = openFile(dir / "f");
    ASSERT_NE(file, nullptr);
    std::uint8_t buffer[16];
    std::uint32_t done = 0;
    ASSERT_TRUE(readFile(file, buffer, sizeof buffer, &done));
    // The descriptor taken away behind the handle's back: the close fails inside, and must still
    // say nothing.
    ASSERT_EQ(close(test::descriptorOf(dir / "f")), 0);
    closeFile(file);
    closeFile(nullptr);
    EXPECT_EQ(lastError(), 0x12345u);
}

TEST(File, ReadsFrontToBackUntilZero) {
    TempDir dir;
    const Bytes data = test::randomBytes(100000, 1);
    test::writeFile(dir / "data", data);
    const std::size_t before = test::openDescriptors();
    File* const file = openFile(dir / "data");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fileSize(file), 100000);
    const int fd = test::descriptorOf(dir / "data");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    Bytes read;
    std::uint8_t buffer[32768];
    for (;;) {
        std::uint32_t done = 99;
        ASSERT_TRUE(readFile(file, buffer, sizeof buffer, &done));
        if (done == 0) {
            break;
        }
        read.insert(read.end(), buffer, buffer + done);
    }
    EXPECT_EQ(read, data);
    closeFile(file);
    EXPECT_EQ(test::openDescriptors(), before);
}

// The bytes are lent where the reader put them, and each of its blocks starts on a page: the
// kernel's copy into a destination a few bytes off a page runs several times slower.
TEST(File, LentBytesAreTheFilesAndEachRingBlockStartsOnAPage) {
    TempDir dir;
    const Bytes data = test::randomBytes(2 * kReadAheadBlockSize + 40000, 2);
    test::writeFile(dir / "data", data);
    File* const file = openFile(dir / "data");
    ASSERT_NE(file, nullptr);
    Bytes read;
    std::uint8_t buffer[32768];
    std::size_t blockStarts = 0;
    for (;;) {
        std::uint32_t done = 0;
        const std::uint8_t* bytes = nullptr;
        ASSERT_TRUE(readFile(file, buffer, sizeof buffer, &done, &bytes));
        if (done == 0) {
            break;
        }
        if (read.size() % kReadAheadBlockSize == 0) {
            ++blockStarts;
            EXPECT_NE(bytes, buffer) << "not lent at " << read.size();
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % kReadAheadBlockAlignment, 0u)
                << "block at " << read.size();
        }
        read.insert(read.end(), bytes, bytes + done);
    }
    closeFile(file);
    EXPECT_EQ(blockStarts, 3u);
    EXPECT_EQ(read, data);
}

TEST(File, NullHandleIsRefused) {
    std::uint8_t buffer[16];
    std::uint32_t done = 7;
    setLastError(0);
    EXPECT_FALSE(readFile(nullptr, buffer, sizeof buffer, &done));
    EXPECT_EQ(lastError(), kErrorInvalidHandle);
    EXPECT_EQ(done, 7u);
    EXPECT_EQ(fileSize(nullptr), 0);
}

// The names of this process's threads, by thread id.
std::map<pid_t, std::string> threadNames() {
    std::map<pid_t, std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) {
            names[static_cast<pid_t>(std::stol(entry.path().filename().string()))] = name;
        }
    }
    return names;
}

// The reader is the one thread the open adds; it takes the name it is given, cut to what the
// system keeps, or keeps the one it inherits from the thread that opened the file.
TEST(File, ReaderThreadTakesTheGivenName) {
    TempDir dir;
    test::writeFile(dir / "data", test::randomBytes(1000, 3));
    // ThreadSanitizer starts a thread of its own with the program's first one.
    std::thread([] {}).join();
    const std::string inherited = threadNames().at(static_cast<pid_t>(gettid()));
    struct Case {
        const char* given;
        std::string expected;
    };
    const Case cases[] = {
        {"test-reader", "test-reader"},
        {"fifteen-bytes-x", "fifteen-bytes-x"},
        {"a-reader-named-at-length", "a-reader-named-"},
        {"", inherited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const std::map<pid_t, std::string> before = threadNames();
        File* const file = openFile(dir / "data", c.given);
        ASSERT_NE(file, nullptr);
        std::vector<std::string> added;
        for (const auto& [id, name] : threadNames()) {
            if (before.count(id) == 0) {
                added.push_back(name);
            }
        }
        closeFile(file);
        EXPECT_EQ(added, std::vector<std::string>{c.expected});
    }
}

// Every item the open must refuse, with the code it must leave; none may block.
TEST(File, RefusesWhatCannotBeReadToItsEnd) {
    TempDir dir;
    test::writeFile(dir / "file", test::bytesOf("x"));
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "missing", dir / "dangling");

    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* what;
        fs::path path;
        ErrorCode error;
    };
    const Case cases[] = {
        {"missing file", dir / "missing", ENOENT},
        {"empty path", fs::path(), ENOENT},
        {"folder", dir / "folder", EISDIR},
        {"root folder", "/", EISDIR},
        {"dangling symlink", dir / "dangling", ENOENT},
        {"path through a file", dir / "file" / "below", ENOTDIR},
        {"FIFO without a writer", dir / "fifo", kErrorNotRegularFile},
        {"character device /dev/null", "/dev/null", kErrorNotRegularFile},
        {"endless device /dev/zero", "/dev/zero", kErrorNotRegularFile},
        {"terminal /dev/tty", "/dev/tty", kErrorNotRegularFile},
        {"socket", dir / "socket", kErrorNotRegularFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = test::openDescriptors();
        setLastError(0);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(openFile(c.path), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        // A socket, and /dev/tty without a controlling terminal, fail the open itself with
        // ENXIO, whose text is of a device that is not connected.
        EXPECT_EQ(lastError(), c.error) << errorText(lastError());
        EXPECT_FALSE(errorText(lastError()).empty());
        EXPECT_EQ(test::openDescriptors(), before);
    }
    close(listener);
}

TEST(File, UnreadableFileIsRefused) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    test::writeFile(dir / "secret", test::bytesOf("x"));
    fs::permissions(dir / "secret", fs::perms::owner_write);
    // Root reads every file, so the attempt is made as an ordinary user in a child.
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) {
            _exit(3);
        }
        File* const file = openFile(dir / "secret");
        _exit(file == nullptr && lastError() == static_cast<ErrorCode>(EACCES) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "not refused with EACCES";
}

TEST(File, BlockDeviceOpens) {
    for (const char* device : {"/dev/loop0", "/dev/loop1", "/dev/sda", "/dev/vda"}) {
        const int probe = open(device, O_RDONLY | O_NONBLOCK);
        if (probe < 0) {
            continue;
        }
        close(probe);
        File* const file = openFile(device);
        EXPECT_NE(file, nullptr) << device << ": " << errorText(lastError());
        closeFile(file);
        return;
    }
    GTEST_SKIP() << "no readable block device here";
}

TEST(File, ProcMemOpensButFailsToRead) {
    File* const file = openFile("/proc/self/mem");
    ASSERT_NE(file, nullptr) << errorText(lastError());
    std::uint8_t buffer[32768];
    std::uint32_t done = 7;
    setLastError(0);
    EXPECT_FALSE(readFile(file, buffer, sizeof buffer, &done));
    EXPECT_EQ(lastError(), static_cast<ErrorCode>(EIO));
    closeFile(file);
}

TEST(File, WriterHoldingALockKeepsUsOut) {
    TempDir dir;
    test::writeFile(dir / "busy", test::bytesOf("being written"));
    {
        LockingChild writer(dir / "busy");
        ASSERT_TRUE(writer.locked());
        const std::size_t before = test::openDescriptors();
        EXPECT_EQ(openFile(dir / "busy"), nullptr);
        EXPECT_EQ(lastError(), kErrorFileLocked);
        EXPECT_EQ(test::openDescriptors(), before);
    }
    File* const file = openFile(dir / "busy");
    EXPECT_NE(file, nullptr) << "the lock was gone";
    closeFile(file);
}

TEST(File, WhileOpenOtherReadersMayReadButWritersCannotLock) {
    TempDir dir;
    test::writeFile(dir / "shared", test::bytesOf("shared"));
    File* const first = openFile(dir / "shared");
    ASSERT_NE(first, nullptr);
    File* const second = openFile(dir / "shared");
    EXPECT_NE(second, nullptr) << "a second reader was refused";
    {
        LockingChild writer(dir / "shared");
        EXPECT_FALSE(writer.locked());
    }
    closeFile(second);
    closeFile(first);
    LockingChild writer(dir / "shared");
    EXPECT_TRUE(writer.locked()) << "the read lock outlived the close";
}

TEST(ThreadPriority, TwoStepsAboveTheProcessAndNoFurther) {
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    std::thread worker([base] {
        const id_t self = static_cast<id_t>(gettid());
        const int before = getpriority(PRIO_PROCESS, self);
        raiseThreadPriority();
        const int after = getpriority(PRIO_PROCESS, self);
        raiseThreadPriority();
        raiseThreadPriority();
        EXPECT_EQ(getpriority(PRIO_PROCESS, self), after) << "raised again on a later call";
        rlimit limit{};
        getrlimit(RLIMIT_NICE, &limit);
        const bool mayRaise = geteuid() == 0 || 20 - static_cast<int>(limit.rlim_cur) <= base - 2;
        EXPECT_EQ(after, mayRaise ? base - 2 : before);
    });
    worker.join();
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())), base)
        << "another thread's raise reached the process";
}

TEST(TickCount, CountsMilliseconds) {
    const std::uint32_t start = tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const std::uint32_t elapsed = tickCount() - start;
    EXPECT_GE(elapsed, 120u);
    EXPECT_LT(elapsed, 5000u);
}

TEST(ProcessHeap, AllocatesAndThrowsWhenMemoryRunsOut) {
    std::pmr::memory_resource* heap = processHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap, processHeap());
    void* block = heap->allocate(32768);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, 32768);
    heap->deallocate(block, 32768);

    setLastError(0);
    try {
        (void)heap->allocate(std::size_t{1} << 62);
        FAIL() << "an impossible allocation succeeded";
    } catch (const EOutOfMemory& e) {
        EXPECT_FALSE(e.Message().empty());
        EXPECT_EQ(lastError(), static_cast<ErrorCode>(ENOMEM));
    }
}

} // namespace
