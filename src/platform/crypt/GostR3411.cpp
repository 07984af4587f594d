// Values wider than a byte are little-endian integers throughout: the first byte of a block is its
// least significant, as the standard reads a message.
#include "platform/crypt/GostR3411.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace platform::backend {

namespace {

using Words = std::uint64_t[4];

// The S-boxes of id-GostR3411-94-CryptoProParamSet, K1 (applied to the lowest four bits of the
// round's input) to K8.
constexpr std::uint8_t kSBoxes[8][16] = {
    {10, 4, 5, 6, 8, 1, 3, 7, 13, 12, 14, 0, 9, 2, 11, 15},
    {5, 15, 4, 0, 2, 13, 11, 9, 1, 7, 6, 3, 12, 14, 10, 8},
    {7, 15, 12, 14, 9, 4, 1, 0, 3, 11, 5, 2, 6, 10, 8, 13},
    {4, 10, 7, 12, 0, 15, 2, 8, 14, 1, 6, 5, 13, 11, 9, 3},
    {7, 6, 4, 11, 9, 12, 2, 10, 1, 8, 0, 14, 15, 13, 3, 5},
    {7, 6, 2, 4, 13, 9, 15, 0, 10, 1, 5, 11, 8, 14, 12, 3},
    {13, 14, 4, 1, 7, 0, 5, 10, 3, 12, 8, 15, 6, 2, 9, 11},
    {1, 3, 10, 9, 5, 11, 4, 15, 8, 6, 7, 14, 13, 0, 2, 12},
};

// The round function is S-boxes then a rotation by 11, both linear in how the bytes combine:
// table k maps byte k of the input to its part of the result, already in place and rotated.
// Four 1 KiB tables stay in L1 where two 256 KiB ones for 16-bit halves would not.
struct RoundTables {
    std::uint32_t byByte[4][256];
};

constexpr RoundTables makeRoundTables() {
    RoundTables tables{};
    for (int k = 0; k < 4; ++k) {
        for (int x = 0; x < 256; ++x) {
            const std::uint32_t substituted =
                static_cast<std::uint32_t>(kSBoxes[2 * k][x & 15] | kSBoxes[2 * k + 1][x >> 4] << 4)
                << (8 * k);
            tables.byByte[k][x] = std::rotl(substituted, 11);
        }
    }
    return tables;
}

alignas(64) constexpr RoundTables kRound = makeRoundTables();

inline std::uint32_t roundFunction(std::uint32_t x) noexcept {
    return kRound.byByte[0][x & 0xff] ^ kRound.byByte[1][(x >> 8) & 0xff] ^
           kRound.byByte[2][(x >> 16) & 0xff] ^ kRound.byByte[3][x >> 24];
}

// One key per encryption; word k of a key is its k-th least significant 32 bits.
using Keys = std::uint32_t[4][8];

// The four encryptions of a step (the 64-bit words of the hash, each under its own key) share no
// data, so each round does all four: the table look-ups of one overlap those of the others.
// Half a block: a, the least significant 32 bits, and b.
template <int Round, std::size_t... Lane>
inline void encryptionRound(std::uint32_t (&a)[4], std::uint32_t (&b)[4], const Keys& keys,
                            std::index_sequence<Lane...>) noexcept {
    // Key words 0..7 three times, then 7..0.
    constexpr int kWord = Round < 24 ? Round % 8 : 31 - Round;
    if constexpr (Round % 2 == 0) {
        ((b[Lane] ^= roundFunction(a[Lane] + keys[Lane][kWord])), ...);
    } else {
        ((a[Lane] ^= roundFunction(b[Lane] + keys[Lane][kWord])), ...);
    }
}

// Word by word, like mix() below: as loops, the halves were gathered from memory the mixing had
// just written.
template <int... Round>
inline void encryptFour(Words& blocks, const Keys& keys,
                        std::integer_sequence<int, Round...>) noexcept {
    std::uint32_t a[4] = {
        static_cast<std::uint32_t>(blocks[0]), static_cast<std::uint32_t>(blocks[1]),
        static_cast<std::uint32_t>(blocks[2]), static_cast<std::uint32_t>(blocks[3])};
    std::uint32_t b[4] = {
        static_cast<std::uint32_t>(blocks[0] >> 32), static_cast<std::uint32_t>(blocks[1] >> 32),
        static_cast<std::uint32_t>(blocks[2] >> 32), static_cast<std::uint32_t>(blocks[3] >> 32)};
    (encryptionRound<Round>(a, b, keys, std::make_index_sequence<4>{}), ...);
    // The last round does not swap the halves, which leaves b the low half of the result.
    blocks[0] = b[0] | static_cast<std::uint64_t>(a[0]) << 32;
    blocks[1] = b[1] | static_cast<std::uint64_t>(a[1]) << 32;
    blocks[2] = b[2] | static_cast<std::uint64_t>(a[2]) << 32;
    blocks[3] = b[3] | static_cast<std::uint64_t>(a[3]) << 32;
}

// The transform P of the key schedule: key word k is byte k of each of w's 64-bit words, the
// byte of w[0] lowest. A transposition of a 4 x 8 byte matrix, done a lane width at a time.
inline void transposeKey(const Words& w, std::uint32_t (&key)[8]) noexcept {
    constexpr std::uint64_t kEvenBytes = 0x00ff00ff00ff00ffULL;
    constexpr std::uint64_t kEvenHalves = 0x0000ffff0000ffffULL;
    // 16-bit lane q: the bytes 2q (even) or 2q + 1 (odd) of a pair of words.
    const std::uint64_t even01 = (w[0] & kEvenBytes) | (w[1] & kEvenBytes) << 8;
    const std::uint64_t odd01 = ((w[0] >> 8) & kEvenBytes) | (w[1] & ~kEvenBytes);
    const std::uint64_t even23 = (w[2] & kEvenBytes) | (w[3] & kEvenBytes) << 8;
    const std::uint64_t odd23 = ((w[2] >> 8) & kEvenBytes) | (w[3] & ~kEvenBytes);
    // 32-bit lane r: the bytes 4r + j of all four words, which is key word 4r + j.
    const std::uint64_t words04 = (even01 & kEvenHalves) | (even23 & kEvenHalves) << 16;
    const std::uint64_t words26 = ((even01 >> 16) & kEvenHalves) | (even23 & ~kEvenHalves);
    const std::uint64_t words15 = (odd01 & kEvenHalves) | (odd23 & kEvenHalves) << 16;
    const std::uint64_t words37 = ((odd01 >> 16) & kEvenHalves) | (odd23 & ~kEvenHalves);
    key[0] = static_cast<std::uint32_t>(words04);
    key[1] = static_cast<std::uint32_t>(words15);
    key[2] = static_cast<std::uint32_t>(words26);
    key[3] = static_cast<std::uint32_t>(words37);
    key[4] = static_cast<std::uint32_t>(words04 >> 32);
    key[5] = static_cast<std::uint32_t>(words15 >> 32);
    key[6] = static_cast<std::uint32_t>(words26 >> 32);
    key[7] = static_cast<std::uint32_t>(words37 >> 32);
}

// The transform A of the key schedule, on the four 64-bit words y1..y4 (y1 lowest).
inline void shiftA(Words& y) noexcept {
    const std::uint64_t top = y[0] ^ y[1];
    y[0] = y[1];
    y[1] = y[2];
    y[2] = y[3];
    y[3] = top;
}

// The constant C3 of the key schedule (C2 and C4 are zero).
constexpr std::uint64_t kC3[4] = {0xff00ff00ff00ff00ULL, 0x00ff00ff00ff00ffULL,
                                  0xff0000ff00ffff00ULL, 0xff00ffff000000ffULL};

inline void xorKey(const Words& u, const Words& v, std::uint32_t (&key)[8]) noexcept {
    const Words w = {u[0] ^ v[0], u[1] ^ v[1], u[2] ^ v[2], u[3] ^ v[3]};
    transposeKey(w, key);
}

// Key j comes from A^j(H) (with C3 added after the second A) and A^2j(M); written out, not as a
// loop, for the reason given at mix().
inline void makeKeys(const Words& hash, const Words& message, Keys& keys) noexcept {
    Words u = {hash[0], hash[1], hash[2], hash[3]};
    Words v = {message[0], message[1], message[2], message[3]};
    xorKey(u, v, keys[0]);
    shiftA(u);
    shiftA(v);
    shiftA(v);
    xorKey(u, v, keys[1]);
    shiftA(u);
    u[0] ^= kC3[0];
    u[1] ^= kC3[1];
    u[2] ^= kC3[2];
    u[3] ^= kC3[3];
    shiftA(v);
    shiftA(v);
    xorKey(u, v, keys[2]);
    shiftA(u);
    shiftA(v);
    shiftA(v);
    xorKey(u, v, keys[3]);
}

// The mixing transform psi on sixteen 16-bit words y1..y16 (y1 the lowest 16 bits of w[0]) shifts
// them down one word and puts y1 ^ y2 ^ y3 ^ y4 ^ y13 ^ y16 on top. A step needs
// psi^61(H ^ psi(M ^ psi^12(S))): the first thirteen on whole 64-bit words, psi^61 as a short
// program of XORs on the sixteen words apart.

// Lane 0 (the low 16 bits) is y1 ^ y2 ^ y3 ^ y4 ^ y13 ^ y16, the new top word of psi; lanes
// 1..3 hold the same sums a word further on, those of the words psi puts on top after it, less
// what those take from the new words themselves (y17, y18 and y19 in place of y16).
inline std::uint64_t psiSums(const Words& w) noexcept {
    const std::uint64_t pairs = w[0] ^ w[0] >> 16;    // y_k ^ y_k+1 inside w[0]
    const std::uint64_t fromNext = w[1] ^ w[1] << 16; // w[1]'s words for y_k+1..y_k+3
    return (pairs ^ pairs >> 32) ^ (fromNext << 16 ^ fromNext << 48) ^ w[3] ^ w[3] >> 48;
}

// psi^4: the words move down a whole 64-bit word and four new ones come on top. New word k + 1
// is psiSums' lane k XOR new word k, so the new words are the sums XORed up lane by lane.
inline void psi4(Words& w) noexcept {
    std::uint64_t top = psiSums(w);
    top ^= top << 16;
    top ^= top << 32;
    w[0] = w[1];
    w[1] = w[2];
    w[2] = w[3];
    w[3] = top;
}

inline void psi(Words& w) noexcept {
    const std::uint64_t top = psiSums(w) & 0xffff;
    w[0] = w[0] >> 16 | w[1] << 48;
    w[1] = w[1] >> 16 | w[2] << 48;
    w[2] = w[2] >> 16 | w[3] << 48;
    w[3] = w[3] >> 16 | top << 48;
}

// A power of psi as a matrix: row i lists (bit j set) the input words XORed into output word i.
using Mixing = std::array<std::uint16_t, 16>;

constexpr Mixing psiPower(int n) {
    Mixing m{};
    for (int i = 0; i < 16; ++i) {
        m[i] = static_cast<std::uint16_t>(1u << i);
    }
    for (int step = 0; step < n; ++step) {
        const std::uint16_t top = m[0] ^ m[1] ^ m[2] ^ m[3] ^ m[12] ^ m[15];
        for (int i = 0; i < 15; ++i) {
            m[i] = m[i + 1];
        }
        m[15] = top;
    }
    return m;
}

// Straight-line XORs that apply a matrix: values 0..15 are the input words, operation i makes
// value 16 + i from two earlier ones, and output word r is value out[r].
struct XorProgram {
    static constexpr int kMaxOps = 160;
    int count = 0;
    std::uint8_t left[kMaxOps] = {};
    std::uint8_t right[kMaxOps] = {};
    std::uint8_t out[16] = {};
};

// Greedy common subexpressions (Paar's method): while a pair of values occurs in two rows or
// more, XOR it once and use the result in each. psi^61, 131 XORs row by row, takes 65 this way.
constexpr XorProgram xorProgram(const Mixing& matrix) {
    constexpr int kValues = 16 + XorProgram::kMaxOps;
    bool rows[16][kValues] = {};
    for (int r = 0; r < 16; ++r) {
        for (int j = 0; j < 16; ++j) {
            rows[r][j] = ((matrix[r] >> j) & 1) != 0;
        }
    }
    XorProgram program;
    const auto add = [&](int left, int right) {
        program.left[program.count] = static_cast<std::uint8_t>(left);
        program.right[program.count] = static_cast<std::uint8_t>(right);
        return 16 + program.count++;
    };
    for (;;) {
        int best = 1;
        int bestLeft = -1;
        int bestRight = -1;
        for (int r = 0; r < 16; ++r) {
            for (int i = 0; i < 16 + program.count; ++i) {
                for (int j = i + 1; rows[r][i] && j < 16 + program.count; ++j) {
                    if (!rows[r][j]) {
                        continue;
                    }
                    int uses = 0;
                    for (int q = 0; q < 16; ++q) {
                        uses += rows[q][i] && rows[q][j] ? 1 : 0;
                    }
                    if (uses > best) {
                        best = uses;
                        bestLeft = i;
                        bestRight = j;
                    }
                }
            }
        }
        if (bestLeft < 0) {
            break;
        }
        const int value = add(bestLeft, bestRight);
        for (auto& row : rows) {
            if (row[bestLeft] && row[bestRight]) {
                row[bestLeft] = row[bestRight] = false;
                row[value] = true;
            }
        }
    }
    // What is left of each row shares nothing with another: XOR it up on its own.
    for (int r = 0; r < 16; ++r) {
        int value = -1;
        for (int j = 0; j < kValues; ++j) {
            if (rows[r][j]) {
                value = value < 0 ? j : add(value, j);
            }
        }
        program.out[r] = static_cast<std::uint8_t>(value);
    }
    return program;
}

constexpr XorProgram kPsi61 = xorProgram(psiPower(61));
static_assert(kPsi61.count <= 80, "the common subexpressions no longer pay");

using Values = std::uint64_t[16 + XorProgram::kMaxOps];

template <std::size_t... J>
inline void split16(const Words& x, Values& values, std::index_sequence<J...>) noexcept {
    ((values[J] = (x[J / 4] >> (16 * (J % 4))) & 0xffff), ...);
}

template <int Word> inline std::uint64_t join16(const Values& values) noexcept {
    return values[kPsi61.out[4 * Word]] | values[kPsi61.out[4 * Word + 1]] << 16 |
           values[kPsi61.out[4 * Word + 2]] << 32 | values[kPsi61.out[4 * Word + 3]] << 48;
}

template <std::size_t... Op>
inline void runPsi61(Values& values, std::index_sequence<Op...>) noexcept {
    ((values[16 + Op] = values[kPsi61.left[Op]] ^ values[kPsi61.right[Op]]), ...);
}

// The step's result psi^61(H ^ psi(M ^ psi^12(S))). Written out word by word, not as loops
// over arrays: a loop keeps the array in memory, and GCC then loads two of its words at once
// right after storing them one at a time, which the processor cannot forward.
inline void mix(Words& hash, const Words& message, const Words& encrypted) noexcept {
    Words x = {encrypted[0], encrypted[1], encrypted[2], encrypted[3]};
    psi4(x);
    psi4(x);
    psi4(x);
    x[0] ^= message[0];
    x[1] ^= message[1];
    x[2] ^= message[2];
    x[3] ^= message[3];
    psi(x);
    x[0] ^= hash[0];
    x[1] ^= hash[1];
    x[2] ^= hash[2];
    x[3] ^= hash[3];
    Values values;
    split16(x, values, std::make_index_sequence<16>{});
    runPsi61(values, std::make_index_sequence<kPsi61.count>{});
    hash[0] = join16<0>(values);
    hash[1] = join16<1>(values);
    hash[2] = join16<2>(values);
    hash[3] = join16<3>(values);
}

// The step function: H = f(H, M).
void step(Words& hash, const Words& message) noexcept {
    Keys keys;
    makeKeys(hash, message, keys);
    Words encrypted = {hash[0], hash[1], hash[2], hash[3]};
    encryptFour(encrypted, keys, std::make_integer_sequence<int, 32>{});
    mix(hash, message, encrypted);
}

void addTo(Words& sum, const Words& value) noexcept {
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t partial = sum[i] + value[i];
        const std::uint64_t total = partial + carry;
        carry = static_cast<std::uint64_t>(partial < value[i]) |
                static_cast<std::uint64_t>(total < partial);
        sum[i] = total;
    }
}

void loadBlock(const std::uint8_t* bytes, Words& block) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(block, bytes, sizeof block);
    } else {
        for (int i = 0; i < 4; ++i) {
            block[i] = 0;
            for (int b = 7; b >= 0; --b) {
                block[i] = block[i] << 8 | bytes[8 * i + b];
            }
        }
    }
}

} // namespace

void GostR3411::absorb(const std::uint8_t* bytes) noexcept {
    Words block;
    loadBlock(bytes, block);
    step(FHash, block);
    addTo(FSum, block);
    ++FBlocks;
}

void GostR3411::update(const std::uint8_t* data, std::size_t size) noexcept {
    FBuffer.add(data, size, [this](const std::uint8_t* blocks, std::size_t count) {
        for (; count != 0; --count, blocks += kBlockSize) {
            absorb(blocks);
        }
    });
}

void GostR3411::finish(std::uint8_t* digest) noexcept {
    // The length in bits, a 256-bit number; whole blocks alone may pass 2^64 bits.
    const std::size_t held = FBuffer.held();
    const Words length = {FBlocks << 8 | static_cast<std::uint64_t>(held) << 3, FBlocks >> 56, 0,
                          0};
    if (held != 0) {
        // A short last block is padded with zero bytes, and added to the sum padded.
        std::memset(FBuffer.block() + held, 0, kBlockSize - held);
        Words block;
        loadBlock(FBuffer.block(), block);
        step(FHash, block);
        addTo(FSum, block);
    }
    step(FHash, length);
    step(FHash, FSum);
    for (int i = 0; i < 32; ++i) {
        digest[i] = static_cast<std::uint8_t>(FHash[i / 8] >> (8 * (i % 8)));
    }
    reset();
}

void GostR3411::reset() noexcept {
    *this = GostR3411();
}

} // namespace platform::backend
