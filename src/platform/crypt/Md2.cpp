// MD2 (RFC 1319) of our own. Its speed is the length of one chain of dependent table loads, so
// each step does on the chain only what needs the value the previous step produced.
#include "platform/crypt/BlockBuffer.h"
#include "platform/crypt/HashBackend.h"

#include <array>
#include <cstring>
#include <new>

namespace platform::backend {

namespace {

using u32 = std::uint32_t;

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
        FBuffer.add(data, size, [this](const std::uint8_t* blocks, std::size_t count) {
            md2Blocks(FState.data(), FChecksum.data(), blocks, count);
        });
        return true;
    }

    // Padded with n bytes of value n (1 to 16, so always some), then the checksum as a block.
    bool finish(std::uint8_t* digest) noexcept override {
        const std::size_t pad = kBlock - FBuffer.held();
        std::memset(FBuffer.block() + FBuffer.held(), static_cast<int>(pad), pad);
        md2Blocks(FState.data(), FChecksum.data(), FBuffer.block(), 1);
        // A copy: hashing the checksum goes on updating it.
        const std::array<std::uint8_t, kBlock> checksum = FChecksum;
        md2Blocks(FState.data(), FChecksum.data(), checksum.data(), 1);
        std::memcpy(digest, FState.data(), FState.size());
        return true;
    }

    std::uint32_t digestSize() const noexcept override { return 16; }

private:
    static constexpr std::size_t kBlock = 16;
    std::array<std::uint8_t, kBlock> FState{};
    std::array<std::uint8_t, kBlock> FChecksum{};
    BlockBuffer<kBlock> FBuffer;
};

} // namespace

std::unique_ptr<HashState> createMd2(const AlgorithmRow&) noexcept {
    return std::unique_ptr<HashState>(new (std::nothrow) Md2Hash);
}

} // namespace platform::backend
