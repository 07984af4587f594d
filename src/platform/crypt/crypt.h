// Cryptographic providers chosen by type (and optionally by name) and the hash objects they
// create by algorithm id. Plain C++ over OpenSSL's libcrypto (the SHA family) and our own code
// (MD2, MD4, MD5, GOST R 34.11-94); nothing here knows Qt.
// Every failing call sets platform::lastError(); releases never touch it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

struct CryptProvider; // a provider context
struct CryptHash;     // one hash object of one algorithm

// Provider types and algorithm ids, under the names a reader of the algorithm catalogue knows
// them by; the catalogue and the providers share this one definition.
inline constexpr std::uint32_t PROV_RSA_FULL = 1;
inline constexpr std::uint32_t PROV_RSA_AES = 24;
inline constexpr std::uint32_t PROV_GOST_2001_DH = 75;

inline constexpr std::uint32_t CALG_MD2 = 0x8001;
inline constexpr std::uint32_t CALG_MD4 = 0x8002;
inline constexpr std::uint32_t CALG_MD5 = 0x8003;
inline constexpr std::uint32_t CALG_SHA1 = 0x8004;
inline constexpr std::uint32_t CALG_SHA_256 = 0x800C;
inline constexpr std::uint32_t CALG_SHA_384 = 0x800D;
inline constexpr std::uint32_t CALG_SHA_512 = 0x800E;
inline constexpr std::uint32_t CALG_GR3411 = 0x801E;

// The providers this machine has, in the order a nameless acquire searches them: the first of
// a type is that type's default.
struct ProviderInfo {
    std::string_view name;
    std::uint32_t type;
    std::span<const std::uint32_t> algIds;
};
std::span<const ProviderInfo> providers() noexcept;

// Contexts and hash objects created and not yet released, across all threads; a way to show
// that nothing was left behind.
std::size_t liveCryptObjects() noexcept;

// An empty name selects the default provider of the type; a name is matched without regard to
// ASCII case and must belong to the type. On failure returns null and sets
// kErrorProviderNotFound (ENOMEM when the context cannot be allocated).
CryptProvider* acquireContext(std::string_view name, std::uint32_t type) noexcept;
void releaseContext(CryptProvider* provider) noexcept;

// An empty, unkeyed hash object; null and kErrorAlgorithmNotOffered when the provider does not
// offer the id.
CryptHash* createHash(CryptProvider* provider, std::uint32_t algId) noexcept;
bool hashData(CryptHash* hash, const std::uint8_t* data, std::uint32_t size) noexcept;
// With a null buffer: the digest length in `*length`. With a buffer of at least that length:
// the digest bytes, and the count written in `*length`. Once the value has been taken, the
// object accepts no more data.
bool getHashValue(CryptHash* hash, std::uint8_t* buffer, std::uint32_t* length) noexcept;
void destroyHash(CryptHash* hash) noexcept;

} // namespace platform
