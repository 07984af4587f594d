// The reader of one open file: a thread of the file's own that reads ahead of the caller into a
// fixed ring of blocks, and the caller's side that hands the bytes out in the sizes it asks for.
#pragma once

#include "platform/system/File.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <sys/types.h>
#include <thread>

namespace platform::detail {

// The reader's tuning. A read of longer than kSlowRead ms is of a medium slow to answer: the
// reader then reads in pieces of kSmallestRead bytes, growing back to a whole block while the
// reads are fast again, so that progress and a stop never sit behind a long read.
inline constexpr std::uint32_t kSlowRead = 20; // ms
inline constexpr std::uint32_t kSmallestRead = 32768;
// What a close gives a read in flight to end: as long as a read of a medium that is not slow
// takes.
inline constexpr std::uint32_t kCloseGrace = kSlowRead;
// A medium that answers every try with EINTR would keep a reader that always tries again busy
// for as long as it goes on, with no word to the caller, who cannot tell it from a slow read.
inline constexpr std::uint32_t kMostInterruptions = 100;

// One read() of the descriptor, tried again after an interruption within readFile's bounds
// (kMostInterruptions, kSlowRead), and no more once `stopped(context)` says so; errno tells
// why it failed. A null `stopped` never stops.
ssize_t readRetrying(int fd, void* buffer, std::size_t size, bool (*stopped)(void*) noexcept,
                     void* context) noexcept;

class ReadAhead {
public:
    // Null when the ring cannot be allocated or no thread can be started; the descriptor then
    // stays the caller's, to read and to close. Otherwise the reader owns it from here and
    // closes it at its end. The thread takes `name` when one is given.
    static ReadAhead* start(int fd, std::string_view name) noexcept;
    // Stops the reader. A read in flight gets kCloseGrace ms to end (none after a stopped
    // wait); past that the reader is left to end on its own when the medium answers, and
    // nothing waits for it. Either way the
    // reader is gone from the caller's side when this returns.
    static void close(ReadAhead* reader) noexcept;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // readFile's contract; only one thread may read at a time. With `data`, the bytes may be
    // lent where they lie in the ring instead of copied into `buffer`.
    bool read(void* buffer, std::uint32_t size, std::uint32_t* done, const std::uint8_t** data,
              const ReadWait& wait) noexcept;

private:
    explicit ReadAhead(int fd) noexcept : FFd(fd) {}
    // Frees the ring alone: a reader that never started leaves the descriptor to the caller,
    // one that did closes it at its end, in close() or on its own. Private: deleting a started
    // reader would destroy a joinable thread, which ends the program, so only start() (before
    // the thread runs), close() and the reader's own end free it.
    ~ReadAhead() = default;
    // For start(), which holds the reader in a unique_ptr until its thread runs.
    struct Free {
        void operator()(ReadAhead* reader) const noexcept { delete reader; }
    };
    void run() noexcept;
    // The close has asked the reader to end: a read that keeps being interrupted gives up.
    static bool stopAsked(void* reader) noexcept;
    struct Block;
    // The oldest filled block into `*block`, or null when the reader stands still at an end or
    // a failure that was already handed out. False when `wait` stopped the wait for it.
    bool front(Block** block, const ReadWait& wait) noexcept;
    void release() noexcept;
    // The end or failure the reader halted at may have moved since: it reads once more.
    void readOnceMore() noexcept;

    struct AlignedFree {
        void operator()(std::uint8_t* data) const noexcept {
            ::operator delete[](data, std::align_val_t{kReadAheadBlockAlignment});
        }
    };
    struct Block {
        std::unique_ptr<std::uint8_t[], AlignedFree> data;
        std::uint32_t length = 0; // 0: the end, or the failure in `error`
        ErrorCode error = 0;
    };

    const int FFd;
    Block FBlocks[kReadAheadBlocks];
    std::thread FThread;

    std::mutex FLock;
    std::condition_variable FFilledOne; // the caller waits for a block, the close for a read
    std::condition_variable FFreedOne;  // the reader waits for room, or to go on after an end
    std::uint32_t FHead = 0;            // the caller's block
    std::uint32_t FTail = 0;            // the reader's next block
    std::uint32_t FFilled = 0;
    bool FHalted = false;   // the reader met an end or a failure and waits to be told to go on
    bool FStop = false;     // the file was closed
    bool FReading = false;  // the reader is in a read() of the descriptor
    bool FOnItsOwn = false; // the close left the reader to end itself after its read

    // The caller's own: where it is in the front block, which it holds until it is used up, or
    // until the next call when its last bytes were lent.
    bool FHolding = false;
    bool FLent = false;
    std::uint32_t FOffset = 0;
    bool FGaveUp = false; // a wait was stopped: the close gives the read in flight no grace
};

} // namespace platform::detail
