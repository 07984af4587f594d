// Hashes from Nettle, through its table of hash descriptions.
#include "platform/crypt/HashBackend.h"

#include <nettle/nettle-meta.h>

#include <cstddef>
#include <new>
#include <string>

namespace platform::backend {

namespace {

// Runs one Nettle hash through the function pointers of its description: createNettleHash finds
// the description by name and allocates the context, and this class initialises it, feeds it and,
// as its owner, frees it.
class NettleHash final : public HashState {
public:
    NettleHash(const nettle_hash* hash, std::max_align_t* context)
        : FHash(hash), FContext(context) {
        FHash->init(FContext);
    }
    ~NettleHash() override { delete[] FContext; }
    NettleHash(const NettleHash&) = delete;
    NettleHash& operator=(const NettleHash&) = delete;

    bool update(const std::uint8_t* data, std::size_t size) noexcept override {
        FHash->update(FContext, size, data);
        return true;
    }

    bool finish(std::uint8_t* digest) noexcept override {
        FHash->digest(FContext, FHash->digest_size, digest);
        return true;
    }

    std::uint32_t digestSize() const noexcept override { return FHash->digest_size; }

private:
    const nettle_hash* FHash;
    std::max_align_t* FContext;
};

} // namespace

std::unique_ptr<HashState> createNettleHash(std::string_view name) noexcept {
    const nettle_hash* hash = nullptr;
    // The copy supplies the ending zero a string_view may lack; its allocation can throw, which
    // must not leave a noexcept function.
    try {
        hash = nettle_lookup_hash(std::string(name).c_str());
    } catch (...) {
        return nullptr;
    }
    if (hash == nullptr) {
        return nullptr;
    }
    // Rounded up to whole aligned units: if a unit is 32 bytes, a 100-byte context takes (100 +
    // 31) / 32 = 4.
    const std::size_t words =
        (hash->context_size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    auto* context = new (std::nothrow) std::max_align_t[words];
    if (context == nullptr) {
        return nullptr;
    }
    auto* state = new (std::nothrow) NettleHash(hash, context);
    if (state == nullptr) {
        // No object took ownership, so the context is freed here and the result is null.
        delete[] context;
    }
    return std::unique_ptr<HashState>(state);
}

} // namespace platform::backend
