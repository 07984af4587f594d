// Hashes from OpenSSL's libcrypto through EVP, with each digest fetched once per process.
#include "platform/crypt/HashBackend.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <new>

namespace platform::backend {

namespace {

// The digests the routes take from OpenSSL, by OpenSSL's names.
enum Digest { kSha1, kSha256, kSha384, kSha512, kDigestCount };
constexpr const char* kDigestNames[kDigestCount] = {"SHA1", "SHA256", "SHA384", "SHA512"};

// Fetching an EVP_MD walks the provider's tables under a lock; doing it once keeps hash
// creation cheap. Freed at exit, before OpenSSL's own clean-up (registered earlier).
class FetchedDigests {
public:
    // OpenSSL registers its clean-up when it starts; starting it here, before this object's
    // own destructor is registered, makes the destructor run first at exit.
    FetchedDigests() noexcept {
        OPENSSL_init_crypto(0, nullptr);
        for (int digest = 0; digest < kDigestCount; ++digest) {
            FDigests[digest] = EVP_MD_fetch(nullptr, kDigestNames[digest], nullptr);
        }
    }
    ~FetchedDigests() {
        for (EVP_MD* md : FDigests) {
            EVP_MD_free(md);
        }
    }
    FetchedDigests(const FetchedDigests&) = delete;
    FetchedDigests& operator=(const FetchedDigests&) = delete;

    const EVP_MD* get(Digest digest) const noexcept { return FDigests[digest]; }

private:
    EVP_MD* FDigests[kDigestCount] = {};
};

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

std::unique_ptr<HashState> createOpenSslHash(Digest digest) noexcept {
    static const FetchedDigests fetched;
    const EVP_MD* md = fetched.get(digest);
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

} // namespace

std::unique_ptr<HashState> createSha1() noexcept {
    return createOpenSslHash(kSha1);
}

std::unique_ptr<HashState> createSha256() noexcept {
    return createOpenSslHash(kSha256);
}

std::unique_ptr<HashState> createSha384() noexcept {
    return createOpenSslHash(kSha384);
}

std::unique_ptr<HashState> createSha512() noexcept {
    return createOpenSslHash(kSha512);
}

} // namespace platform::backend
