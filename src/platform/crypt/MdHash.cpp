// MD2 (RFC 1319), MD4 (RFC 1320) and MD5 (RFC 1321) of our own. All three are a chain of
// dependent steps, so the speed is the length of that chain: each step below does on the chain
// only what needs the value the previous step produced, and everything else (the message word
// plus constant, the round function's terms on older words) is written to be computed beside it.
#include "platform/crypt/HashBackend.h"

#include <algorithm>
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

// --- MD2 -----------------------------------------------------------------------------------

// The permutation of 0..255 that RFC 1319 builds from the digits of pi.
alignas(64) constexpr std::uint8_t kMd2S[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,
    243, 192, 199, 115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212,
    224, 22,  103, 66,  111, 24,  138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160,
    251, 245, 142, 187, 47,  238, 122, 169, 104, 121, 145, 21,  178, 7,   63,  148, 194, 16,  137,
    11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,  53,  62,  204, 231, 191, 247, 151,
    3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,  170, 198, 79,  184,
    56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,  100,
    113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246,
    28,  70,  97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249,
    206, 186, 197, 234, 38,  44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129,
    77,  82,  106, 220, 55,  200, 108, 193, 171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120,
    136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254, 59,  0,   29,  57,  242, 239, 183, 14,
    102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,  80,  180, 143, 237, 31,
    26,  219, 153, 141, 51,  159, 17,  131, 20,
};

// Each block is 18 rounds of 48 steps t = x[j] ^= S[t], one chain of 864 table loads with
// nothing to run beside it but the checksum's own short chain. So a step must be a load and
// one XOR and nothing more: the 48 bytes are held as 32-bit words, which the compiler keeps in
// registers and spill slots, so t never passes through a byte register or a store and reload.
void md2Blocks(std::uint8_t* state, std::uint8_t* checksum, const std::uint8_t* data,
               std::size_t blocks) noexcept {
    u32 x[48];
    for (int j = 0; j < 16; ++j) {
        x[j] = state[j];
    }
    u32 last = checksum[15];
    for (; blocks != 0; --blocks, data += 16) {
        for (int j = 0; j < 16; ++j) {
            x[16 + j] = data[j];
            x[32 + j] = data[j] ^ x[j];
        }
        // C[j] is XORed with, not set to, the S-box value: so the RFC's reference code and its
        // erratum; its prose leaves the XOR out.
        for (int j = 0; j < 16; ++j) {
            checksum[j] ^= kMd2S[data[j] ^ last];
            last = checksum[j];
        }
        u32 t = 0;
        for (u32 round = 0; round < 18; ++round) {
#pragma GCC unroll 48
            for (int j = 0; j < 48; ++j) {
                t = x[j] ^ kMd2S[t];
                x[j] = t;
            }
            t = (t + round) & 0xff;
        }
    }
    for (int j = 0; j < 16; ++j) {
        state[j] = static_cast<std::uint8_t>(x[j]);
    }
}

class Md2Hash final : public HashState {
public:
    bool update(const std::uint8_t* data, std::size_t size) noexcept override {
        if (FBuffered != 0) {
            const std::size_t take = std::min(size, kBlock - FBuffered);
            std::memcpy(FBuffer.data() + FBuffered, data, take);
            FBuffered += take;
            data += take;
            size -= take;
            if (FBuffered < kBlock) {
                return true;
            }
            md2Blocks(FState.data(), FChecksum.data(), FBuffer.data(), 1);
            FBuffered = 0;
        }
        const std::size_t whole = size / kBlock;
        if (whole != 0) {
            md2Blocks(FState.data(), FChecksum.data(), data, whole);
        }
        const std::size_t rest = size % kBlock;
        if (rest != 0) {
            std::memcpy(FBuffer.data(), data + whole * kBlock, rest);
            FBuffered = rest;
        }
        return true;
    }

    // Padded with n bytes of value n (1 to 16, so always some), then the checksum as a block.
    bool finish(std::uint8_t* digest) noexcept override {
        const std::size_t pad = kBlock - FBuffered;
        std::memset(FBuffer.data() + FBuffered, static_cast<int>(pad), pad);
        md2Blocks(FState.data(), FChecksum.data(), FBuffer.data(), 1);
        // A copy: hashing the checksum goes on updating it.
        FBuffer = FChecksum;
        md2Blocks(FState.data(), FChecksum.data(), FBuffer.data(), 1);
        std::memcpy(digest, FState.data(), FState.size());
        return true;
    }

    std::uint32_t digestSize() const noexcept override { return 16; }

private:
    static constexpr std::size_t kBlock = 16;
    std::array<std::uint8_t, kBlock> FState{};
    std::array<std::uint8_t, kBlock> FChecksum{};
    std::array<std::uint8_t, kBlock> FBuffer{};
    std::size_t FBuffered = 0;
};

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

// --- The buffering MD4 and MD5 share: 64-byte blocks, the length in bits as a little-endian 64-bit
// count after a 0x80 byte and zeros.

using BlockFunction = void (*)(u32*, const std::uint8_t*, std::size_t) noexcept;

template <BlockFunction Blocks> class MdHash final : public HashState {
public:
    bool update(const std::uint8_t* data, std::size_t size) noexcept override {
        FLength += size;
        if (FBuffered != 0) {
            const std::size_t take = std::min(size, kBlock - FBuffered);
            std::memcpy(FBuffer.data() + FBuffered, data, take);
            FBuffered += take;
            data += take;
            size -= take;
            if (FBuffered < kBlock) {
                return true;
            }
            Blocks(FState.data(), FBuffer.data(), 1);
            FBuffered = 0;
        }
        const std::size_t whole = size / kBlock;
        if (whole != 0) {
            Blocks(FState.data(), data, whole);
        }
        const std::size_t rest = size % kBlock;
        if (rest != 0) {
            std::memcpy(FBuffer.data(), data + whole * kBlock, rest);
            FBuffered = rest;
        }
        return true;
    }

    bool finish(std::uint8_t* digest) noexcept override {
        // Modulo 2^64, as both RFCs define the count.
        const std::uint64_t bits = FLength * 8;
        FBuffer[FBuffered++] = 0x80;
        if (FBuffered > kBlock - 8) {
            std::memset(FBuffer.data() + FBuffered, 0, kBlock - FBuffered);
            Blocks(FState.data(), FBuffer.data(), 1);
            FBuffered = 0;
        }
        std::memset(FBuffer.data() + FBuffered, 0, kBlock - 8 - FBuffered);
        for (int i = 0; i < 8; ++i) {
            FBuffer[kBlock - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
        Blocks(FState.data(), FBuffer.data(), 1);
        for (int i = 0; i < 16; ++i) {
            digest[i] = static_cast<std::uint8_t>(FState[i / 4] >> (8 * (i % 4)));
        }
        return true;
    }

    std::uint32_t digestSize() const noexcept override { return 16; }

private:
    static constexpr std::size_t kBlock = 64;
    std::array<u32, 4> FState{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    std::array<std::uint8_t, kBlock> FBuffer{};
    std::size_t FBuffered = 0;
    std::uint64_t FLength = 0;
};

} // namespace

std::unique_ptr<HashState> createMd2() noexcept {
    return std::unique_ptr<HashState>(new (std::nothrow) Md2Hash);
}

std::unique_ptr<HashState> createMd4() noexcept {
    return std::unique_ptr<HashState>(new (std::nothrow) MdHash<md4Blocks>);
}

std::unique_ptr<HashState> createMd5() noexcept {
    return std::unique_ptr<HashState>(new (std::nothrow) MdHash<md5Blocks>);
}

} // namespace platform::backend
