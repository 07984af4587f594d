// Tests of our own GOST R 34.11-94 (CryptoPro S-boxes) against the published examples and, for
// everything else, against Nettle's gosthash94cp, which stays the reference.
#include "TestSupport.h"

#include "platform/crypt/GostR3411.h"
#include "platform/crypt/HashBackend.h"
#include "platform/crypt/crypt.h"

#include <nettle/gosthash94.h>

#include <algorithm>
#include <memory>
#include <random>
#include <typeinfo>

namespace {

using platform::backend::GostR3411;
using test::Bytes;

// Takes the array by reference, so its length is part of the type. A Nettle digest passed here
// compiles only while both digest sizes are the same.
std::string hex(const std::uint8_t (&digest)[GostR3411::kDigestSize]) {
    return test::hexOf(Bytes(std::begin(digest), std::end(digest)));
}

std::string nettleDigest(const std::uint8_t* data, std::size_t size) {
    gosthash94cp_ctx context;
    gosthash94cp_init(&context);
    // Nettle takes the length before the data, the reverse of our own update.
    gosthash94cp_update(&context, size, data);
    std::uint8_t digest[GOSTHASH94CP_DIGEST_SIZE];
    gosthash94cp_digest(&context, sizeof digest, digest);
    return hex(digest);
}

std::string nettleDigest(const Bytes& data) {
    return nettleDigest(data.data(), data.size());
}

// One update with the whole input, so nothing here depends on how pieces are joined. A fresh
// object needs no init call.
std::string ourDigest(const std::uint8_t* data, std::size_t size) {
    GostR3411 hash;
    hash.update(data, size);
    std::uint8_t digest[GostR3411::kDigestSize];
    hash.finish(digest);
    return hex(digest);
}

std::string ourDigest(const Bytes& data) {
    return ourDigest(data.data(), data.size());
}

// The input fed in pieces of the given sizes, an empty update before each.
std::string ourDigestInPieces(const Bytes& data, const std::vector<std::size_t>& pieces) {
    GostR3411 hash;
    std::size_t from = 0;
    for (std::size_t piece : pieces) {
        // The empty update must leave the buffered bytes and the length as they were, wherever in
        // a block the previous piece ended.
        hash.update(data.data() + from, 0);
        hash.update(data.data() + from, piece);
        from += piece;
    }
    // Whatever the pieces leave over goes in here, so a caller may list only the first few, or
    // none. Their sum must not exceed the data's size, or this subtraction wraps to a huge length.
    hash.update(data.data() + from, data.size() - from);
    std::uint8_t digest[GostR3411::kDigestSize];
    hash.finish(digest);
    return hex(digest);
}

TEST(GostVectors, PublishedExamplesForTheCryptoProSBoxes) {
    struct Vector {
        std::string message;
        const char* digest;
    };
    const Vector vectors[] = {
        {"", "981E5F3CA30C841487830F84FB433E13AC1101569B9C13584AC483234CD656C0"},
        {"a", "E74C52DD282183BF37AF0079C9F78055715A103F17E3133CEFF1AACF2F403011"},
        {"abc", "B285056DBF18D7392D7677369524DD14747459ED8143997E163B2986F92FD42C"},
        {"message digest", "BC6041DD2AA401EBFA6E9886734174FEBDB4729AA972D60F549AC39B29721BA0"},
        {"The quick brown fox jumps over the lazy dog",
         "9004294A361A508C586FE53D1F1B02746765E71B765472786E4770D565830A76"},
        {"This is message, length=32 bytes",
         "2CEFC2F7B7BDC514E18EA57FA74FF357E7FA17D652C75F69CB1BE7893EDE48EB"},
        {"Suppose the original message has length = 50 bytes",
         "C3730C5CBCCACF915AC292676F21E8BD4EF75331D9405E5F1A61DC3130A65011"},
        {std::string(128, 'U'), "1C4AC7614691BBF427FA2316216BE8F10D92EDFD37CD1027514C1008F649C4E8"},
        {std::string(1000000, 'a'),
         "8693287AA62F9478F7CB312EC0866B6C4E4A0F11160441E8F4FFCD2715DD554F"},
    };
    for (const Vector& v : vectors) {
        // Cutting the message at 60 characters keeps the million-byte one out of the failure
        // output; the size still tells the vectors apart.
        SCOPED_TRACE(v.message.substr(0, 60) + " (" + std::to_string(v.message.size()) + " bytes)");
        const Bytes data = test::bytesOf(v.message);
        EXPECT_EQ(ourDigest(data), v.digest);
    }
}

// Blocks of all ones make the 256-bit sum carry through every word and wrap past 2^256; a run
// of zero bytes must still count in the length.
TEST(GostVectors, SumCarriesAndPaddingAgreeWithNettle) {
    for (std::uint8_t fill : {0x00, 0x01, 0x80, 0xff}) {
        // 31, 32 and 33 lie on both sides of one 32-byte block, 95 and 96 at the end of the third;
        // 4097 is 128 blocks and one byte.
        for (std::size_t size : {1, 31, 32, 33, 64, 95, 96, 1024, 4097}) {
            SCOPED_TRACE(std::to_string(fill) + " x " + std::to_string(size));
            const Bytes data(size, fill);
            EXPECT_EQ(ourDigest(data), nettleDigest(data));
        }
    }
}

TEST(GostRandom, TenThousandRandomInputsInRandomPiecesAgreeWithNettle) {
    // The fixed seed makes each run draw the same inputs, so the input number in a failure is
    // enough to find it again.
    std::mt19937 generator(20260194);
    // Drawn as int and narrowed below, because the standard does not allow this distribution over
    // a byte type.
    std::uniform_int_distribution<int> byte(0, 255);
    int mismatches = 0;
    for (int i = 0; i < 10000; ++i) {
        // Mostly a few blocks, where padding and the last block differ; now and then longer.
        const std::size_t size = i % 50 == 0 ? generator() % 20000 : generator() % 300;
        Bytes data(size);
        for (auto& b : data) {
            b = static_cast<std::uint8_t>(byte(generator));
        }
        std::vector<std::size_t> pieces;
        // Before each piece there is one chance in four of stopping, so some inputs go in uncut. A
        // piece may be empty and never exceeds what is left: of 100 bytes, a piece of 40 and then
        // a stop leave 60 for the final update in ourDigestInPieces.
        for (std::size_t left = size; left > 0 && generator() % 4 != 0;) {
            pieces.push_back(generator() % (left + 1));
            left -= pieces.back();
        }
        const std::string expected = nettleDigest(data);
        if (ourDigest(data) != expected || ourDigestInPieces(data, pieces) != expected) {
            ADD_FAILURE() << "input " << i << " of " << size << " bytes, " << pieces.size()
                          << " pieces";
            // Five mismatches end the test, so that a broken hash does not report thousands of
            // them.
            if (++mismatches == 5) {
                return;
            }
        }
    }
}

TEST(GostSplits, EveryCutOfEveryLengthAroundTheBlockGivesOneDigest) {
    // 130 bytes are four 32-byte blocks and two bytes more.
    const Bytes all = test::randomBytes(130, 94);
    for (std::size_t size = 0; size <= all.size(); ++size) {
        const Bytes data(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
        const std::string expected = nettleDigest(data);
        // The uncut input is checked first, so a failure further down points at the buffering and
        // not at the hash itself.
        ASSERT_EQ(ourDigest(data), expected) << size << " bytes";
        // Both ends are included: a cut at 0 gives an empty first piece, a cut at size an empty
        // remainder.
        for (std::size_t cut = 0; cut <= size; ++cut) {
            ASSERT_EQ(ourDigestInPieces(data, {cut}), expected) << size << " bytes cut at " << cut;
        }
        // Two cuts: the buffered part of a block filled up by a later piece.
        for (std::size_t first = 0; first <= size; first += 7) {
            // Here second is the length of the second piece, not an offset. With first 7 and
            // second 5, 12 bytes are waiting in the buffer and the remainder has to supply the
            // other 20 of the block.
            for (std::size_t second = 0; first + second <= size; second += 5) {
                ASSERT_EQ(ourDigestInPieces(data, {first, second}), expected)
                    << size << " bytes cut at " << first << " and " << first + second;
            }
        }
        // The parentheses matter: they make size pieces of one byte each, where braces would make
        // two pieces, size and 1.
        ASSERT_EQ(ourDigestInPieces(data, std::vector<std::size_t>(size, 1)), expected)
            << size << " bytes one at a time";
    }
}

// One object hashes three messages in a row. 77 and 45 bytes both end 13 bytes into a block, so a
// buffer, sum or length that survived finish would spoil the next digest.
TEST(GostState, FinishStartsANewMessage) {
    const Bytes first = test::randomBytes(77, 1);
    const Bytes second = test::randomBytes(45, 2);
    GostR3411 hash;
    std::uint8_t digest[GostR3411::kDigestSize];
    hash.update(first.data(), first.size());
    hash.finish(digest);
    EXPECT_EQ(hex(digest), nettleDigest(first));
    hash.update(second.data(), second.size());
    hash.finish(digest);
    EXPECT_EQ(hex(digest), nettleDigest(second));
    // With no update since the last finish, the result is the digest of the empty message, not the
    // previous digest again.
    hash.finish(digest);
    EXPECT_EQ(hex(digest), nettleDigest(nullptr, 0));
}

// The route for the GOST id gives our code through the backend contract, in the engine's
// block size, with the result Nettle gives.
TEST(GostBackend, TheRoutedHashIsOursAndAgreesWithNettle) {
    const Bytes data = test::randomBytes(3 * 32768 + 1000, 7);
    std::unique_ptr<platform::backend::HashState> routed =
        platform::backend::createHashFor(platform::CALG_GR3411);
    ASSERT_NE(routed, nullptr);
    // Checked before finish, which writes that many bytes into the fixed array below.
    ASSERT_EQ(routed->digestSize(), 32u);
    // Three full pieces of 32768 bytes, then one of 1000.
    for (std::size_t from = 0; from < data.size(); from += 32768) {
        ASSERT_TRUE(
            routed->update(data.data() + from, std::min<std::size_t>(32768, data.size() - from)));
    }
    std::uint8_t digest[GostR3411::kDigestSize];
    ASSERT_TRUE(routed->finish(digest));
    EXPECT_EQ(hex(digest), nettleDigest(data));

    std::unique_ptr<platform::backend::HashState> builtin = platform::backend::createGostR3411();
    ASSERT_NE(builtin, nullptr);
    const platform::backend::HashState& builtinState = *builtin;
    const platform::backend::HashState& routedState = *routed;
    // Equal digests cannot show whose code ran, so the dynamic types behind the two references are
    // compared as well.
    EXPECT_EQ(typeid(builtinState), typeid(routedState));
}

} // namespace
