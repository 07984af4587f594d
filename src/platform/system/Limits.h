// The process's limits on descriptors, threads and address space, against what the program
// needs. Plain C++ over POSIX; nothing here knows Qt.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// What the program needs of the process's limits beyond what it holds when it starts.
struct ProcessNeeds {
    std::size_t descriptors = 0; // open at the same time
    std::size_t threads = 0;     // running at the same time, each with the default stack
    std::size_t memory = 0;      // bytes of address space, the threads' stacks left out
};

// Raises the soft limit on open descriptors to the hard one, as servers do; under a limit on the
// address space, has every thread allocate from the one process heap. Then returns, when the
// limits still leave less than `needs`, a sentence that says what is missing and which limit
// sets it; an empty string otherwise. Call it first thing, while the program is alone in the
// process, so that nothing has started a thread or opened more than the program inherited.
std::string prepareLimits(const ProcessNeeds& needs);

} // namespace platform
