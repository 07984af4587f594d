// The one contract every hash core is wrapped behind, and one factory per algorithm. Internal
// to the provider layer (and its tests); callers use crypt.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::backend {

// One running hash of one algorithm; no failure leaves it usable.
class HashState {
public:
    virtual ~HashState() = default;
    virtual bool update(const std::uint8_t* data, std::size_t size) noexcept = 0;
    // Writes digestSize() bytes; called once.
    virtual bool finish(std::uint8_t* digest) noexcept = 0;
    virtual std::uint32_t digestSize() const noexcept = 0;
};

struct AlgorithmRow;

// A new, empty hash of ROW's algorithm; null when memory runs out (or, for OpenSSL's, when its
// provider offers no such algorithm at run time).
using HashFactory = std::unique_ptr<HashState> (*)(const AlgorithmRow& row) noexcept;

// Our own code. GOST R 34.11-94 is the one with the CryptoPro S-boxes.
std::unique_ptr<HashState> createMd2(const AlgorithmRow&) noexcept;
std::unique_ptr<HashState> createMd4(const AlgorithmRow&) noexcept;
std::unique_ptr<HashState> createMd5(const AlgorithmRow&) noexcept;
std::unique_ptr<HashState> createGostR3411(const AlgorithmRow&) noexcept;
// OpenSSL's libcrypto, by the row's name for it; its digests are fetched at the first hash.
std::unique_ptr<HashState> createOpenSslHash(const AlgorithmRow& row) noexcept;

// The hash that computes an algorithm id; null for an id no route serves.
std::unique_ptr<HashState> createHashFor(std::uint32_t algId) noexcept;

} // namespace platform::backend
