// The operating-system services the engine and the window rely on: a thread-local last error
// and a readable text for it, the input file, the thread's priority, a millisecond tick count
// and the default allocation heap. Plain C++ over POSIX; nothing here knows Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory_resource>
#include <string>
#include <string_view>

namespace platform {

using ErrorCode = std::uint32_t;

// Error codes: errno values (all far below 0x10000) for the system's own calls, and the codes
// below for the cryptographic providers, which have no errno counterpart.
inline constexpr ErrorCode kErrorProviderNotFound = 0x4F520001; // no provider of that type/name
inline constexpr ErrorCode kErrorAlgorithmNotOffered = 0x4F520002;
inline constexpr ErrorCode kErrorInvalidHandle = 0x4F520003; // null or destroyed object
inline constexpr ErrorCode kErrorHashFinished = 0x4F520004;  // data after the value was taken
inline constexpr ErrorCode kErrorBufferTooSmall = 0x4F520005;
inline constexpr ErrorCode kErrorHashFailed = 0x4F520006;     // the hash library refused
inline constexpr ErrorCode kErrorNotRegularFile = 0x4F520007; // FIFO, socket, character device
inline constexpr ErrorCode kErrorFileLocked = 0x4F520008;     // another process holds a write lock
inline constexpr ErrorCode kErrorReadStopped = 0x4F520009;    // the caller stopped a waiting read
inline constexpr ErrorCode kErrorFileChanged = 0x4F52000A;    // written to while it was read

// The calling thread's last error. Only a failing call of this layer sets it; releases and
// successful calls leave it alone, so a caller reads the code of the call that failed.
ErrorCode lastError() noexcept;
void setLastError(ErrorCode code) noexcept;

// A sentence a user can act on, for any code: our own texts for the providers' codes and the
// common file errors, the C library's text otherwise, and a generic text for an unknown code.
// Never empty. Our own texts are written in English and pass through `translate`, given one
// (the window's lookup in the user's language, UTF-8 out); the C library's come in the language
// of the process's locale (LC_MESSAGES), as the system gives them.
using TranslateText = std::string (*)(const char* text);
std::string errorText(ErrorCode code, TranslateText translate = nullptr);

struct File; // one open input file, with its reader

// The input file: read-only, never created, shared with other readers only, read front to
// back. Returns null and sets the last error when the file cannot be opened for that; a directory
// and anything that could block the caller forever (FIFO, socket, character device) are refused.
// "Shared with readers only" is an advisory read lock held until the file is closed (or, for a
// read the medium still holds at the close, until that read returns): a process holding a write
// lock on the file makes the open fail with kErrorFileLocked, and while we hold it, a writer
// asking for a lock is refused. Writers that take no lock cannot be kept out.
//
// While the file is open, a reader thread of its own reads ahead of the caller into a fixed ring
// of blocks, so that the copy out of the page cache overlaps the caller's work. The handle owns
// the reader, and the reader the descriptor, which it alone reads: a medium that stops
// answering holds the reader, never the caller (see ReadWait and closeFile). When no thread can
// be started, the file is read on the caller's thread instead, as fast as a plain read, and a
// stalled medium holds the caller. The reader thread takes `readerName` (its first 15 bytes, all
// the system keeps), so that a list of the process's threads tells it from the others; without
// one it keeps the name it inherits.
File* openFile(const std::filesystem::path& name, std::string_view readerName = {}) noexcept;
// Size in bytes, taken from the open file; 0 if the query fails.
std::int64_t fileSize(File* file) noexcept;
// What a read does while the medium keeps it waiting for its bytes: once it has waited
// kReadWaitInterval ms, and every kReadWaitInterval ms after that, it calls `call(context)` on
// the reading thread, outside every lock of the file; a false ends the read at once with
// kErrorReadStopped (whatever it had gathered is dropped). Never called while the bytes are at
// hand, nor when the file is read on the caller's thread (no reader thread), where a stalled
// medium holds the caller in the read. The read that calls it cannot pass a failure on, so a
// hook that threw would end the program: its type says it does not.
struct ReadWait {
    bool (*call)(void* context) noexcept = nullptr; // null: wait without a word
    void* context = nullptr;
};
inline constexpr std::uint32_t kReadWaitInterval = 50; // ms

// Reads up to `size` bytes; `*done` gets the count, 0 only at the end of the file as it is at
// the time of the call (a file that grew after the reader met its end is read on). That end
// fails with kErrorFileChanged instead when the open file's size or modification time is no
// longer what it was at the open: the bytes handed out may then be of no version the file ever
// had. A file renamed over its name, a removal and a chmod change neither. A read
// interrupted by a signal is tried again, but not for ever: after a hundred interruptions in a
// row, or once they have gone on for longer than a read of a medium that is not slow takes,
// it fails with EINTR, and the close ends the tries at once. On failure returns false and
// sets the calling thread's last error, after every byte before the failing block was handed
// out. One thread reads a file at a time.
bool readFile(File* file, void* buffer, std::uint32_t size, std::uint32_t* done) noexcept;
// The same, except that the bytes may be left where the reader put them: `*data` gets their
// place, `buffer` or the reader's ring, where they stay until the next read or the close; and
// that `wait` is called while the medium keeps the bytes waiting.
bool readFile(File* file, void* buffer, std::uint32_t size, std::uint32_t* done,
              const std::uint8_t** data, ReadWait wait = {}) noexcept;
// Stops the reader and closes the file. Never waits for the medium: a read still in flight
// after a moment (as long as a read of a medium that is not slow takes; no time at all after
// a read that `wait` stopped) is handed to the reader, which ends on its own when the medium
// answers, closing the descriptor and freeing its ring. Null is ignored.
void closeFile(File* file) noexcept;

// The ring: the reader is never more than this many bytes ahead of what readFile handed out.
inline constexpr std::uint32_t kReadAheadBlocks = 4;
inline constexpr std::uint32_t kReadAheadBlockSize = 1u << 20;
// Where each block starts. The kernel copies out of the page cache several times faster into a
// page-aligned destination than into one a few bytes off, which is where the allocator puts it.
inline constexpr std::size_t kReadAheadBlockAlignment = 4096;
// Reader threads that have not ended yet, across all files: those of the open files, and those
// handed a read that the medium still holds, each of which ends (and leaves this count) as
// soon as that read returns. "Nothing left running" after every file is closed means 0 here
// once the media have answered; until then a reader that is finishing holds only its own ring
// and descriptor, and nothing waits for it.
std::size_t liveFileReaders() noexcept;

// What the program needs of the process's limits beyond what it holds when it starts.
struct ProcessNeeds {
    std::size_t descriptors = 0; // open at the same time
    std::size_t threads = 0;     // running at the same time, each with the default stack
    std::size_t memory = 0;      // bytes of address space, the threads' stacks left out
};

// Opens /dev/null on each of the standard descriptors (0, 1, 2) that the program was started
// without. Otherwise the next descriptor opened takes that number, and whatever writes to stderr
// (a library's warning) writes into it: into the X server's connection, for one. Call it first.
void openStandardStreams() noexcept;

// Raises the soft limit on open descriptors to the hard one, as servers do; under a limit on the
// address space, has every thread allocate from the one process heap. Then returns, when the
// limits still leave less than `needs`, a sentence that says what is missing and which limit
// sets it; an empty string otherwise. Call it first thing, while the program is alone in the
// process, so that nothing has started a thread or opened more than the program inherited.
std::string prepareLimits(const ProcessNeeds& needs);

// Raises the calling thread two steps above the process's normal priority, once and for good;
// best effort, the outcome is not reported.
void raiseThreadPriority() noexcept;

// Milliseconds from a monotonic clock, truncated to 32 bits so that differences wrap.
std::uint32_t tickCount() noexcept;

// The process's default heap. Its allocations throw EOutOfMemory (with ENOMEM as the last
// error) instead of returning nothing.
std::pmr::memory_resource* processHeap() noexcept;

} // namespace platform
