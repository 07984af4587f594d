// The calling thread's last error, and the codes it takes: errno values for the system's own
// calls, codes of our own for the cryptographic providers. Plain C++; nothing here knows Qt.
#pragma once

#include <cstdint>

namespace platform {

using ErrorCode = std::uint32_t;

// Error codes: errno values (all far below 0x10000) for the system's own calls, and the codes
// below for the cryptographic providers, which have no errno counterpart.
inline constexpr ErrorCode kErrorProviderNotFound = 0x4F520001; // no provider of that type/name
inline constexpr ErrorCode kErrorAlgorithmNotOffered = 0x4F520002;
inline constexpr ErrorCode kErrorInvalidHandle = 0x4F520003; // null or destroyed object
inline constexpr ErrorCode kErrorHashFinished = 0x4F520004;  // data after the value was taken
inline constexpr ErrorCode kErrorBufferTooSmall = 0x4F520005;
inline constexpr ErrorCode kErrorHashFailed = 0x4F520006;     // the hash library refused
inline constexpr ErrorCode kErrorNotRegularFile = 0x4F520007; // FIFO, socket, character device
inline constexpr ErrorCode kErrorFileLocked = 0x4F520008;     // another process holds a write lock
inline constexpr ErrorCode kErrorReadStopped = 0x4F520009;    // the caller stopped a waiting read
inline constexpr ErrorCode kErrorFileChanged = 0x4F52000A;    // written to while it was read

// The calling thread's last error. Only a failing call of this layer sets it; releases and
// successful calls leave it alone, so a caller reads the code of the call that failed.
ErrorCode lastError() noexcept;
void setLastError(ErrorCode code) noexcept;

} // namespace platform
