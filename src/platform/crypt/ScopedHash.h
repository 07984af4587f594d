// One hash object together with the provider context it came from, both released when the
// owner goes: for callers that hash bytes in memory and want no release of their own to forget.
#pragma once

#include "platform/crypt/crypt.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

class ScopedHash {
public:
    // On a failed acquire or create, valid() is false and the last error tells why.
    ScopedHash(std::uint32_t providerType, std::uint32_t algId,
               std::string_view providerName = {}) noexcept
        : FProvider(acquireContext(providerName, providerType)),
          FHash(FProvider != nullptr ? createHash(FProvider, algId) : nullptr) {}
    ~ScopedHash() {
        destroyHash(FHash);
        releaseContext(FProvider);
    }
    ScopedHash(const ScopedHash&) = delete;
    ScopedHash& operator=(const ScopedHash&) = delete;

    bool valid() const noexcept { return FHash != nullptr; }
    CryptHash* get() const noexcept { return FHash; }

    // Any size, handed on in pieces the provider's 32-bit count can carry.
    bool add(std::span<const std::uint8_t> data) noexcept {
        constexpr std::size_t kLargest = std::size_t{1} << 30;
        do {
            const std::size_t piece = std::min(data.size(), kLargest);
            if (!hashData(FHash, data.data(), static_cast<std::uint32_t>(piece))) {
                return false;
            }
            data = data.subspan(piece);
        } while (!data.empty());
        return true;
    }

    // The digest; empty when the hash is not valid or the provider refuses.
    std::vector<std::uint8_t> value() {
        std::uint32_t length = 0;
        if (!getHashValue(FHash, nullptr, &length)) {
            return {};
        }
        std::vector<std::uint8_t> digest(length);
        if (!getHashValue(FHash, digest.data(), &length)) {
            return {};
        }
        digest.resize(length);
        return digest;
    }

private:
    CryptProvider* FProvider;
    CryptHash* FHash;
};

} // namespace platform
