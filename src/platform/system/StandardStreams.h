// The standard descriptors, held open for the program's life. Plain C++ over POSIX.
#pragma once

namespace platform {

// Opens /dev/null on each of the standard descriptors (0, 1, 2) that the program was started
// without. Otherwise the next descriptor opened takes that number, and whatever writes to stderr
// (a library's warning) writes into it: into the X server's connection, for one. Call it first.
void openStandardStreams() noexcept;

} // namespace platform
