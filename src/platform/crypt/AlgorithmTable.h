// One row per algorithm: its id, its names, its digest size, the providers that offer it and
// the code that computes it. The routes, the providers' table and the OpenSSL backend read it;
// nothing else says these things again. Internal to the provider layer (and its tests).
#pragma once

#include "platform/crypt/HashBackend.h"
#include "platform/crypt/crypt.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace platform::backend {

// The providers an algorithm is offered by, as bits.
inline constexpr std::uint32_t kOfferedByBase = 1;
inline constexpr std::uint32_t kOfferedByAes = 2;
inline constexpr std::uint32_t kOfferedByGost = 4;

struct AlgorithmRow {
    std::uint32_t algId;
    std::string_view name;        // as people write it
    std::string_view openSslName; // the name libcrypto knows it by; empty for our own code
    std::uint32_t digestSize;     // bytes
    std::uint32_t offeredBy;
    HashFactory create;
};

// Our own code where it is the faster, OpenSSL's otherwise (the README's speed section has the
// figures).
inline constexpr AlgorithmRow kAlgorithms[] = {
    {CALG_MD2, "MD2", {}, 16, kOfferedByBase | kOfferedByAes, createMd2},
    {CALG_MD4, "MD4", {}, 16, kOfferedByBase | kOfferedByAes, createMd4},
    {CALG_MD5, "MD5", {}, 16, kOfferedByBase | kOfferedByAes, createMd5},
    {CALG_SHA1, "SHA-1", "SHA1", 20, kOfferedByBase | kOfferedByAes, createOpenSslHash},
    {CALG_SHA_256, "SHA-256", "SHA256", 32, kOfferedByAes, createOpenSslHash},
    {CALG_SHA_384, "SHA-384", "SHA384", 48, kOfferedByAes, createOpenSslHash},
    {CALG_SHA_512, "SHA-512", "SHA512", 64, kOfferedByAes, createOpenSslHash},
    // The CryptoPro parameter set, the one GOST R 34.11-94 providers use by default.
    {CALG_GR3411, "GOST R 34.11-94", {}, 32, kOfferedByGost, createGostR3411},
};

// The row of ALGID; null for an id no row has.
constexpr const AlgorithmRow* algorithmRow(std::uint32_t algId) noexcept {
    const auto* found =
        std::find_if(std::begin(kAlgorithms), std::end(kAlgorithms),
                     [algId](const AlgorithmRow& row) { return row.algId == algId; });
    return found != std::end(kAlgorithms) ? found : nullptr;
}

inline constexpr std::uint32_t kMaxDigestSize =
    std::max_element(
        std::begin(kAlgorithms), std::end(kAlgorithms),
        [](const AlgorithmRow& a, const AlgorithmRow& b) { return a.digestSize < b.digestSize; })
        ->digestSize;

} // namespace platform::backend
