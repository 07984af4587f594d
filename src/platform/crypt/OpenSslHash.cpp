// Hashes from OpenSSL's libcrypto through EVP, with each digest fetched once per process, at the
// first hash: the provider's tables take about 2 MB that an idle window does not need. The
// library is linked, so that the package's dependencies name it.
#include "platform/crypt/AlgorithmTable.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <new>

namespace platform::backend {

namespace {

// Fetching an EVP_MD walks the provider's tables under a lock; doing it once keeps hash
// creation cheap. Freed at exit, before OpenSSL's own clean-up (registered earlier).
class FetchedDigests {
public:
    // OpenSSL registers its clean-up when it starts; starting it here, before this object's
    // own destructor is registered, makes the destructor run first at exit.
    FetchedDigests() noexcept {
        if (OPENSSL_init_crypto(0, nullptr) != 1) {
            return;
        }
        for (std::size_t row = 0; row < std::size(kAlgorithms); ++row) {
            if (!kAlgorithms[row].openSslName.empty()) {
                // The names are literals of the table, each ended by its zero.
                FDigests[row] = EVP_MD_fetch(nullptr, kAlgorithms[row].openSslName.data(), nullptr);
            }
        }
    }
    ~FetchedDigests() {
        for (EVP_MD* md : FDigests) {
            EVP_MD_free(md);
        }
    }
    FetchedDigests(const FetchedDigests&) = delete;
    FetchedDigests& operator=(const FetchedDigests&) = delete;

    // The digest fetched for the row of ALGID; null when there is none.
    const EVP_MD* get(std::uint32_t algId) const noexcept {
        for (std::size_t row = 0; row < std::size(kAlgorithms); ++row) {
            if (kAlgorithms[row].algId == algId) {
                return FDigests[row];
            }
        }
        return nullptr;
    }

private:
    EVP_MD* FDigests[std::size(kAlgorithms)] = {};
};

const FetchedDigests& fetchedDigests() noexcept {
    static const FetchedDigests fetched;
    return fetched;
}

class OpenSslHash final : public HashState {
public:
    OpenSslHash(EVP_MD_CTX* context, std::uint32_t size) : FContext(context), FSize(size) {}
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

std::unique_ptr<HashState> createOpenSslHash(const AlgorithmRow& row) noexcept {
    const EVP_MD* md = fetchedDigests().get(row.algId);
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
