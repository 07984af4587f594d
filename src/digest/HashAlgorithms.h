// The fixed catalogue of the hash algorithms the program offers. Row i belongs to item i of the
// window's algorithm selector, so both lists must change together.
#pragma once

#include "platform/crypt/crypt.h"

#include <array>
#include <cstdint>
#include <string_view>

struct THashAlgorithm {
    std::string_view ProviderName; // empty: the default provider of ProviderType
    std::uint32_t ProviderType;
    std::uint32_t AlgId;
};

inline constexpr std::array<THashAlgorithm, 8> HashAlgorithms{{
    {{}, platform::PROV_RSA_FULL, platform::CALG_MD2},
    {{}, platform::PROV_RSA_FULL, platform::CALG_MD4},
    {{}, platform::PROV_RSA_FULL, platform::CALG_MD5},
    {{}, platform::PROV_RSA_FULL, platform::CALG_SHA1},
    {{}, platform::PROV_RSA_AES, platform::CALG_SHA_256},
    {{}, platform::PROV_RSA_AES, platform::CALG_SHA_384},
    {{}, platform::PROV_RSA_AES, platform::CALG_SHA_512},
    {{}, platform::PROV_GOST_2001_DH, platform::CALG_GR3411}, // GOST R 34.11-94
}};
