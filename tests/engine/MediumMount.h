// The test medium (tests/medium), a FUSE file system whose reads can be delayed, held and
// failed, mounted over a folder of one test's own and steered with its `ctl` command.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test {

// A test that meets a fault of the reader can wait for ever: for a read the medium holds when
// the wait hook is never called, or for a block a reader never hands over. So each mount bounds
// its test: kBound after the mount, the test fails, the medium lets every read go and ends, and
// expired() turns true, which the tests' wait hooks answer with a stop. The test then fails on
// its own within the bound rather than at ctest's time-out.
class MediumMount {
public:
    // The slowest medium test takes 8 s under ThreadSanitizer on two cores, 2 s without.
    static constexpr std::chrono::seconds kBound{60};

    // Mounts backing() on mount(); unavailable() then says why it could not, when it could not.
    // `options` go before the folders, as `--max-read 1048576`.
    explicit MediumMount(std::vector<std::string> options = {}) {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            FUnavailable = "no /dev/fuse open to this user, so no FUSE file system can be mounted";
            return;
        }
        fs::create_directory(backing());
        fs::create_directory(mount());
        std::vector<std::string> words{ORVALIS_TEST_MEDIUM};
        words.insert(words.end(), options.begin(), options.end());
        words.insert(words.end(), {backing().string(), mount().string(), socket().string()});
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log().c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            FPid = -1;
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << spawned;
            return;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
                    FUnavailable = "this machine refuses the FUSE mount: " + logText();
                } else {
                    ADD_FAILURE() << "the medium ended at its start: " << logText();
                }
                return;
            }
            if (ctl("status").rfind("ok", 0) == 0 && mounted()) {
                FWatchdog = std::thread([this] { watch(); });
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the medium did not answer within 10 s: " << logText();
    }
    ~MediumMount() {
        if (FWatchdog.joinable()) {
            {
                const std::lock_guard lock(FWatchLock);
                FTestOver = true;
            }
            FWatchWake.notify_one();
            FWatchdog.join();
        }
        if (FPid <= 0) {
            return;
        }
        (void)ctl("quit");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(FPid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the medium still runs 10 s after quit";
                kill(FPid, SIGKILL);
                waitpid(FPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the medium ended with status " << status << ": " << logText();
        if (mounted()) {
            ADD_FAILURE() << "still mounted after quit";
            const int unmounted =
                std::system(("fusermount3 -u -z '" + mount().string() + "'").c_str());
            EXPECT_EQ(unmounted, 0) << "fusermount3 could not unmount it either";
        }
    }
    MediumMount(const MediumMount&) = delete;
    MediumMount& operator=(const MediumMount&) = delete;

    // Empty when the medium is mounted.
    const std::string& unavailable() const { return FUnavailable; }
    // The test ran past its bound: the medium has been told to quit.
    bool expired() const noexcept { return FExpired.load(); }
    // A wait hook for reads that have no other: it stops the read once the bound is past.
    static bool untilExpired(void* medium) noexcept {
        return !static_cast<const MediumMount*>(medium)->expired();
    }
    fs::path backing() const { return FDir / "backing"; }
    fs::path mount() const { return FDir / "mnt"; }

    // One command (see `test-medium --help`); its reply, which fails the test unless "ok ...".
    std::string command(const std::string& words) {
        const std::string reply = ctl(words);
        EXPECT_EQ(reply.rfind("ok", 0), 0u) << words << ": " << reply;
        return reply;
    }
    // One number of the status line, as `requests` or `last`; -1 when it is not there.
    std::int64_t field(const std::string& name) {
        const std::string reply = ctl("status");
        const std::string key = " " + name + "=";
        const std::size_t at = reply.find(key);
        return at == std::string::npos ? -1 : std::stoll(reply.substr(at + key.size()));
    }

private:
    void watch() {
        std::unique_lock lock(FWatchLock);
        if (FWatchWake.wait_for(lock, kBound, [this] { return FTestOver; })) {
            return;
        }
        FExpired = true;
        ADD_FAILURE() << "the test still ran " << kBound.count()
                      << " s after the medium was mounted; the medium lets every read go and quits";
        // Every held read is served and every later one fails, so that whatever waited for the
        // medium goes on to the test's own checks.
        lock.unlock();
        (void)ctl("quit");
        lock.lock();
        // Until the test is over, or its counts of the process's threads would see one less.
        FWatchWake.wait(lock, [this] { return FTestOver; });
    }

    fs::path socket() const { return FDir / "ctl"; }
    fs::path log() const { return FDir / "medium.log"; }

    std::string ctl(const std::string& words) const {
        const std::string line = std::string(ORVALIS_TEST_MEDIUM) + " ctl '" + socket().string() +
                                 "' " + words + " 2>&1";
        FILE* pipe = popen(line.c_str(), "r");
        if (pipe == nullptr) {
            return "error: popen";
        }
        std::string reply;
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
            reply += chunk;
        }
        pclose(pipe);
        while (!reply.empty() && reply.back() == '\n') {
            reply.pop_back();
        }
        return reply;
    }
    bool mounted() const {
        std::ifstream info("/proc/self/mountinfo");
        std::string line;
        const std::string where = " " + fs::canonical(mount()).string() + " ";
        while (std::getline(info, line)) {
            if (line.find(where) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string logText() const {
        std::ifstream in(log());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir FDir;
    pid_t FPid = -1;
    std::string FUnavailable;
    std::mutex FWatchLock;
    std::condition_variable FWatchWake;
    bool FTestOver = false;
    std::atomic<bool> FExpired{false};
    std::thread FWatchdog; // last: it uses everything above
};

} // namespace test
