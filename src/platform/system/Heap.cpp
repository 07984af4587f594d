// The process's default heap: ordinary allocation that raises EOutOfMemory instead of
// returning nothing, so that no caller has to test a result.
#include "platform/system/Heap.h"
#include "platform/Exception.h"
#include "platform/system/LastError.h"

#include <cerrno>
#include <new>

namespace platform {

namespace {

class ProcessHeap final : public std::pmr::memory_resource {
private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        void* block = ::operator new (bytes, std::align_val_t{alignment}, std::nothrow);
        if (block == nullptr) {
            setLastError(ENOMEM);
            throw EOutOfMemory("Out of memory");
        }
        return block;
    }

    void do_deallocate(void* block, std::size_t, std::size_t alignment) override {
        ::operator delete (block, std::align_val_t{alignment});
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

} // namespace

std::pmr::memory_resource* processHeap() noexcept {
    static ProcessHeap heap;
    return &heap;
}

} // namespace platform
