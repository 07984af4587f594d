// Bytes as uppercase hexadecimal text.
#include "digest/BytesToHex.h"

std::string BytesToHex(const std::uint8_t* Data, std::int32_t Length) {
    std::string Result;
    if (Length <= 0) {
        return Result;
    }
    Result.resize(static_cast<std::size_t>(Length) * 2);
    for (std::int32_t i = 0; i < Length; ++i) {
        Result[2 * i] = HexDigits[Data[i] >> 4];
        Result[2 * i + 1] = HexDigits[Data[i] & 0x0F];
    }
    return Result;
}
