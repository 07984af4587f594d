// Provider contexts and hash objects over the hash backends: the fixed table of providers,
// what each offers, and the last error every failing call leaves.
#include "platform/crypt/crypt.h"

#include "platform/crypt/AlgorithmTable.h"
#include "platform/system/LastError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace platform {

namespace {

// The ids the algorithms' rows say a provider offers, in the rows' order.
template <std::uint32_t OfferedBy> constexpr auto offeredIds() {
    constexpr auto offered = [](const backend::AlgorithmRow& row) {
        return (row.offeredBy & OfferedBy) != 0;
    };
    constexpr std::size_t count =
        std::count_if(std::begin(backend::kAlgorithms), std::end(backend::kAlgorithms), offered);
    std::array<std::uint32_t, count> ids{};
    std::size_t next = 0;
    for (const backend::AlgorithmRow& row : backend::kAlgorithms) {
        if (offered(row)) {
            ids[next++] = row.algId;
        }
    }
    return ids;
}

constexpr auto kBaseAlgIds = offeredIds<backend::kOfferedByBase>();
constexpr auto kAesAlgIds = offeredIds<backend::kOfferedByAes>();
constexpr auto kGostAlgIds = offeredIds<backend::kOfferedByGost>();

constexpr ProviderInfo kProviders[] = {
    {"Orvalis Base Provider", PROV_RSA_FULL, kBaseAlgIds},
    {"Orvalis AES Provider", PROV_RSA_AES, kAesAlgIds},
    {"Orvalis GOST Provider", PROV_GOST_2001_DH, kGostAlgIds},
};

std::atomic<std::size_t> gLiveObjects{0};

bool sameNameIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

struct CryptProvider {
    const ProviderInfo* info;
};

struct CryptHash {
    std::unique_ptr<backend::HashState> state;
    bool finished = false;
    std::uint8_t value[backend::kMaxDigestSize] = {};
};

std::span<const ProviderInfo> providers() noexcept {
    return kProviders;
}

std::size_t liveCryptObjects() noexcept {
    return gLiveObjects.load();
}

CryptProvider* acquireContext(std::string_view name, std::uint32_t type) noexcept {
    const ProviderInfo* found = nullptr;
    for (const ProviderInfo& info : kProviders) {
        if (info.type == type && (name.empty() || sameNameIgnoringCase(name, info.name))) {
            found = &info;
            break;
        }
    }
    if (found == nullptr) {
        setLastError(kErrorProviderNotFound);
        return nullptr;
    }
    auto* provider = new (std::nothrow) CryptProvider{found};
    if (provider == nullptr) {
        setLastError(ENOMEM);
        return nullptr;
    }
    ++gLiveObjects;
    return provider;
}

void releaseContext(CryptProvider* provider) noexcept {
    if (provider != nullptr) {
        delete provider;
        --gLiveObjects;
    }
}

CryptHash* createHash(CryptProvider* provider, std::uint32_t algId) noexcept {
    if (provider == nullptr) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    const auto& offered = provider->info->algIds;
    if (std::find(offered.begin(), offered.end(), algId) == offered.end()) {
        setLastError(kErrorAlgorithmNotOffered);
        return nullptr;
    }
    auto* hash = new (std::nothrow) CryptHash;
    if (hash == nullptr) {
        setLastError(ENOMEM);
        return nullptr;
    }
    hash->state = backend::createHashFor(algId);
    if (hash->state == nullptr) {
        delete hash;
        // Every offered id has a route, so only memory (or a library without the algorithm at
        // run time) can be missing.
        setLastError(kErrorHashFailed);
        return nullptr;
    }
    ++gLiveObjects;
    return hash;
}

bool hashData(CryptHash* hash, const std::uint8_t* data, std::uint32_t size) noexcept {
    if (hash == nullptr) {
        setLastError(kErrorInvalidHandle);
        return false;
    }
    if (hash->finished) {
        setLastError(kErrorHashFinished);
        return false;
    }
    if (!hash->state->update(data, size)) {
        setLastError(kErrorHashFailed);
        return false;
    }
    return true;
}

bool getHashValue(CryptHash* hash, std::uint8_t* buffer, std::uint32_t* length) noexcept {
    if (hash == nullptr || length == nullptr) {
        setLastError(kErrorInvalidHandle);
        return false;
    }
    const std::uint32_t size = hash->state->digestSize();
    if (buffer == nullptr) {
        *length = size;
        return true;
    }
    if (*length < size) {
        *length = size;
        setLastError(kErrorBufferTooSmall);
        return false;
    }
    // The value is computed once and kept, so asking again gives the same bytes.
    if (!hash->finished) {
        if (!hash->state->finish(hash->value)) {
            setLastError(kErrorHashFailed);
            return false;
        }
        hash->finished = true;
    }
    std::memcpy(buffer, hash->value, size);
    *length = size;
    return true;
}

void destroyHash(CryptHash* hash) noexcept {
    if (hash != nullptr) {
        delete hash;
        --gLiveObjects;
    }
}

} // namespace platform
