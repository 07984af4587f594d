// The calling thread's priority and the millisecond tick count. Plain C++ over POSIX.
#pragma once

#include <cstdint>

namespace platform {

// Raises the calling thread two steps above the process's normal priority, once and for good;
// best effort, the outcome is not reported.
void raiseThreadPriority() noexcept;

// Milliseconds from a monotonic clock, truncated to 32 bits so that differences wrap.
std::uint32_t tickCount() noexcept;

} // namespace platform
