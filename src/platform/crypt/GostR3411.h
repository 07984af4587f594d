// GOST R 34.11-94 with the CryptoPro S-boxes (id-GostR3411-94-CryptoProParamSet), computed here
// because no library available to us is fast at it: the four encryptions of a step run
// interleaved, each round is four table look-ups, and the mixing works on whole 64-bit words and
// then as XORs with the common parts shared.
#pragma once

#include "platform/crypt/BlockBuffer.h"

#include <cstddef>
#include <cstdint>

namespace platform::backend {

class GostR3411 {
public:
    static constexpr std::size_t kDigestSize = 32;
    static constexpr std::size_t kBlockSize = 32;

    void update(const std::uint8_t* data, std::size_t size) noexcept;
    // Writes kDigestSize bytes, the least significant byte of the hash value first, and starts
    // over with an empty message.
    void finish(std::uint8_t* digest) noexcept;
    void reset() noexcept;

private:
    void absorb(const std::uint8_t* block) noexcept;

    std::uint64_t FHash[4] = {};
    std::uint64_t FSum[4] = {}; // the message's blocks added up modulo 2^256
    std::uint64_t FBlocks = 0;  // whole blocks absorbed
    BlockBuffer<kBlockSize> FBuffer;
};

} // namespace platform::backend
