// The input file: opened read-only and shared with readers only, read front to back, ahead of
// the caller on a thread of its own. Plain C++ over POSIX; nothing here knows Qt.
#pragma once

#include "platform/system/LastError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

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

} // namespace platform
