// Hashes computed by our own code, for the algorithms where no library here is fast enough.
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

std::unique_ptr<HashState> createBuiltinHash(std::string_view name) noexcept {
    if (name == "gostr3411-94-cryptopro") {
        return std::unique_ptr<HashState>(new (std::nothrow) GostR3411Hash);
    }
    return createMdHash(name);
}

} // namespace platform::backend
