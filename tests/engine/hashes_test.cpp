// Our hashes, one table row per algorithm beside the Nettle hash that is its reference: the
// published vectors, then the same streaming checks for every row (every cut of every length
// around the blocks with empty updates, random inputs cut at random, the padding's edges, long
// runs of one byte value), the routes through the providers, and a length past 4 GiB.
#include "TestSupport.h"

#include "platform/crypt/AlgorithmTable.h"
#include "platform/crypt/GostR3411.h"
#include "platform/crypt/HashBackend.h"
#include "platform/crypt/ScopedHash.h"
#include "platform/crypt/crypt.h"

#include <nettle/nettle-meta.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <typeinfo>

namespace {

using namespace platform;
using test::Bytes;

// An algorithm's row of the program's table, and Nettle's hash of the same algorithm.
struct Row {
    const backend::AlgorithmRow& ours;
    const nettle_hash& reference;
    std::uint32_t algId = ours.algId;
    const char* name = ours.name.data();
    std::unique_ptr<backend::HashState> create() const { return ours.create(ours); }
};

const Row kRows[] = {
    {*backend::algorithmRow(CALG_MD2), nettle_md2},
    {*backend::algorithmRow(CALG_MD4), nettle_md4},
    {*backend::algorithmRow(CALG_MD5), nettle_md5},
    {*backend::algorithmRow(CALG_SHA1), nettle_sha1},
    {*backend::algorithmRow(CALG_SHA_256), nettle_sha256},
    {*backend::algorithmRow(CALG_SHA_384), nettle_sha384},
    {*backend::algorithmRow(CALG_SHA_512), nettle_sha512},
    {*backend::algorithmRow(CALG_GR3411), nettle_gosthash94cp},
};

const Row& rowOf(std::uint32_t algId) {
    for (const Row& row : kRows) {
        if (row.algId == algId) {
            return row;
        }
    }
    throw std::logic_error("no row for " + std::to_string(algId));
}

// Nettle's hash, fed as the caller likes; the reference every digest of ours is compared with.
class Reference {
public:
    explicit Reference(const nettle_hash& hash)
        : FHash(hash), FContext(hash.context_size / sizeof(std::max_align_t) + 1) {
        FHash.init(FContext.data());
    }
    void update(const std::uint8_t* data, std::size_t size) {
        FHash.update(FContext.data(), size, data);
    }
    std::string digest() {
        Bytes value(FHash.digest_size);
        FHash.digest(FContext.data(), FHash.digest_size, value.data());
        return test::hexOf(value);
    }

private:
    const nettle_hash& FHash;
    std::vector<std::max_align_t> FContext;
};

std::string referenceDigest(const Row& row, const std::uint8_t* data, std::size_t size) {
    Reference reference(row.reference);
    reference.update(data, size);
    return reference.digest();
}

std::string referenceDigest(const Row& row, const Bytes& data) {
    return referenceDigest(row, data.data(), data.size());
}

// One of ours, its failures reported where they happen.
class Ours {
public:
    explicit Ours(const Row& row) : FState(row.create()) { EXPECT_NE(FState, nullptr); }
    void update(const std::uint8_t* data, std::size_t size) {
        if (FState != nullptr) {
            EXPECT_TRUE(FState->update(data, size));
        }
    }
    std::string digest() {
        if (FState == nullptr) {
            return {};
        }
        Bytes value(FState->digestSize());
        EXPECT_TRUE(FState->finish(value.data()));
        return test::hexOf(value);
    }

private:
    std::unique_ptr<backend::HashState> FState;
};

// Ours over the first `size` bytes of data, in the pieces the sorted cuts make, with an empty
// update before the first piece and after every piece.
std::string oursInPieces(const Row& row, const std::uint8_t* data, std::size_t size,
                         const std::vector<std::size_t>& cuts) {
    Ours ours(row);
    ours.update(data, 0);
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        ours.update(data + from, cut - from);
        ours.update(data + cut, 0);
        from = cut;
    }
    ours.update(data + from, size - from);
    ours.update(data + size, 0);
    return ours.digest();
}

std::string oursByteByByte(const Row& row, const std::uint8_t* data, std::size_t size) {
    Ours ours(row);
    for (std::size_t i = 0; i < size; ++i) {
        ours.update(data + i, 1);
    }
    return ours.digest();
}

std::size_t blockOf(const Row& row) {
    return row.reference.block_size;
}

// The published suites: RFC 1319, 1320 and 1321 for the MD family, FIPS 180's examples for the
// SHA family, and the examples given for GOST R 34.11-94 with the CryptoPro S-boxes.
TEST(HashVectors, PublishedDigests) {
    struct Vector {
        std::uint32_t algId;
        std::string message;
        const char* digest;
    };
    const std::string digits = "1234567890123456789012345678901234567890123456789012345678901234"
                               "5678901234567890";
    const std::string alphanumeric =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string twoLongBlocks =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
        "lmnopqrsmnopqrstnopqrstu";
    const Vector vectors[] = {
        {CALG_MD2, "", "8350E5A3E24C153DF2275C9F80692773"},
        {CALG_MD2, "a", "32EC01EC4A6DAC72C0AB96FB34C0B5D1"},
        {CALG_MD2, "abc", "DA853B0D3F88D99B30283A69E6DED6BB"},
        {CALG_MD2, "message digest", "AB4F496BFB2A530B219FF33031FE06B0"},
        {CALG_MD2, "abcdefghijklmnopqrstuvwxyz", "4E8DDFF3650292AB5A4108C3AA47940B"},
        {CALG_MD2, alphanumeric, "DA33DEF2A42DF13975352846C30338CD"},
        {CALG_MD2, digits, "D5976F79D83D3A0DC9806C3C66F3EFD8"},
        {CALG_MD4, "", "31D6CFE0D16AE931B73C59D7E0C089C0"},
        {CALG_MD4, "a", "BDE52CB31DE33E46245E05FBDBD6FB24"},
        {CALG_MD4, "abc", "A448017AAF21D8525FC10AE87AA6729D"},
        {CALG_MD4, "message digest", "D9130A8164549FE818874806E1C7014B"},
        {CALG_MD4, "abcdefghijklmnopqrstuvwxyz", "D79E1C308AA5BBCDEEA8ED63DF412DA9"},
        {CALG_MD4, alphanumeric, "043F8582F241DB351CE627E153E7F0E4"},
        {CALG_MD4, digits, "E33B4DDC9C38F2199C3E7B164FCC0536"},
        {CALG_MD5, "", "D41D8CD98F00B204E9800998ECF8427E"},
        {CALG_MD5, "a", "0CC175B9C0F1B6A831C399E269772661"},
        {CALG_MD5, "abc", "900150983CD24FB0D6963F7D28E17F72"},
        {CALG_MD5, "message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {CALG_MD5, "abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {CALG_MD5, alphanumeric, "D174AB98D277D9F5A5611C2C9F419D9F"},
        {CALG_MD5, digits, "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {CALG_SHA1, "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {CALG_SHA1, twoBlocks, "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {CALG_SHA_256, "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {CALG_SHA_256, twoBlocks,
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {CALG_SHA_384, "abc",
         "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA1"
         "34C825A7"},
        {CALG_SHA_384, twoLongBlocks,
         "09330C33F71147E83D192FC782CD1B4753111B173B3B05D22FA08086E3B0F712FCC7C71A557E2DB966C3E9FA"
         "91746039"},
        {CALG_SHA_512, "abc",
         "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23"
         "A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
        {CALG_SHA_512, twoLongBlocks,
         "8E959B75DAE313DA8CF4F72814FC143F8F7779C6EB9F7FA17299AEADB6889018501D289E4900F7E4331B99DE"
         "C4B5433AC7D329EEB6DD26545E96E55B874BE909"},
        {CALG_GR3411, "", "981E5F3CA30C841487830F84FB433E13AC1101569B9C13584AC483234CD656C0"},
        {CALG_GR3411, "a", "E74C52DD282183BF37AF0079C9F78055715A103F17E3133CEFF1AACF2F403011"},
        {CALG_GR3411, "abc", "B285056DBF18D7392D7677369524DD14747459ED8143997E163B2986F92FD42C"},
        {CALG_GR3411, "message digest",
         "BC6041DD2AA401EBFA6E9886734174FEBDB4729AA972D60F549AC39B29721BA0"},
        {CALG_GR3411, "The quick brown fox jumps over the lazy dog",
         "9004294A361A508C586FE53D1F1B02746765E71B765472786E4770D565830A76"},
        {CALG_GR3411, "This is message, length=32 bytes",
         "2CEFC2F7B7BDC514E18EA57FA74FF357E7FA17D652C75F69CB1BE7893EDE48EB"},
        {CALG_GR3411, "Suppose the original message has length = 50 bytes",
         "C3730C5CBCCACF915AC292676F21E8BD4EF75331D9405E5F1A61DC3130A65011"},
        {CALG_GR3411, std::string(128, 'U'),
         "1C4AC7614691BBF427FA2316216BE8F10D92EDFD37CD1027514C1008F649C4E8"},
        {CALG_GR3411, std::string(1000000, 'a'),
         "8693287AA62F9478F7CB312EC0866B6C4E4A0F11160441E8F4FFCD2715DD554F"},
    };
    for (const Vector& v : vectors) {
        const Row& row = rowOf(v.algId);
        SCOPED_TRACE(std::string(row.name) + ": " + v.message.substr(0, 60) + " (" +
                     std::to_string(v.message.size()) + " bytes)");
        const Bytes data = test::bytesOf(v.message);
        EXPECT_EQ(oursInPieces(row, data.data(), data.size(), {}), v.digest);
        EXPECT_EQ(oursByteByByte(row, data.data(), data.size()), v.digest);
    }
}

// Every length through four blocks (and at least 200 bytes), cut once at every offset, cut twice
// on a grid so that a later piece fills up what an earlier one left in the block, and fed one
// byte at a time: each path through the partial-block buffer.
TEST(HashStreaming, EveryCutOfEveryLengthAroundTheBlocks) {
    for (const Row& row : kRows) {
        const std::size_t longest = std::max<std::size_t>(4 * blockOf(row) + 2, 200);
        const Bytes all = test::randomBytes(longest, 1321);
        for (std::size_t size = 0; size <= longest; ++size) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(size) + " bytes");
            const std::string expected = referenceDigest(row, all.data(), size);
            for (std::size_t cut = 0; cut <= size; ++cut) {
                ASSERT_EQ(oursInPieces(row, all.data(), size, {cut}), expected) << "cut at " << cut;
            }
            for (std::size_t first = 0; first <= size; first += 7) {
                for (std::size_t second = first; second <= size; second += 5) {
                    ASSERT_EQ(oursInPieces(row, all.data(), size, {first, second}), expected)
                        << "cut at " << first << " and " << second;
                }
            }
            ASSERT_EQ(oursByteByByte(row, all.data(), size), expected) << "one byte at a time";
        }
    }
}

TEST(HashStreaming, RandomInputsCutAtRandom) {
    std::mt19937 generator(1320);
    // Mostly within a few blocks, where the buffering has the most to get wrong; some long.
    std::uniform_int_distribution<std::size_t> shortLength(0, 300);
    std::uniform_int_distribution<std::size_t> longLength(0, 20000);
    for (const Row& row : kRows) {
        for (int round = 0; round < 10000; ++round) {
            const std::size_t size =
                round % 4 == 0 ? longLength(generator) : shortLength(generator);
            const Bytes data = test::randomBytes(size, generator());
            std::vector<std::size_t> cuts(generator() % 5);
            for (std::size_t& cut : cuts) {
                cut = std::uniform_int_distribution<std::size_t>(0, size)(generator);
            }
            std::sort(cuts.begin(), cuts.end());
            ASSERT_EQ(oursInPieces(row, data.data(), size, cuts), referenceDigest(row, data))
                << row.name << ", round " << round << ", " << size << " bytes in "
                << cuts.size() + 1 << " pieces";
        }
    }
}

// The tails leave the message 55 to 57, 63 to 65, 111 to 113 and 127 to 129 bytes past whole
// 64-byte blocks: on both sides of where a length field (8 bytes in 64, 16 in 128) still fits
// after the first padding byte, and of the block's end, for every block size here (16, 32, 64,
// 128). Whole and byte by byte, from within one block to many.
TEST(HashStreaming, LengthsAtThePaddingEdges) {
    for (const Row& row : kRows) {
        for (std::size_t blocks : {0, 1, 2, 17, 1000}) {
            for (std::size_t tail : {55, 56, 57, 63, 64, 65, 111, 112, 113, 127, 128, 129}) {
                const std::size_t size = blocks * 64 + tail;
                SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(size) + " bytes");
                const Bytes data = test::randomBytes(size, static_cast<std::uint32_t>(size));
                const std::string expected = referenceDigest(row, data);
                EXPECT_EQ(oursInPieces(row, data.data(), size, {}), expected);
                EXPECT_EQ(oursByteByByte(row, data.data(), size), expected);
            }
        }
    }
}

// Runs of one byte value: all ones make GOST's 256-bit sum carry through every word and wrap
// past 2^256, MD2's checksum meet the same byte again and again; a run of zero bytes must
// still count in the length.
TEST(HashStreaming, RunsOfOneByteValue) {
    for (const Row& row : kRows) {
        for (std::uint8_t fill : {0x00, 0x01, 0x80, 0xff}) {
            for (std::size_t size : {1, 31, 32, 33, 64, 95, 96, 1024, 4097}) {
                SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(fill) + " x " +
                             std::to_string(size));
                const Bytes data(size, fill);
                EXPECT_EQ(oursInPieces(row, data.data(), size, {size / 3}),
                          referenceDigest(row, data));
            }
        }
    }
}

// The type whose providers offer an id, the first of them its default.
std::uint32_t typeOffering(std::uint32_t algId) {
    for (const ProviderInfo& info : providers()) {
        if (std::find(info.algIds.begin(), info.algIds.end(), algId) != info.algIds.end()) {
            return info.type;
        }
    }
    ADD_FAILURE() << "no provider offers " << algId;
    return 0;
}

// Each id routes to its row's hash, and the providers hand it what they are given: a few MiB
// in random pieces up to past 64 KiB, with empty ones between.
TEST(HashRoutes, EachIdGivesItsRowsHashThroughTheProviders) {
    const Bytes data = test::randomBytes(3 * (std::size_t{1} << 20) + 17, 94);
    std::mt19937 generator(3);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<backend::HashState> routed = backend::createHashFor(row.algId);
        const std::unique_ptr<backend::HashState> direct = row.create();
        ASSERT_NE(routed, nullptr);
        ASSERT_NE(direct, nullptr);
        const backend::HashState& routedState = *routed;
        const backend::HashState& directState = *direct;
        EXPECT_EQ(typeid(routedState), typeid(directState));
        EXPECT_EQ(routed->digestSize(), row.reference.digest_size);
        EXPECT_EQ(row.ours.digestSize, row.reference.digest_size);

        ScopedHash hash(typeOffering(row.algId), row.algId);
        ASSERT_TRUE(hash.valid());
        const std::span<const std::uint8_t> all(data);
        for (std::size_t from = 0; from < all.size();) {
            const std::size_t piece = std::min<std::size_t>(all.size() - from, generator() % 70000);
            ASSERT_TRUE(hash.add(all.subspan(from, piece)));
            ASSERT_TRUE(hash.add(all.subspan(from, 0)));
            from += piece;
        }
        EXPECT_EQ(test::hexOf(hash.value()), referenceDigest(row, data));
    }
}

// Every algorithm of the table has its reference here, once.
TEST(HashRoutes, EveryRowOfTheTableIsChecked) {
    for (const backend::AlgorithmRow& algorithm : backend::kAlgorithms) {
        EXPECT_EQ(std::count_if(std::begin(kRows), std::end(kRows),
                                [&](const Row& row) { return &row.ours == &algorithm; }),
                  1)
            << algorithm.name;
    }
}

TEST(HashRoutes, AnIdWithoutARouteGivesNothing) {
    for (std::uint32_t algId : {0u, 0x8005u, 0x8009u, 0x801Fu, 0xFFFFFFFFu}) {
        EXPECT_EQ(backend::createHashFor(algId), nullptr) << algId;
    }
}

TEST(GostR3411State, FinishStartsANewMessage) {
    const Row& row = rowOf(CALG_GR3411);
    const Bytes first = test::randomBytes(77, 1);
    const Bytes second = test::randomBytes(45, 2);
    backend::GostR3411 hash;
    Bytes digest(backend::GostR3411::kDigestSize);
    hash.update(first.data(), first.size());
    hash.finish(digest.data());
    EXPECT_EQ(test::hexOf(digest), referenceDigest(row, first));
    hash.update(second.data(), second.size());
    hash.finish(digest.data());
    EXPECT_EQ(test::hexOf(digest), referenceDigest(row, second));
    hash.finish(digest.data());
    EXPECT_EQ(test::hexOf(digest), referenceDigest(row, nullptr, 0));
}

// Past 2^32 bytes a 32-bit count of bytes, and past 2^29 one of bits, would have wrapped. MD2
// and GOST count their length in other ways (none, and whole blocks in 64 bits).
TEST(Md4Md5Slow, LengthPastFourGiB) {
    const Bytes zeros(std::size_t{1} << 20);
    const std::uint64_t total = (std::uint64_t{4} << 30) + 3 * 64 + 57;
    for (std::uint32_t algId : {CALG_MD4, CALG_MD5}) {
        const Row& row = rowOf(algId);
        SCOPED_TRACE(row.name);
        Ours ours(row);
        Reference reference(row.reference);
        // Pieces one byte short of 1 MiB, so the blocks fall across the pieces' edges.
        for (std::uint64_t done = 0; done < total;) {
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size() - 1, total - done));
            ours.update(zeros.data(), piece);
            reference.update(zeros.data(), piece);
            done += piece;
        }
        EXPECT_EQ(ours.digest(), reference.digest());
    }
}

} // namespace
