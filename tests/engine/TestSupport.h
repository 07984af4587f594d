// Helpers shared by the engine's tests: a temporary folder, file contents, descriptor counts
// and in-memory digests to compare the engine's results with.
#pragma once

#include "digest/BytesToHex.h"
#include "platform/crypt/ScopedHash.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder for one test, removed with everything in it afterwards: in the tests' own
// temporary folder, or in `base`.
class TempDir {
public:
    explicit TempDir(const fs::path& base = fs::temp_directory_path()) {
        std::string pattern = (base / "orvalis-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        FPath = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(FPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return FPath; }
    fs::path operator/(std::string_view name) const { return FPath / name; }

private:
    fs::path FPath;
};

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes data(size);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return data;
}

inline void writeFile(const fs::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

inline void appendFile(const fs::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

inline std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Threads of this process, and those among them that carry a file reader's name.
inline std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

inline std::vector<pid_t> readerThreads(std::string_view readerName) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == readerName) {
            found.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
        }
    }
    return found;
}

// The value of a "key:" line of a /proc file, or -1.
inline std::int64_t procField(const fs::path& file, std::string_view key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == ':') {
            return std::stoll(line.substr(key.size() + 1));
        }
    }
    return -1;
}

// This process's open descriptor of `path`, or -1 when none is open.
inline int descriptorOf(const fs::path& path) {
    const fs::path target = fs::weakly_canonical(path);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == target) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return -1;
}

// Where the system says that descriptor stands (the reader's position), or -1.
inline std::int64_t filePosition(const fs::path& path) {
    const int fd = descriptorOf(path);
    return fd < 0 ? -1 : procField("/proc/self/fdinfo/" + std::to_string(fd), "pos");
}

// Bytes all threads of this process have had from read() so far.
inline std::int64_t bytesReadByProcess() {
    return procField("/proc/self/io", "rchar");
}

inline std::string hexOf(const Bytes& value) {
    return BytesToHex(value.data(), static_cast<std::int32_t>(value.size()));
}

inline std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

// The digest of bytes in memory through the providers, for comparing with what the engine
// computes from a file. An empty text when the providers refuse.
inline std::string memoryDigest(std::uint32_t type, std::uint32_t algId, const Bytes& data) {
    platform::ScopedHash hash(type, algId);
    EXPECT_TRUE(hash.valid());
    EXPECT_TRUE(hash.add(data));
    return hexOf(hash.value());
}

// A child process that holds a write lock on a file until told to go.
class LockingChild {
public:
    explicit LockingChild(const fs::path& path) {
        int ready[2];
        int go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) {
            throw std::runtime_error("pipe");
        }
        FPid = fork();
        if (FPid == 0) {
            close(ready[0]);
            close(go[1]); // or the wait below never sees the end of the pipe
            const int fd = open(path.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char answer = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &answer, 1);
            char ignored;
            (void)!read(go[0], &ignored, 1);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        FGo = go[1];
        char answer = 'n';
        (void)!read(ready[0], &answer, 1);
        close(ready[0]);
        FLocked = answer == 'y';
    }
    ~LockingChild() {
        close(FGo);
        waitpid(FPid, nullptr, 0);
    }
    LockingChild(const LockingChild&) = delete;
    LockingChild& operator=(const LockingChild&) = delete;
    bool locked() const { return FLocked; }

private:
    pid_t FPid = -1;
    int FGo = -1;
    bool FLocked = false;
};

} // namespace test
