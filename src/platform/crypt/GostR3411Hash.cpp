// GOST R 34.11-94 behind the hash contract.
#include "platform/crypt/GostR3411.h"
#include "platform/crypt/HashBackend.h"

#include <new>

namespace platform::backend {

namespace {

class GostR3411Hash final : public HashState {
public:
    bool update(const std::uint8_t* data, std::size_t size) noexcept override {
        FHash.update(data, size);
        return true;
    }

    bool finish(std::uint8_t* digest) noexcept override {
        FHash.finish(digest);
        return true;
    }

    std::uint32_t digestSize() const noexcept override { return GostR3411::kDigestSize; }

private:
    GostR3411 FHash;
};

} // namespace

std::unique_ptr<HashState> createGostR3411(const AlgorithmRow&) noexcept {
    return std::unique_ptr<HashState>(new (std::nothrow) GostR3411Hash);
}

} // namespace platform::backend
