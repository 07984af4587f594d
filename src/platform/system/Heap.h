// The process's default heap, whose allocations raise EOutOfMemory instead of returning
// nothing. Plain C++.
#pragma once

#include <memory_resource>

namespace platform {

// The process's default heap. Its allocations throw EOutOfMemory (with ENOMEM as the last
// error) instead of returning nothing.
std::pmr::memory_resource* processHeap() noexcept;

} // namespace platform
