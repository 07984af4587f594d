// MD4 (RFC 1320) and MD5 (RFC 1321) of our own. Both are a chain of dependent steps, so the
// speed is the length of that chain: each step below does on the chain only what needs the value
// the previous step produced, and everything else (the message word plus constant, the round
// function's terms on older words) is written to be computed beside it.
#include "platform/crypt/BlockBuffer.h"
#include "platform/crypt/HashBackend.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace platform::backend {

namespace {

using u32 = std::uint32_t;

// Message word k of a block, little-endian whatever the machine.
inline u32 word(const std::uint8_t* block, int k) noexcept {
    u32 value;
    std::memcpy(&value, block + 4 * k, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        value = ((value & 0xff) << 24) | ((value & 0xff00) << 8) | ((value >> 8) & 0xff00) |
                (value >> 24);
    }
    return value;
}

// --- MD4 -----------------------------------------------------------------------------------

// F(b,c,d) selects c or d by b: d ^ (b & (c ^ d)) leaves two operations after b arrives.
template <int S> inline void md4F(u32& a, u32 b, u32 c, u32 d, u32 x) noexcept {
    a = std::rotl((a + x) + (d ^ (b & (c ^ d))), S);
}

// The majority of b, c, d is (c & d) + (b & (c ^ d)): the two terms never share a set bit, so
// (c & d) joins the sum before b is known and only one AND waits for it.
template <int S> inline void md4G(u32& a, u32 b, u32 c, u32 d, u32 x) noexcept {
    a = std::rotl((a + x + 0x5a827999u + (c & d)) + (b & (c ^ d)), S);
}

template <int S> inline void md4H(u32& a, u32 b, u32 c, u32 d, u32 x) noexcept {
    a = std::rotl((a + x + 0x6ed9eba1u) + (b ^ (c ^ d)), S);
}

void md4Blocks(u32* state, const std::uint8_t* data, std::size_t blocks) noexcept {
    u32 a = state[0];
    u32 b = state[1];
    u32 c = state[2];
    u32 d = state[3];
    for (; blocks != 0; --blocks, data += 64) {
        const std::uint8_t* p = data;
        const u32 a0 = a;
        const u32 b0 = b;
        const u32 c0 = c;
        const u32 d0 = d;

        md4F<3>(a, b, c, d, word(p, 0));
        md4F<7>(d, a, b, c, word(p, 1));
        md4F<11>(c, d, a, b, word(p, 2));
        md4F<19>(b, c, d, a, word(p, 3));
        md4F<3>(a, b, c, d, word(p, 4));
        md4F<7>(d, a, b, c, word(p, 5));
        md4F<11>(c, d, a, b, word(p, 6));
        md4F<19>(b, c, d, a, word(p, 7));
        md4F<3>(a, b, c, d, word(p, 8));
        md4F<7>(d, a, b, c, word(p, 9));
        md4F<11>(c, d, a, b, word(p, 10));
        md4F<19>(b, c, d, a, word(p, 11));
        md4F<3>(a, b, c, d, word(p, 12));
        md4F<7>(d, a, b, c, word(p, 13));
        md4F<11>(c, d, a, b, word(p, 14));
        md4F<19>(b, c, d, a, word(p, 15));

        md4G<3>(a, b, c, d, word(p, 0));
        md4G<5>(d, a, b, c, word(p, 4));
        md4G<9>(c, d, a, b, word(p, 8));
        md4G<13>(b, c, d, a, word(p, 12));
        md4G<3>(a, b, c, d, word(p, 1));
        md4G<5>(d, a, b, c, word(p, 5));
        md4G<9>(c, d, a, b, word(p, 9));
        md4G<13>(b, c, d, a, word(p, 13));
        md4G<3>(a, b, c, d, word(p, 2));
        md4G<5>(d, a, b, c, word(p, 6));
        md4G<9>(c, d, a, b, word(p, 10));
        md4G<13>(b, c, d, a, word(p, 14));
        md4G<3>(a, b, c, d, word(p, 3));
        md4G<5>(d, a, b, c, word(p, 7));
        md4G<9>(c, d, a, b, word(p, 11));
        md4G<13>(b, c, d, a, word(p, 15));

        md4H<3>(a, b, c, d, word(p, 0));
        md4H<9>(d, a, b, c, word(p, 8));
        md4H<11>(c, d, a, b, word(p, 4));
        md4H<15>(b, c, d, a, word(p, 12));
        md4H<3>(a, b, c, d, word(p, 2));
        md4H<9>(d, a, b, c, word(p, 10));
        md4H<11>(c, d, a, b, word(p, 6));
        md4H<15>(b, c, d, a, word(p, 14));
        md4H<3>(a, b, c, d, word(p, 1));
        md4H<9>(d, a, b, c, word(p, 9));
        md4H<11>(c, d, a, b, word(p, 5));
        md4H<15>(b, c, d, a, word(p, 13));
        md4H<3>(a, b, c, d, word(p, 3));
        md4H<9>(d, a, b, c, word(p, 11));
        md4H<11>(c, d, a, b, word(p, 7));
        md4H<15>(b, c, d, a, word(p, 15));

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

// --- MD5 -----------------------------------------------------------------------------------

// F as in MD4.
template <int S> inline void md5F(u32& a, u32 b, u32 c, u32 d, u32 xt) noexcept {
    a = std::rotl((a + xt) + (d ^ (b & (c ^ d))), S) + b;
}

// G(b,c,d) = (b & d) | (c & ~d): the two terms are disjoint, so the one without b is added
// before b is known.
template <int S> inline void md5G(u32& a, u32 b, u32 c, u32 d, u32 xt) noexcept {
    a = std::rotl((a + xt + (c & ~d)) + (b & d), S) + b;
}

template <int S> inline void md5H(u32& a, u32 b, u32 c, u32 d, u32 xt) noexcept {
    a = std::rotl((a + xt) + (b ^ (c ^ d)), S) + b;
}

// ~d is ready long before b.
template <int S> inline void md5I(u32& a, u32 b, u32 c, u32 d, u32 xt) noexcept {
    a = std::rotl((a + xt) + (c ^ (b | ~d)), S) + b;
}

void md5Blocks(u32* state, const std::uint8_t* data, std::size_t blocks) noexcept {
    u32 a = state[0];
    u32 b = state[1];
    u32 c = state[2];
    u32 d = state[3];
    for (; blocks != 0; --blocks, data += 64) {
        const std::uint8_t* p = data;
        const u32 a0 = a;
        const u32 b0 = b;
        const u32 c0 = c;
        const u32 d0 = d;

        md5F<7>(a, b, c, d, word(p, 0) + 0xd76aa478u);
        md5F<12>(d, a, b, c, word(p, 1) + 0xe8c7b756u);
        md5F<17>(c, d, a, b, word(p, 2) + 0x242070dbu);
        md5F<22>(b, c, d, a, word(p, 3) + 0xc1bdceeeu);
        md5F<7>(a, b, c, d, word(p, 4) + 0xf57c0fafu);
        md5F<12>(d, a, b, c, word(p, 5) + 0x4787c62au);
        md5F<17>(c, d, a, b, word(p, 6) + 0xa8304613u);
        md5F<22>(b, c, d, a, word(p, 7) + 0xfd469501u);
        md5F<7>(a, b, c, d, word(p, 8) + 0x698098d8u);
        md5F<12>(d, a, b, c, word(p, 9) + 0x8b44f7afu);
        md5F<17>(c, d, a, b, word(p, 10) + 0xffff5bb1u);
        md5F<22>(b, c, d, a, word(p, 11) + 0x895cd7beu);
        md5F<7>(a, b, c, d, word(p, 12) + 0x6b901122u);
        md5F<12>(d, a, b, c, word(p, 13) + 0xfd987193u);
        md5F<17>(c, d, a, b, word(p, 14) + 0xa679438eu);
        md5F<22>(b, c, d, a, word(p, 15) + 0x49b40821u);

        md5G<5>(a, b, c, d, word(p, 1) + 0xf61e2562u);
        md5G<9>(d, a, b, c, word(p, 6) + 0xc040b340u);
        md5G<14>(c, d, a, b, word(p, 11) + 0x265e5a51u);
        md5G<20>(b, c, d, a, word(p, 0) + 0xe9b6c7aau);
        md5G<5>(a, b, c, d, word(p, 5) + 0xd62f105du);
        md5G<9>(d, a, b, c, word(p, 10) + 0x02441453u);
        md5G<14>(c, d, a, b, word(p, 15) + 0xd8a1e681u);
        md5G<20>(b, c, d, a, word(p, 4) + 0xe7d3fbc8u);
        md5G<5>(a, b, c, d, word(p, 9) + 0x21e1cde6u);
        md5G<9>(d, a, b, c, word(p, 14) + 0xc33707d6u);
        md5G<14>(c, d, a, b, word(p, 3) + 0xf4d50d87u);
        md5G<20>(b, c, d, a, word(p, 8) + 0x455a14edu);
        md5G<5>(a, b, c, d, word(p, 13) + 0xa9e3e905u);
        md5G<9>(d, a, b, c, word(p, 2) + 0xfcefa3f8u);
        md5G<14>(c, d, a, b, word(p, 7) + 0x676f02d9u);
        md5G<20>(b, c, d, a, word(p, 12) + 0x8d2a4c8au);

        md5H<4>(a, b, c, d, word(p, 5) + 0xfffa3942u);
        md5H<11>(d, a, b, c, word(p, 8) + 0x8771f681u);
        md5H<16>(c, d, a, b, word(p, 11) + 0x6d9d6122u);
        md5H<23>(b, c, d, a, word(p, 14) + 0xfde5380cu);
        md5H<4>(a, b, c, d, word(p, 1) + 0xa4beea44u);
        md5H<11>(d, a, b, c, word(p, 4) + 0x4bdecfa9u);
        md5H<16>(c, d, a, b, word(p, 7) + 0xf6bb4b60u);
        md5H<23>(b, c, d, a, word(p, 10) + 0xbebfbc70u);
        md5H<4>(a, b, c, d, word(p, 13) + 0x289b7ec6u);
        md5H<11>(d, a, b, c, word(p, 0) + 0xeaa127fau);
        md5H<16>(c, d, a, b, word(p, 3) + 0xd4ef3085u);
        md5H<23>(b, c, d, a, word(p, 6) + 0x04881d05u);
        md5H<4>(a, b, c, d, word(p, 9) + 0xd9d4d039u);
        md5H<11>(d, a, b, c, word(p, 12) + 0xe6db99e5u);
        md5H<16>(c, d, a, b, word(p, 15) + 0x1fa27cf8u);
        md5H<23>(b, c, d, a, word(p, 2) + 0xc4ac5665u);

        md5I<6>(a, b, c, d, word(p, 0) + 0xf4292244u);
        md5I<10>(d, a, b, c, word(p, 7) + 0x432aff97u);
        md5I<15>(c, d, a, b, word(p, 14) + 0xab9423a7u);
        md5I<21>(b, c, d, a, word(p, 5) + 0xfc93a039u);
        md5I<6>(a, b, c, d, word(p, 12) + 0x655b59c3u);
        md5I<10>(d, a, b, c, word(p, 3) + 0x8f0ccc92u);
        md5I<15>(c, d, a, b, word(p, 10) + 0xffeff47du);
        md5I<21>(b, c, d, a, word(p, 1) + 0x85845dd1u);
        md5I<6>(a, b, c, d, word(p, 8) + 0x6fa87e4fu);
        md5I<10>(d, a, b, c, word(p, 15) + 0xfe2ce6e0u);
        md5I<15>(c, d, a, b, word(p, 6) + 0xa3014314u);
        md5I<21>(b, c, d, a, word(p, 13) + 0x4e0811a1u);
        md5I<6>(a, b, c, d, word(p, 4) + 0xf7537e82u);
        md5I<10>(d, a, b, c, word(p, 11) + 0xbd3af235u);
        md5I<15>(c, d, a, b, word(p, 2) + 0x2ad7d2bbu);
        md5I<21>(b, c, d, a, word(p, 9) + 0xeb86d391u);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

// --- What MD4 and MD5 share around their block functions: 64-byte blocks, and the padding of a
// 0x80 byte, zeros and the length in bits as a little-endian 64-bit count.

using BlockFunction = void (*)(u32*, const std::uint8_t*, std::size_t) noexcept;

template <BlockFunction Blocks> class Md4Md5Hash final : public HashState {
public:
    bool update(const std::uint8_t* data, std::size_t size) noexcept override {
        FLength += size;
        FBuffer.add(data, size, [this](const std::uint8_t* blocks, std::size_t count) {
            Blocks(FState.data(), blocks, count);
        });
        return true;
    }

    bool finish(std::uint8_t* digest) noexcept override {
        // Modulo 2^64, as both RFCs define the count.
        const std::uint64_t bits = FLength * 8;
        std::uint8_t* const block = FBuffer.block();
        std::size_t used = FBuffer.held();
        block[used++] = 0x80;
        if (used > kBlock - 8) {
            std::memset(block + used, 0, kBlock - used);
            Blocks(FState.data(), block, 1);
            used = 0;
        }
        std::memset(block + used, 0, kBlock - 8 - used);
        for (int i = 0; i < 8; ++i) {
            block[kBlock - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
        Blocks(FState.data(), block, 1);
        for (int i = 0; i < 16; ++i) {
            digest[i] = static_cast<std::uint8_t>(FState[i / 4] >> (8 * (i % 4)));
        }
        return true;
    }

    std::uint32_t digestSize() const noexcept override { return 16; }

private:
    static constexpr std::size_t kBlock = 64;
    std::array<u32, 4> FState{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    BlockBuffer<kBlock> FBuffer;
    std::uint64_t FLength = 0;
};

} // namespace

std::unique_ptr<HashState> createMd4(const AlgorithmRow&) noexcept {
    return std::unique_ptr<HashState>(new (std::nothrow) Md4Md5Hash<md4Blocks>);
}

std::unique_ptr<HashState> createMd5(const AlgorithmRow&) noexcept {
    return std::unique_ptr<HashState>(new (std::nothrow) Md4Md5Hash<md5Blocks>);
}

} // namespace platform::backend
