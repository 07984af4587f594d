// Reading ahead on a thread of the file's own. The reader fills the ring one read() per block
// and halts at the first end or failure it meets; the caller empties it. Every block passes from
// one side to the other under the lock, so neither touches a block the other is using. Only the
// reader ever reads the descriptor, so a medium that stops answering holds the reader alone.
#include "platform/system/ReadAhead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<std::size_t> gLiveReaders{0};

} // namespace

std::size_t liveFileReaders() noexcept {
    return gLiveReaders.load();
}

namespace detail {

ssize_t readRetrying(int fd, void* buffer, std::size_t size, bool (*stopped)(void*) noexcept,
                     void* context) noexcept {
    // Counted from the first interruption, not from the read's start: a slow read that ends in
    // one interruption is still tried again.
    std::chrono::steady_clock::time_point firstInterrupted;
    for (std::uint32_t interruptions = 0;; ++interruptions) {
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
        const auto now = std::chrono::steady_clock::now();
        if (interruptions == 0) {
            firstInterrupted = now;
        }
        if (interruptions + 1 >= kMostInterruptions ||
            now - firstInterrupted > std::chrono::milliseconds(kSlowRead) ||
            (stopped != nullptr && stopped(context))) {
            errno = EINTR; // the stop's check may have set it
            return -1;
        }
    }
}

bool ReadAhead::stopAsked(void* reader) noexcept {
    auto* const self = static_cast<ReadAhead*>(reader);
    const std::lock_guard lock(self->FLock);
    return self->FStop;
}

ReadAhead* ReadAhead::start(int fd, std::string_view name) noexcept {
    std::unique_ptr<ReadAhead, Free> reader(new (std::nothrow) ReadAhead(fd));
    if (reader == nullptr) {
        return nullptr;
    }
    for (Block& block : reader->FBlocks) {
        // Left uninitialised: the reads fill it, and touching it first would cost a pass.
        block.data.reset(static_cast<std::uint8_t*>(::operator new[](
            kReadAheadBlockSize, std::align_val_t{kReadAheadBlockAlignment}, std::nothrow)));
        if (block.data == nullptr) {
            return nullptr;
        }
    }
    // Signals meant for the process stay with the program's own threads: the reader is started
    // with all of them blocked. It inherits the caller's nice value, raised or not.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        reader->FThread = std::thread(&ReadAhead::run, reader.get());
    } catch (...) {
        // EAGAIN when the process may have no more threads, or no memory for one.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!reader->FThread.joinable()) {
        return nullptr;
    }
    // Named from here rather than by the thread itself, so that the name is there once the open
    // returns. The system keeps 15 bytes of it.
    if (!name.empty()) {
        char kept[16] = {};
        name.copy(kept, sizeof kept - 1);
        (void)pthread_setname_np(reader->FThread.native_handle(), kept);
    }
    ++gLiveReaders;
    return reader.release();
}

void ReadAhead::close(ReadAhead* reader) noexcept {
    if (reader == nullptr) {
        return;
    }
    {
        std::unique_lock lock(reader->FLock);
        reader->FStop = true;
        reader->FFreedOne.notify_one();
        // A medium that answers ends a read in far less than the grace, so that the close of
        // an ordinary file leaves nothing running. One that holds it is not waited for, nor
        // given any grace once it has kept a read waiting until the caller gave up.
        const auto grace = std::chrono::milliseconds(reader->FGaveUp ? 0 : kCloseGrace);
        if (!reader->FFilledOne.wait_for(lock, grace, [reader] { return !reader->FReading; })) {
            // Detached before the lock goes: the reader may end and free itself right after.
            reader->FThread.detach();
            reader->FOnItsOwn = true;
            return;
        }
    }
    // The reader stopped or is about to: it starts no read once it has seen FStop.
    reader->FThread.join();
    (void)::close(reader->FFd);
    delete reader;
    --gLiveReaders;
}

void ReadAhead::run() noexcept {
    std::unique_lock lock(FLock);
    // A whole block while the medium is fast; small pieces while its reads take long, so that
    // the bytes come in often and a read in flight at the close holds little.
    std::uint32_t piece = kReadAheadBlockSize;
    for (;;) {
        FFreedOne.wait(lock, [this] { return FStop || (!FHalted && FFilled < kReadAheadBlocks); });
        if (FStop) {
            return;
        }
        // The caller never touches a block that is not filled yet.
        Block& block = FBlocks[FTail];
        FReading = true;
        lock.unlock();
        const auto begun = std::chrono::steady_clock::now();
        const ssize_t count = readRetrying(FFd, block.data.get(), piece, &stopAsked, this);
        const int error = errno;
        const auto took = std::chrono::steady_clock::now() - begun;
        lock.lock();
        FReading = false;
        if (FStop) {
            FFilledOne.notify_one(); // the close may be waiting for this read
            if (!FOnItsOwn) {
                return; // the close joins
            }
            // Handed over by the close: nobody else holds this reader any more. It touches only
            // itself and the live count (a plain atomic, never destroyed), so the program may
            // end while the read is still held, without waiting for it.
            lock.unlock();
            (void)::close(FFd);
            delete this;
            --gLiveReaders;
            return;
        }
        piece = took > std::chrono::milliseconds(kSlowRead)
                    ? kSmallestRead
                    : std::min(piece * 2, kReadAheadBlockSize);
        block.length = count > 0 ? static_cast<std::uint32_t>(count) : 0;
        block.error = count < 0 ? static_cast<ErrorCode>(error) : 0;
        FTail = (FTail + 1) % kReadAheadBlocks;
        ++FFilled;
        // Nothing is read past an end or a failure until the caller has seen it.
        FHalted = count <= 0;
        FFilledOne.notify_one();
    }
}

bool ReadAhead::front(Block** block, const ReadWait& wait) noexcept {
    if (!FHolding) {
        std::unique_lock lock(FLock);
        const auto ready = [this] { return FFilled > 0 || FHalted; };
        if (wait.call == nullptr) {
            FFilledOne.wait(lock, ready);
        } else {
            while (
                !FFilledOne.wait_for(lock, std::chrono::milliseconds(kReadWaitInterval), ready)) {
                // Unlocked: the hook may take long (a question to the user), and the reader
                // goes on filling the ring meanwhile.
                lock.unlock();
                const bool goOn = wait.call(wait.context);
                lock.lock();
                if (!goOn) {
                    FGaveUp = true;
                    return false;
                }
            }
        }
        if (FFilled == 0) {
            *block = nullptr;
            return true;
        }
        FHolding = true;
        FOffset = 0;
    }
    *block = &FBlocks[FHead];
    return true;
}

void ReadAhead::release() noexcept {
    {
        const std::lock_guard lock(FLock);
        FHead = (FHead + 1) % kReadAheadBlocks;
        --FFilled;
    }
    FHolding = false;
    FFreedOne.notify_one();
}

// With the reader halted and the ring empty, the end is confirmed, or the file read on, by a
// read that begins during this call, as the file stands now.
void ReadAhead::readOnceMore() noexcept {
    {
        const std::lock_guard lock(FLock);
        FHalted = false;
    }
    FFreedOne.notify_one();
}

bool ReadAhead::read(void* buffer, std::uint32_t size, std::uint32_t* done,
                     const std::uint8_t** data, const ReadWait& wait) noexcept {
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (FLent) {
        FLent = false;
        release();
    }
    Block* block = nullptr;
    if (data != nullptr) {
        // Lent in place when the whole size lies in the front block, which a regular file's full
        // reads always give; the hash then reads the ring itself, without a copy in between.
        if (!front(&block, wait)) {
            setLastError(kErrorReadStopped);
            return false;
        }
        if (size > 0 && block != nullptr && block->length - FOffset >= size) {
            *data = block->data.get() + FOffset;
            FOffset += size;
            FLent = FOffset == block->length;
            *done = size;
            return true;
        }
        *data = out;
    }
    std::uint32_t copied = 0;
    bool readAgain = false; // the reader was asked in this call to read past its halt
    // As a read() of a regular file does: the whole size unless the end or a failure comes first.
    while (copied < size) {
        if (!front(&block, wait)) {
            setLastError(kErrorReadStopped);
            return false;
        }
        if (block != nullptr && block->length > 0) {
            const std::uint32_t count = std::min(size - copied, block->length - FOffset);
            std::memcpy(out + copied, block->data.get() + FOffset, count);
            copied += count;
            FOffset += count;
            if (FOffset == block->length) {
                release();
            }
            continue;
        }
        if (block != nullptr && block->error != 0) {
            if (copied > 0) {
                break; // the failure is the next call's, at the block where it happened
            }
            const ErrorCode error = block->error;
            release();
            // The reader's errno, carried over to the thread that asked.
            setLastError(error);
            return false;
        }
        if (block != nullptr) {
            release(); // an end
        }
        if (readAgain) {
            break; // the end as the file stands at this call
        }
        readAgain = true;
        readOnceMore();
    }
    *done = copied;
    return true;
}

} // namespace detail

} // namespace platform
