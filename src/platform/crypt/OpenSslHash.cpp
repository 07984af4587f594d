// Hashes from OpenSSL's libcrypto through EVP, with each digest fetched once per process. The
// library is opened when it is first wanted, not with the program: the window shows sooner, and
// a process that never computes a SHA digest never loads it.
#include "platform/crypt/AlgorithmTable.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <dlfcn.h>

#include <new>
#include <string>

namespace platform::backend {

namespace {

// The calls made into libcrypto, found in the library of the major version built against.
struct Libcrypto {
    decltype(&OPENSSL_init_crypto) initCrypto = nullptr;
    decltype(&EVP_MD_fetch) fetch = nullptr;
    decltype(&EVP_MD_free) freeMd = nullptr;
    decltype(&EVP_MD_get_size) mdSize = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestInit_ex2) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
};

template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its calls cannot be found; never closed, since OpenSSL's own
// clean-up runs from it at exit.
const Libcrypto* loadLibcrypto() noexcept {
    static Libcrypto calls;
    const std::string soname = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* library = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    const bool all = resolve(library, "OPENSSL_init_crypto", calls.initCrypto) &&
                     resolve(library, "EVP_MD_fetch", calls.fetch) &&
                     resolve(library, "EVP_MD_free", calls.freeMd) &&
                     resolve(library, "EVP_MD_get_size", calls.mdSize) &&
                     resolve(library, "EVP_MD_CTX_new", calls.newContext) &&
                     resolve(library, "EVP_MD_CTX_free", calls.freeContext) &&
                     resolve(library, "EVP_DigestInit_ex2", calls.init) &&
                     resolve(library, "EVP_DigestUpdate", calls.update) &&
                     resolve(library, "EVP_DigestFinal_ex", calls.final);
    return all ? &calls : nullptr;
}

const Libcrypto* openLibcrypto() noexcept {
    static const Libcrypto* const loaded = loadLibcrypto();
    return loaded;
}

// Fetching an EVP_MD walks the provider's tables under a lock; doing it once keeps hash
// creation cheap. Freed at exit, before OpenSSL's own clean-up (registered earlier).
class FetchedDigests {
public:
    // OpenSSL registers its clean-up when it starts; starting it here, before this object's
    // own destructor is registered, makes the destructor run first at exit.
    FetchedDigests() noexcept : FCalls(openLibcrypto()) {
        if (FCalls == nullptr) {
            return;
        }
        FCalls->initCrypto(0, nullptr);
        for (std::size_t row = 0; row < std::size(kAlgorithms); ++row) {
            if (!kAlgorithms[row].openSslName.empty()) {
                // The names are literals of the table, each ended by its zero.
                FDigests[row] =
                    FCalls->fetch(nullptr, kAlgorithms[row].openSslName.data(), nullptr);
            }
        }
    }
    ~FetchedDigests() {
        for (EVP_MD* md : FDigests) {
            if (md != nullptr) {
                FCalls->freeMd(md);
            }
        }
    }
    FetchedDigests(const FetchedDigests&) = delete;
    FetchedDigests& operator=(const FetchedDigests&) = delete;

    const Libcrypto* calls() const noexcept { return FCalls; }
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
    const Libcrypto* const FCalls;
    EVP_MD* FDigests[std::size(kAlgorithms)] = {};
};

const FetchedDigests& fetchedDigests() noexcept {
    static const FetchedDigests fetched;
    return fetched;
}

class OpenSslHash final : public HashState {
public:
    OpenSslHash(const Libcrypto& calls, EVP_MD_CTX* context, std::uint32_t size)
        : FCalls(calls), FContext(context), FSize(size) {}
    ~OpenSslHash() override { FCalls.freeContext(FContext); }
    OpenSslHash(const OpenSslHash&) = delete;
    OpenSslHash& operator=(const OpenSslHash&) = delete;

    bool update(const std::uint8_t* data, std::size_t size) noexcept override {
        return FCalls.update(FContext, data, size) == 1;
    }

    bool finish(std::uint8_t* digest) noexcept override {
        return FCalls.final(FContext, digest, nullptr) == 1;
    }

    std::uint32_t digestSize() const noexcept override { return FSize; }

private:
    const Libcrypto& FCalls;
    EVP_MD_CTX* FContext;
    std::uint32_t FSize;
};

} // namespace

std::unique_ptr<HashState> createOpenSslHash(const AlgorithmRow& row) noexcept {
    const FetchedDigests& fetched = fetchedDigests();
    const EVP_MD* md = fetched.get(row.algId);
    if (md == nullptr) {
        return nullptr;
    }
    const Libcrypto& calls = *fetched.calls();
    EVP_MD_CTX* context = calls.newContext();
    if (context == nullptr) {
        return nullptr;
    }
    if (calls.init(context, md, nullptr) != 1) {
        calls.freeContext(context);
        return nullptr;
    }
    auto* hash = new (std::nothrow)
        OpenSslHash(calls, context, static_cast<std::uint32_t>(calls.mdSize(md)));
    if (hash == nullptr) {
        calls.freeContext(context);
    }
    return std::unique_ptr<HashState>(hash);
}

void prepareOpenSsl() noexcept {
    // The library only: its digests, fetched at the first hash, take memory an idle window
    // does not need.
    openLibcrypto();
}

} // namespace platform::backend
