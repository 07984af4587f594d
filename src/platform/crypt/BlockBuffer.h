// The partial block a streaming hash keeps between updates. Whole blocks go from the caller's
// data to the block function where they stand; only the pieces of a block are copied.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::backend {

template <std::size_t N> class BlockBuffer {
public:
    static constexpr std::size_t kSize = N;

    // Hands each complete block of what is held followed by `data` to blocks(first, count), in
    // order and as few calls as the copying allows, and keeps what is left of the last block.
    template <class Blocks>
    void add(const std::uint8_t* data, std::size_t size, Blocks&& blocks) noexcept {
        if (FHeld != 0) {
            const std::size_t take = std::min(size, N - FHeld);
            std::memcpy(FBytes.data() + FHeld, data, take);
            FHeld += take;
            data += take;
            size -= take;
            if (FHeld < N) {
                return;
            }
            blocks(FBytes.data(), std::size_t{1});
            FHeld = 0;
        }
        const std::size_t whole = size / N;
        if (whole != 0) {
            blocks(data, whole);
        }
        const std::size_t rest = size % N;
        if (rest != 0) {
            std::memcpy(FBytes.data(), data + whole * N, rest);
            FHeld = rest;
        }
    }

    // The bytes of the block so far, held() of them the message's; the rest is the padding's to
    // write.
    std::size_t held() const noexcept { return FHeld; }
    std::uint8_t* block() noexcept { return FBytes.data(); }

private:
    std::array<std::uint8_t, N> FBytes{};
    std::size_t FHeld = 0;
};

} // namespace platform::backend
