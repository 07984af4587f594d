// The one contract every hash library is wrapped behind, and the backends that implement it.
// Internal to the provider layer (and its tests); callers use crypt.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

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

// Null when the library does not know the name or memory runs out. Names are each library's
// own: "SHA256" for OpenSSL, "sha256" for Nettle.
std::unique_ptr<HashState> createOpenSslHash(std::string_view name) noexcept;
std::unique_ptr<HashState> createNettleHash(std::string_view name) noexcept;
// Our own code; "gostr3411-94-cryptopro" is GOST R 34.11-94 with the CryptoPro S-boxes, and
// the names createMdHash takes.
std::unique_ptr<HashState> createBuiltinHash(std::string_view name) noexcept;
// Our own MD2, MD4 and MD5: "md2", "md4", "md5".
std::unique_ptr<HashState> createMdHash(std::string_view name) noexcept;

// Which library serves an algorithm id; null for an id no library serves.
std::unique_ptr<HashState> createHashFor(std::uint32_t algId) noexcept;

} // namespace platform::backend
