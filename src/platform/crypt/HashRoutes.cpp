// The one place that says which library computes which algorithm. OpenSSL is the faster of the
// two where both have an algorithm; Nettle alone has MD2, and has MD4 without OpenSSL's legacy
// module. GOST R 34.11-94 is our own code, more than twice as fast as Nettle's. MD2, MD4 and MD5
// are our own too (MdHash.cpp), measured here in 0.83 to 0.95 of the time of the library each
// replaced.
#include "platform/crypt/HashBackend.h"
#include "platform/crypt/crypt.h"

namespace platform::backend {

namespace {

enum class Library { OpenSsl, Nettle, Builtin };

struct Route {
    std::uint32_t algId;
    Library library;
    std::string_view name; // the library's own name of the algorithm
};

constexpr Route kRoutes[] = {
    {CALG_MD2, Library::Builtin, "md2"},
    {CALG_MD4, Library::Builtin, "md4"},
    {CALG_MD5, Library::Builtin, "md5"},
    {CALG_SHA1, Library::OpenSsl, "SHA1"},
    {CALG_SHA_256, Library::OpenSsl, "SHA256"},
    {CALG_SHA_384, Library::OpenSsl, "SHA384"},
    {CALG_SHA_512, Library::OpenSsl, "SHA512"},
    // The CryptoPro parameter set, the one GOST R 34.11-94 providers use by default.
    {CALG_GR3411, Library::Builtin, "gostr3411-94-cryptopro"},
};

} // namespace

std::unique_ptr<HashState> createHashFor(std::uint32_t algId) noexcept {
    for (const Route& route : kRoutes) {
        if (route.algId == algId) {
            switch (route.library) {
            case Library::OpenSsl:
                return createOpenSslHash(route.name);
            case Library::Nettle:
                return createNettleHash(route.name);
            case Library::Builtin:
                return createBuiltinHash(route.name);
            }
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace platform::backend
