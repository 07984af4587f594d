// Bytes as uppercase hexadecimal text.
#include "digest/BytesToHex.h"

std::string BytesToHex(const std::uint8_t* Data, std::int32_t Length) {
    std::string Result;
    if (Length <= 0) {
        return Result;
    }
    // size_t throughout: 2 * i in 32 bits would overflow past 2^30 bytes.
    const auto Count = static_cast<std::size_t>(Length);
    Result.resize(Count * 2);
    for (std::size_t i = 0; i < Count; ++i) {
        Result[2 * i] = HexDigits[Data[i] >> 4];
        Result[2 * i + 1] = HexDigits[Data[i] & 0x0F];
    }
    return Result;
}
