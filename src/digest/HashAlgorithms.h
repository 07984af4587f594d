// The fixed catalogue of the hash algorithms the program offers. Row i belongs to item i of the
// window's algorithm selector, so both lists must change together.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct THashAlgorithm {
    std::string_view ProviderName; // empty: the default provider of ProviderType
    std::uint32_t ProviderType;
    std::uint32_t AlgId;
};

inline constexpr std::array<THashAlgorithm, 8> HashAlgorithms{{
    {{}, 1, 0x8001},  // MD2
    {{}, 1, 0x8002},  // MD4
    {{}, 1, 0x8003},  // MD5
    {{}, 1, 0x8004},  // SHA-1
    {{}, 24, 0x800C}, // SHA-256
    {{}, 24, 0x800D}, // SHA-384
    {{}, 24, 0x800E}, // SHA-512
    {{}, 75, 0x801E}, // GOST R 34.11-94
}};
