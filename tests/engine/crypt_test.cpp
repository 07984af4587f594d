// Tests of the provider layer: the provider table, which ids each offers, the hash objects'
// contract, the two libraries agreeing, and results that do not depend on how input is cut.
#include "TestSupport.h"

#include "platform/crypt/HashBackend.h"
#include "platform/crypt/crypt.h"
#include "platform/system/system.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <set>

namespace {

using namespace platform;
using test::Bytes;

struct Algorithm {
    const char* name;
    std::uint32_t algId;
    std::uint32_t digestSize;
};

constexpr Algorithm kAlgorithms[] = {
    {"MD2", kAlgMd2, 16},        {"MD4", kAlgMd4, 16},        {"MD5", kAlgMd5, 16},
    {"SHA-1", kAlgSha1, 20},     {"SHA-256", kAlgSha256, 32}, {"SHA-384", kAlgSha384, 48},
    {"SHA-512", kAlgSha512, 64}, {"GOST", kAlgGostR3411, 32},
};

// The provider type that offers an id by default, as the catalogue uses it.
std::uint32_t typeFor(std::uint32_t algId) {
    if (algId == kAlgGostR3411) {
        return kProviderGost;
    }
    return algId >= kAlgSha256 ? kProviderRsaAes : kProviderRsaFull;
}

std::string digestInPieces(std::uint32_t algId, const Bytes& data,
                           const std::vector<std::size_t>& cuts) {
    CryptProvider* provider = acquireContext({}, typeFor(algId));
    CryptHash* hash = createHash(provider, algId);
    EXPECT_NE(hash, nullptr);
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        EXPECT_TRUE(hashData(hash, data.data() + from, static_cast<std::uint32_t>(cut - from)));
        EXPECT_TRUE(hashData(hash, data.data() + cut, 0));
        from = cut;
    }
    EXPECT_TRUE(hashData(hash, data.data() + from, static_cast<std::uint32_t>(data.size() - from)));
    std::uint8_t value[64];
    std::uint32_t length = sizeof value;
    EXPECT_TRUE(getHashValue(hash, value, &length));
    destroyHash(hash);
    releaseContext(provider);
    return BytesToHex(value, static_cast<std::int32_t>(length));
}

class Crypt : public ::testing::Test {
protected:
    void SetUp() override { FLiveBefore = liveCryptObjects(); }
    void TearDown() override { EXPECT_EQ(liveCryptObjects(), FLiveBefore) << "objects left"; }

private:
    std::size_t FLiveBefore = 0;
};

TEST_F(Crypt, OneDefaultProviderPerTypeWithNamesOfItsOwn) {
    std::set<std::string_view> names;
    for (std::uint32_t type : {kProviderRsaFull, kProviderRsaAes, kProviderGost}) {
        SCOPED_TRACE(type);
        CryptProvider* byDefault = acquireContext({}, type);
        ASSERT_NE(byDefault, nullptr);
        releaseContext(byDefault);
    }
    for (const ProviderInfo& info : providers()) {
        SCOPED_TRACE(std::string(info.name));
        EXPECT_FALSE(info.name.empty());
        EXPECT_TRUE(names.insert(info.name).second) << "name used twice";
        EXPECT_FALSE(info.algIds.empty());
        CryptProvider* byName = acquireContext(info.name, info.type);
        EXPECT_NE(byName, nullptr);
        releaseContext(byName);
        std::string shouted(info.name);
        std::transform(shouted.begin(), shouted.end(), shouted.begin(), ::toupper);
        CryptProvider* byOtherCase = acquireContext(shouted, info.type);
        EXPECT_NE(byOtherCase, nullptr);
        releaseContext(byOtherCase);
    }
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(Crypt, UnknownTypeOrNameIsNotFound) {
    struct Case {
        std::string_view name;
        std::uint32_t type;
    };
    const Case cases[] = {
        {{}, 0},
        {{}, 2},
        {{}, 0xFFFFFFFF},
        {"No Such Provider", kProviderRsaFull},
        {"Orvalis GOST Provider", kProviderRsaFull}, // a real name under another type
        {"Orvalis Base Provider ", kProviderRsaFull},
        {"Orvalis Base", kProviderRsaFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.type));
        setLastError(0);
        EXPECT_EQ(acquireContext(c.name, c.type), nullptr);
        EXPECT_EQ(lastError(), kErrorProviderNotFound);
    }
}

TEST_F(Crypt, EachTypeOffersItsIdsAndRefusesOthers) {
    const std::set<std::uint32_t> full{kAlgMd2, kAlgMd4, kAlgMd5, kAlgSha1};
    const std::set<std::uint32_t> gost{kAlgGostR3411};
    std::vector<std::uint32_t> ids;
    for (const Algorithm& a : kAlgorithms) {
        ids.push_back(a.algId);
    }
    ids.insert(ids.end(), {0, 0x8005, 0x8009, 0x801F, 0x6601});
    for (std::uint32_t type : {kProviderRsaFull, kProviderRsaAes, kProviderGost}) {
        CryptProvider* provider = acquireContext({}, type);
        ASSERT_NE(provider, nullptr);
        for (std::uint32_t id : ids) {
            SCOPED_TRACE(std::to_string(type) + " / " + std::to_string(id));
            const bool offered = type == kProviderRsaFull ? full.count(id) != 0
                                 : type == kProviderGost  ? gost.count(id) != 0
                                                          : id >= kAlgMd2 && id <= kAlgSha512 &&
                                                               id != 0x8005 && id != 0x8009;
            setLastError(0);
            CryptHash* hash = createHash(provider, id);
            EXPECT_EQ(hash != nullptr, offered);
            if (!offered) {
                EXPECT_EQ(lastError(), kErrorAlgorithmNotOffered);
            }
            destroyHash(hash);
        }
        releaseContext(provider);
    }
}

TEST_F(Crypt, HashObjectContract) {
    for (const Algorithm& a : kAlgorithms) {
        SCOPED_TRACE(a.name);
        CryptProvider* provider = acquireContext({}, typeFor(a.algId));
        CryptHash* hash = createHash(provider, a.algId);
        ASSERT_NE(hash, nullptr);
        const Bytes data = test::bytesOf("abc");
        ASSERT_TRUE(hashData(hash, data.data(), 3));

        std::uint32_t length = 12345;
        ASSERT_TRUE(getHashValue(hash, nullptr, &length));
        EXPECT_EQ(length, a.digestSize);

        std::uint8_t value[64] = {};
        length = a.digestSize - 1;
        setLastError(0);
        EXPECT_FALSE(getHashValue(hash, value, &length));
        EXPECT_EQ(lastError(), kErrorBufferTooSmall);

        length = sizeof value;
        ASSERT_TRUE(getHashValue(hash, value, &length));
        EXPECT_EQ(length, a.digestSize);
        std::uint8_t again[64] = {};
        ASSERT_TRUE(getHashValue(hash, again, &length));
        EXPECT_TRUE(std::equal(value, value + length, again)) << "a second read differs";

        setLastError(0);
        EXPECT_FALSE(hashData(hash, data.data(), 3));
        EXPECT_EQ(lastError(), kErrorHashFinished);
        destroyHash(hash);
        releaseContext(provider);
    }
    setLastError(0);
    EXPECT_EQ(createHash(nullptr, kAlgMd5), nullptr);
    EXPECT_EQ(lastError(), kErrorInvalidHandle);
    std::uint32_t length = 0;
    EXPECT_FALSE(getHashValue(nullptr, nullptr, &length));
    EXPECT_FALSE(hashData(nullptr, nullptr, 0));
    EXPECT_EQ(lastError(), kErrorInvalidHandle);
    destroyHash(nullptr);
    releaseContext(nullptr);
}

TEST_F(Crypt, SuccessAndReleasesKeepTheLastError) {
    setLastError(0xBEEF);
    CryptProvider* provider = acquireContext({}, kProviderRsaAes);
    CryptHash* hash = createHash(provider, kAlgSha256);
    std::uint8_t value[32];
    std::uint32_t length = sizeof value;
    ASSERT_TRUE(hashData(hash, value, 0));
    ASSERT_TRUE(getHashValue(hash, value, &length));
    destroyHash(hash);
    releaseContext(provider);
    EXPECT_EQ(lastError(), 0xBEEFu);
}

// The same bytes in any cuts, with empty pieces between, give the same digest: at every
// offset across more than two blocks of the widest block size (128 bytes).
TEST_F(Crypt, DigestDoesNotDependOnHowTheInputIsCut) {
    const Bytes data = test::randomBytes(2 * 128 + 37, 7);
    std::mt19937 generator(11);
    for (const Algorithm& a : kAlgorithms) {
        SCOPED_TRACE(a.name);
        const std::string whole = digestInPieces(a.algId, data, {});
        for (std::size_t cut = 0; cut <= data.size(); ++cut) {
            ASSERT_EQ(digestInPieces(a.algId, data, {cut}), whole) << "cut at " << cut;
        }
        for (int round = 0; round < 50; ++round) {
            std::vector<std::size_t> cuts(1 + generator() % 12);
            for (auto& cut : cuts) {
                cut = generator() % (data.size() + 1);
            }
            std::sort(cuts.begin(), cuts.end());
            ASSERT_EQ(digestInPieces(a.algId, data, cuts), whole);
        }
    }
}

std::string backendDigest(std::unique_ptr<backend::HashState> state, const Bytes& data,
                          std::mt19937& generator) {
    EXPECT_NE(state, nullptr);
    if (state == nullptr) {
        return {};
    }
    std::size_t from = 0;
    while (from < data.size()) {
        const std::size_t piece = std::min<std::size_t>(data.size() - from, generator() % 70000);
        EXPECT_TRUE(state->update(data.data() + from, piece));
        from += piece;
    }
    std::uint8_t value[64];
    EXPECT_TRUE(state->finish(value));
    return BytesToHex(value, static_cast<std::int32_t>(state->digestSize()));
}

// MD4 lives in OpenSSL's legacy module, which the program never loads: a library context of
// the test's own holds it, and goes with everything in it.
std::string legacyOpenSslMd4(const Bytes& data) {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
    OSSL_PROVIDER* standard = OSSL_PROVIDER_load(context, "default");
    EVP_MD* md = legacy != nullptr ? EVP_MD_fetch(context, "MD4", nullptr) : nullptr;
    std::string digest;
    if (md != nullptr) {
        std::uint8_t value[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        if (EVP_Digest(data.data(), data.size(), value, &length, md, nullptr) == 1) {
            digest = BytesToHex(value, static_cast<std::int32_t>(length));
        }
        EVP_MD_free(md);
    }
    if (standard != nullptr) {
        OSSL_PROVIDER_unload(standard);
    }
    if (legacy != nullptr) {
        OSSL_PROVIDER_unload(legacy);
    }
    OSSL_LIB_CTX_free(context);
    return digest;
}

TEST(Libraries, OpenSslAndNettleAgree) {
    struct Pair {
        const char* openssl;
        const char* nettle;
    };
    const Pair pairs[] = {{"MD5", "md5"},
                          {"SHA1", "sha1"},
                          {"SHA256", "sha256"},
                          {"SHA384", "sha384"},
                          {"SHA512", "sha512"}};
    std::mt19937 generator(3);
    bool md4Compared = false;
    for (std::size_t size : {0, 1, 55, 56, 63, 64, 111, 112, 127, 128, 129, 1000, 32768, 1 << 20,
                             3 * (1 << 20) + 17}) {
        const Bytes data = test::randomBytes(size, static_cast<std::uint32_t>(size));
        for (const Pair& p : pairs) {
            SCOPED_TRACE(std::string(p.openssl) + " / " + std::to_string(size));
            const std::string ours =
                backendDigest(backend::createOpenSslHash(p.openssl), data, generator);
            const std::string theirs =
                backendDigest(backend::createNettleHash(p.nettle), data, generator);
            EXPECT_FALSE(ours.empty());
            EXPECT_EQ(ours, theirs);
        }
        SCOPED_TRACE("MD4 / " + std::to_string(size));
        const std::string md4 = legacyOpenSslMd4(data);
        if (!md4.empty()) {
            md4Compared = true;
            EXPECT_EQ(md4, backendDigest(backend::createNettleHash("md4"), data, generator));
        }
    }
    if (!md4Compared) {
        std::cout << "OpenSSL's legacy module is missing: MD4 compared by Nettle alone\n";
    }
}

TEST(Libraries, UnknownNamesGiveNothing) {
    EXPECT_EQ(backend::createOpenSslHash("NO-SUCH-DIGEST"), nullptr);
    EXPECT_EQ(backend::createNettleHash("no-such-digest"), nullptr);
    EXPECT_EQ(backend::createHashFor(0x8005), nullptr);
}

} // namespace
