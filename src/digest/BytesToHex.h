// Bytes as uppercase hexadecimal text, the high half of each byte first.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char HexDigits[17] = "0123456789ABCDEF";

// Empty text for a Length of 0 or less.
std::string BytesToHex(const std::uint8_t* Data, std::int32_t Length);
