// Tests of our own MD2, MD4 and MD5 against the RFCs' suites and, bit for bit, against Nettle
// (all three) and OpenSSL (MD5): random inputs cut at random, every cut of short messages, the
// padding's edges and, for the two with a length field, a length past 4 GiB.
#include "TestSupport.h"

#include "platform/crypt/HashBackend.h"

#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <openssl/evp.h>

#include <algorithm>

namespace {

using namespace platform;
using test::Bytes;

enum class Md { Two, Four, Five };

constexpr Md kAll[] = {Md::Two, Md::Four, Md::Five};

const char* nameOf(Md md) {
    return md == Md::Two ? "md2" : md == Md::Four ? "md4" : "md5";
}

std::string hex16(const std::uint8_t* value) {
    return BytesToHex(value, 16);
}

std::string nettleDigest(Md md, const std::uint8_t* data, std::size_t size) {
    std::uint8_t value[16];
    if (md == Md::Two) {
        md2_ctx context;
        md2_init(&context);
        md2_update(&context, size, data);
        md2_digest(&context, sizeof value, value);
    } else if (md == Md::Four) {
        md4_ctx context;
        md4_init(&context);
        md4_update(&context, size, data);
        md4_digest(&context, sizeof value, value);
    } else {
        md5_ctx context;
        md5_init(&context);
        md5_update(&context, size, data);
        md5_digest(&context, sizeof value, value);
    }
    return hex16(value);
}

std::string openSslMd5(const std::uint8_t* data, std::size_t size) {
    std::uint8_t value[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EXPECT_EQ(EVP_Digest(data, size, value, &length, EVP_md5(), nullptr), 1);
    EXPECT_EQ(length, 16u);
    return hex16(value);
}

std::unique_ptr<backend::HashState> ours(Md md) {
    auto hash = md == Md::Two    ? backend::createMd2()
                : md == Md::Four ? backend::createMd4()
                                 : backend::createMd5();
    EXPECT_NE(hash, nullptr);
    return hash;
}

std::string finish(backend::HashState& hash) {
    std::uint8_t value[16];
    EXPECT_TRUE(hash.finish(value));
    return hex16(value);
}

// Ours over data, handed over in the pieces the sorted cuts make.
std::string oursInPieces(Md md, const Bytes& data, const std::vector<std::size_t>& cuts) {
    auto hash = ours(md);
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        EXPECT_TRUE(hash->update(data.data() + from, cut - from));
        from = cut;
    }
    EXPECT_TRUE(hash->update(data.data() + from, data.size() - from));
    return finish(*hash);
}

TEST(MdHash, RfcTestSuites) {
    struct Case {
        const char* message;
        const char* md2;
        const char* md4;
        const char* md5;
    };
    const Case cases[] = {
        {"", "8350E5A3E24C153DF2275C9F80692773", "31D6CFE0D16AE931B73C59D7E0C089C0",
         "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "32EC01EC4A6DAC72C0AB96FB34C0B5D1", "BDE52CB31DE33E46245E05FBDBD6FB24",
         "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "DA853B0D3F88D99B30283A69E6DED6BB", "A448017AAF21D8525FC10AE87AA6729D",
         "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "AB4F496BFB2A530B219FF33031FE06B0", "D9130A8164549FE818874806E1C7014B",
         "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "4E8DDFF3650292AB5A4108C3AA47940B",
         "D79E1C308AA5BBCDEEA8ED63DF412DA9", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "DA33DEF2A42DF13975352846C30338CD", "043F8582F241DB351CE627E153E7F0E4",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456"
         "7890",
         "D5976F79D83D3A0DC9806C3C66F3EFD8", "E33B4DDC9C38F2199C3E7B164FCC0536",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Bytes data = test::bytesOf(c.message);
        EXPECT_EQ(test::upper(oursInPieces(Md::Two, data, {})), c.md2);
        EXPECT_EQ(test::upper(oursInPieces(Md::Four, data, {})), c.md4);
        EXPECT_EQ(test::upper(oursInPieces(Md::Five, data, {})), c.md5);
    }
}

TEST(MdHash, RandomInputsCutAtRandomMatchNettleAndOpenSsl) {
    std::mt19937 generator(1320);
    // Mostly within a few blocks, where the buffering has the most to get wrong; some long.
    std::uniform_int_distribution<std::size_t> shortLength(0, 300);
    std::uniform_int_distribution<std::size_t> longLength(0, 20000);
    for (int round = 0; round < 10000; ++round) {
        const std::size_t size = round % 4 == 0 ? longLength(generator) : shortLength(generator);
        const Bytes data = test::randomBytes(size, generator());
        std::vector<std::size_t> cuts(generator() % 5);
        for (std::size_t& cut : cuts) {
            cut = std::uniform_int_distribution<std::size_t>(0, size)(generator);
        }
        std::sort(cuts.begin(), cuts.end());
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(size) + " bytes");
        const std::string md5 = oursInPieces(Md::Five, data, cuts);
        ASSERT_EQ(oursInPieces(Md::Two, data, cuts),
                  nettleDigest(Md::Two, data.data(), data.size()));
        ASSERT_EQ(oursInPieces(Md::Four, data, cuts),
                  nettleDigest(Md::Four, data.data(), data.size()));
        ASSERT_EQ(md5, nettleDigest(Md::Five, data.data(), data.size()));
        ASSERT_EQ(md5, openSslMd5(data.data(), data.size()));
    }
}

// Every length through three blocks, cut at every offset, with empty updates before, between
// and after the two pieces: each path through the partial-block buffer.
TEST(MdHash, EveryCutOfShortMessagesWithEmptyUpdates) {
    const Bytes all = test::randomBytes(200, 1321);
    for (Md md : kAll) {
        for (std::size_t size = 0; size <= all.size(); ++size) {
            const std::string expected = nettleDigest(md, all.data(), size);
            for (std::size_t cut = 0; cut <= size; ++cut) {
                SCOPED_TRACE(std::string(nameOf(md)) + " " + std::to_string(size) + " cut at " +
                             std::to_string(cut));
                auto hash = ours(md);
                ASSERT_TRUE(hash->update(all.data(), 0));
                ASSERT_TRUE(hash->update(all.data(), cut));
                ASSERT_TRUE(hash->update(all.data() + cut, 0));
                ASSERT_TRUE(hash->update(all.data() + cut, size - cut));
                ASSERT_TRUE(hash->update(all.data() + size, 0));
                ASSERT_EQ(finish(*hash), expected);
            }
        }
    }
}

// MD4's and MD5's length field fits after the 0x80 byte up to 55 bytes into a block; from 56 on,
// the padding takes a block of its own. MD2 pads 16-byte blocks with 1 to 16 bytes: the tails
// below leave it 0, 1, 7 to 9 and 15 bytes into a block. Whole and byte by byte, from one block
// to many.
TEST(MdHash, LengthsAtThePaddingEdges) {
    for (std::size_t blocks : {0, 1, 2, 17, 1000}) {
        for (std::size_t tail : {55, 56, 57, 63, 64, 65}) {
            const std::size_t size = blocks * 64 + tail;
            const Bytes data = test::randomBytes(size, static_cast<std::uint32_t>(size));
            for (Md md : kAll) {
                SCOPED_TRACE(std::string(nameOf(md)) + " " + std::to_string(size));
                const std::string expected = nettleDigest(md, data.data(), data.size());
                EXPECT_EQ(oursInPieces(md, data, {}), expected);
                auto hash = ours(md);
                for (std::uint8_t byte : data) {
                    ASSERT_TRUE(hash->update(&byte, 1));
                }
                EXPECT_EQ(finish(*hash), expected);
            }
        }
    }
}

// Past 2^32 bytes a 32-bit count of bytes, and past 2^29 one of bits, would have wrapped. MD2
// counts nothing.
TEST(Md4Md5Slow, LengthPastFourGiB) {
    const Bytes zeros(std::size_t{1} << 20);
    const std::uint64_t total = (std::uint64_t{4} << 30) + 3 * 64 + 57;
    auto md4 = ours(Md::Four);
    auto md5 = ours(Md::Five);
    md4_ctx nettle4;
    md5_ctx nettle5;
    md4_init(&nettle4);
    md5_init(&nettle5);
    // Pieces one byte short of 1 MiB, so the blocks fall across the pieces' edges.
    for (std::uint64_t done = 0; done < total;) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size() - 1, total - done));
        ASSERT_TRUE(md4->update(zeros.data(), piece));
        ASSERT_TRUE(md5->update(zeros.data(), piece));
        md4_update(&nettle4, piece, zeros.data());
        md5_update(&nettle5, piece, zeros.data());
        done += piece;
    }
    std::uint8_t value[16];
    md4_digest(&nettle4, sizeof value, value);
    EXPECT_EQ(finish(*md4), hex16(value));
    md5_digest(&nettle5, sizeof value, value);
    EXPECT_EQ(finish(*md5), hex16(value));
}

TEST(MdHash, DigestSize) {
    for (Md md : kAll) {
        EXPECT_EQ(ours(md)->digestSize(), 16u);
    }
}

} // namespace
