// Computes the digest of one file, block by block, with one hash of one provider.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Called after every block read and hashed, and while the medium keeps the next block waiting
// (every 50 to 100 ms, with the BytesDone of the last report), so that the caller can go on
// answering its user; true goes on, false stops the computation.
using THashProgressFunc = bool (*)(const std::filesystem::path& FileName, std::int64_t FileSize,
                                   std::int64_t BytesDone);

// Result codes besides 0 (digest stored).
inline constexpr std::int32_t ERROR_CANCELLED = 1223; // the callback asked to stop

// Returns 0 with the uppercase hexadecimal digest in Digest, or ERROR_CANCELLED with Digest
// untouched. Any other outcome raises Exception named after the failed step, with the reason
// in platform::lastError(), after everything acquired has been released.
std::int32_t ComputeFileHash(const std::filesystem::path& FileName, THashProgressFunc Callback,
                             std::string& Digest, std::string_view ProviderName,
                             std::uint32_t ProviderType, std::uint32_t AlgId);
