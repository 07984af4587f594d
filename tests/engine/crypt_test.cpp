// Tests of the provider layer: the provider table, which ids each offers and the hash objects'
// contract. What the hashes compute is compared with the references in hashes_test.cpp.
#include "TestSupport.h"

#include "platform/crypt/ScopedHash.h"
#include "platform/crypt/crypt.h"
#include "platform/system/LastError.h"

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
    {"MD2", CALG_MD2, 16},         {"MD4", CALG_MD4, 16},         {"MD5", CALG_MD5, 16},
    {"SHA-1", CALG_SHA1, 20},      {"SHA-256", CALG_SHA_256, 32}, {"SHA-384", CALG_SHA_384, 48},
    {"SHA-512", CALG_SHA_512, 64}, {"GOST", CALG_GR3411, 32},
};

// The provider type that offers an id by default, as the catalogue uses it.
std::uint32_t typeFor(std::uint32_t algId) {
    if (algId == CALG_GR3411) {
        return PROV_GOST_2001_DH;
    }
    return algId >= CALG_SHA_256 ? PROV_RSA_AES : PROV_RSA_FULL;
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
    for (std::uint32_t type : {PROV_RSA_FULL, PROV_RSA_AES, PROV_GOST_2001_DH}) {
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
        {"No Such Provider", PROV_RSA_FULL},
        {"Orvalis GOST Provider", PROV_RSA_FULL}, // a real name under another type
        {"Orvalis Base Provider ", PROV_RSA_FULL},
        {"Orvalis Base", PROV_RSA_FULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.type));
        setLastError(0);
        EXPECT_EQ(acquireContext(c.name, c.type), nullptr);
        EXPECT_EQ(lastError(), kErrorProviderNotFound);
    }
}

TEST_F(Crypt, EachTypeOffersItsIdsAndRefusesOthers) {
    const std::set<std::uint32_t> full{CALG_MD2, CALG_MD4, CALG_MD5, CALG_SHA1};
    const std::set<std::uint32_t> gost{CALG_GR3411};
    std::vector<std::uint32_t> ids;
    for (const Algorithm& a : kAlgorithms) {
        ids.push_back(a.algId);
    }
    ids.insert(ids.end(), {0, 0x8005, 0x8009, 0x801F, 0x6601});
    for (std::uint32_t type : {PROV_RSA_FULL, PROV_RSA_AES, PROV_GOST_2001_DH}) {
        CryptProvider* provider = acquireContext({}, type);
        ASSERT_NE(provider, nullptr);
        for (std::uint32_t id : ids) {
            SCOPED_TRACE(std::to_string(type) + " / " + std::to_string(id));
            const bool offered =
                type == PROV_RSA_FULL ? full.count(id) != 0
                : type == PROV_GOST_2001_DH
                    ? gost.count(id) != 0
                    : id >= CALG_MD2 && id <= CALG_SHA_512 && id != 0x8005 && id != 0x8009;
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
        const ScopedHash owner(typeFor(a.algId), a.algId);
        CryptHash* const hash = owner.get();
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
    }
    setLastError(0);
    EXPECT_EQ(createHash(nullptr, CALG_MD5), nullptr);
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
    CryptProvider* provider = acquireContext({}, PROV_RSA_AES);
    CryptHash* hash = createHash(provider, CALG_SHA_256);
    std::uint8_t value[32];
    std::uint32_t length = sizeof value;
    ASSERT_TRUE(hashData(hash, value, 0));
    ASSERT_TRUE(getHashValue(hash, value, &length));
    destroyHash(hash);
    releaseContext(provider);
    EXPECT_EQ(lastError(), 0xBEEFu);
}

} // namespace
