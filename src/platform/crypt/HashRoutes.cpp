// The one place that says which code computes which algorithm: OpenSSL's libcrypto the SHA
// family, our own code the rest, where ours is the faster (the README's speed section has the
// figures).
#include "platform/crypt/HashBackend.h"
#include "platform/crypt/crypt.h"

namespace platform::backend {

namespace {

struct Route {
    std::uint32_t algId;
    HashFactory create;
};

constexpr Route kRoutes[] = {
    {CALG_MD2, createMd2},
    {CALG_MD4, createMd4},
    {CALG_MD5, createMd5},
    {CALG_SHA1, createSha1},
    {CALG_SHA_256, createSha256},
    {CALG_SHA_384, createSha384},
    {CALG_SHA_512, createSha512},
    // The CryptoPro parameter set, the one GOST R 34.11-94 providers use by default.
    {CALG_GR3411, createGostR3411},
};

} // namespace

std::unique_ptr<HashState> createHashFor(std::uint32_t algId) noexcept {
    for (const Route& route : kRoutes) {
        if (route.algId == algId) {
            return route.create();
        }
    }
    return nullptr;
}

} // namespace platform::backend
