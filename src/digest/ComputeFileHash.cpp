// The file digest engine: one read of the file, front to back, in fixed blocks, each handed to
// the provider's hash object, with progress reported after every block and while the medium
// keeps the next one waiting.
#include "digest/ComputeFileHash.h"

#include "digest/BytesToHex.h"
#include "platform/Exception.h"
#include "platform/crypt/crypt.h"
#include "platform/system/File.h"
#include "platform/system/Heap.h"
#include "platform/system/Thread.h"

#include <exception>

namespace {

constexpr std::uint32_t kBlockSize = 32768;
// The file's reader thread under the program's name, so that a look at the process's threads
// tells it from the others.
constexpr std::string_view kReaderName = "orvalis-reader";

// Each guard owns one resource from the moment it exists; declared in order of acquisition,
// they release innermost first on every way out. Releases never touch the last error, so the
// failed call's code survives them.
template <class Handle, void (*Release)(Handle)> class Guard {
public:
    explicit Guard(Handle handle) noexcept : FHandle(handle) {}
    ~Guard() { Release(FHandle); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Handle get() const noexcept { return FHandle; }

private:
    Handle FHandle;
};

using FileGuard = Guard<platform::File*, platform::closeFile>;
using ContextGuard = Guard<platform::CryptProvider*, platform::releaseContext>;
using HashGuard = Guard<platform::CryptHash*, platform::destroyHash>;

// A buffer from the heap; free() gives it back early, the destructor on any other way out.
class HeapBuffer {
public:
    HeapBuffer(std::pmr::memory_resource* heap, std::uint32_t size)
        : FHeap(heap), FSize(size),
          FData(static_cast<std::uint8_t*>(heap->allocate(size == 0 ? 1 : size))) {}
    ~HeapBuffer() { free(); }
    HeapBuffer(const HeapBuffer&) = delete;
    HeapBuffer& operator=(const HeapBuffer&) = delete;

    std::uint8_t* data() const noexcept { return FData; }

    void free() noexcept {
        if (FData != nullptr) {
            FHeap->deallocate(FData, FSize == 0 ? 1 : FSize);
            FData = nullptr;
        }
    }

private:
    std::pmr::memory_resource* FHeap;
    std::uint32_t FSize;
    std::uint8_t* FData;
};

// The callback once more while the file's next block is late: the same BytesDone as the last
// report, so that the caller's progress stands still while it answers its user. A failure of
// the callback cannot pass through the read; it is kept and raised once the read is back.
struct WaitReport {
    THashProgressFunc Callback;
    const std::filesystem::path& FileName;
    std::int64_t FileSize;
    std::int64_t BytesDone = 0;
    bool Stopped = false;
    std::exception_ptr Failure;

    static bool Call(void* Context) noexcept {
        auto& Report = *static_cast<WaitReport*>(Context);
        try {
            Report.Stopped = !Report.Callback(Report.FileName, Report.FileSize, Report.BytesDone);
        } catch (...) {
            Report.Failure = std::current_exception();
        }
        return !Report.Stopped && !Report.Failure;
    }
};

} // namespace

std::int32_t ComputeFileHash(const std::filesystem::path& FileName, THashProgressFunc Callback,
                             std::string& Digest, std::string_view ProviderName,
                             std::uint32_t ProviderType, std::uint32_t AlgId) {
    // Never lowered again: the calling thread keeps the raised priority from now on.
    platform::raiseThreadPriority();

    const FileGuard File(platform::openFile(FileName, kReaderName));
    if (File.get() == nullptr) {
        throw Exception("CreateFile");
    }
    // Only the callback's FileSize; the reading runs to the real end whatever it says.
    const std::int64_t FileSize = platform::fileSize(File.get());

    const ContextGuard Context(platform::acquireContext(ProviderName, ProviderType));
    if (Context.get() == nullptr) {
        throw Exception("CryptAcquireContext");
    }
    const HashGuard Hash(platform::createHash(Context.get(), AlgId));
    if (Hash.get() == nullptr) {
        throw Exception("CryptCreateHash");
    }

    WaitReport Waiting{Callback, FileName, FileSize, 0, false, {}};
    platform::ReadWait WhileWaiting;
    if (Callback != nullptr) {
        WhileWaiting = {&WaitReport::Call, &Waiting};
    }
    std::int64_t BytesDone = 0;
    std::pmr::memory_resource* const Heap = platform::processHeap();
    if (Heap == nullptr) {
        throw Exception("GetProcessHeap");
    }

    {
        HeapBuffer Block(Heap, kBlockSize);
        std::uint8_t* const Data = Block.data();
        for (;;) {
            std::uint32_t Read = 0;
            // The bytes are hashed where the file's reader left them when it can lend them, so
            // that this thread spends no time copying them into the block.
            const std::uint8_t* Bytes = Data;
            if (!platform::readFile(File.get(), Data, kBlockSize, &Read, &Bytes, WhileWaiting)) {
                if (Waiting.Failure) {
                    std::rethrow_exception(Waiting.Failure);
                }
                if (Waiting.Stopped) {
                    return ERROR_CANCELLED;
                }
                throw Exception("ReadFile");
            }
            if (Read == 0) {
                break;
            }
            BytesDone += Read;
            if (!platform::hashData(Hash.get(), Bytes, Read)) {
                throw Exception("CryptHashData");
            }
            if (Callback != nullptr && !Callback(FileName, FileSize, BytesDone)) {
                return ERROR_CANCELLED;
            }
            Waiting.BytesDone = BytesDone;
        }
        Block.free();
    }

    std::uint32_t Length = 0;
    if (!platform::getHashValue(Hash.get(), nullptr, &Length)) {
        throw Exception("CryptGetHashParam#1");
    }
    HeapBuffer Value(Heap, Length);
    if (!platform::getHashValue(Hash.get(), Value.data(), &Length)) {
        throw Exception("CryptGetHashParam#2");
    }
    Digest = BytesToHex(Value.data(), static_cast<std::int32_t>(Length));
    return 0;
}
