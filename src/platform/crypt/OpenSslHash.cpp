// Hashes from OpenSSL's libcrypto through EVP, with each digest fetched once per process.
#include "platform/crypt/HashBackend.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace platform::backend {

namespace {

// Fetching an EVP_MD walks the provider's tables under a lock; doing it once keeps hash
// creation cheap. Freed at exit, before OpenSSL's own clean-up (registered earlier).
class FetchedDigests {
public:
    // OpenSSL registers its clean-up when it starts; starting it here, before this object's
    // own destructor is registered, makes the destructor run first at exit.
    FetchedDigests() { OPENSSL_init_crypto(0, nullptr); }
    ~FetchedDigests() {
        for (auto& entry : FDigests) {
            EVP_MD_free(entry.second);
        }
    }

    const EVP_MD* get(std::string_view name) {
        const std::lock_guard lock(FMutex);
        for (const auto& entry : FDigests) {
            if (entry.first == name) {
                return entry.second;
            }
        }
        const std::string key(name);
        EVP_MD* md = EVP_MD_fetch(nullptr, key.c_str(), nullptr);
        if (md != nullptr) {
            FDigests.emplace_back(key, md);
        }
        return md;
    }

private:
    std::mutex FMutex;
    std::vector<std::pair<std::string, EVP_MD*>> FDigests;
};

const EVP_MD* fetchDigest(std::string_view name) noexcept {
    try {
        static FetchedDigests digests;
        return digests.get(name);
    } catch (...) {
        return nullptr;
    }
}

class OpenSslHash final : public HashState {
public:
    explicit OpenSslHash(EVP_MD_CTX* context, std::uint32_t size)
        : FContext(context), FSize(size) {}
    ~OpenSslHash() override { EVP_MD_CTX_free(FContext); }
    OpenSslHash(const OpenSslHash&) = delete;
    OpenSslHash& operator=(const OpenSslHash&) = delete;

    bool update(const std::uint8_t* data, std::size_t size) noexcept override {
        return EVP_DigestUpdate(FContext, data, size) == 1;
    }

    bool finish(std::uint8_t* digest) noexcept override {
        return EVP_DigestFinal_ex(FContext, digest, nullptr) == 1;
    }

    std::uint32_t digestSize() const noexcept override { return FSize; }

private:
    EVP_MD_CTX* FContext;
    std::uint32_t FSize;
};

} // namespace

std::unique_ptr<HashState> createOpenSslHash(std::string_view name) noexcept {
    const EVP_MD* md = fetchDigest(name);
    if (md == nullptr) {
        return nullptr;
    }
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        return nullptr;
    }
    if (EVP_DigestInit_ex2(context, md, nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return nullptr;
    }
    auto* hash =
        new (std::nothrow) OpenSslHash(context, static_cast<std::uint32_t>(EVP_MD_get_size(md)));
    if (hash == nullptr) {
        EVP_MD_CTX_free(context);
    }
    return std::unique_ptr<HashState>(hash);
}

} // namespace platform::backend
