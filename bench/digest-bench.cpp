// digest-bench ROW FILE...: the digest of each file through ComputeFileHash with catalogue row
// ROW, the bytes and the seconds it took; --raw adds the row's hash alone over memory, so the
// engine's overhead shows as a ratio. For measuring and cross-checking; not a user command.
#include "CallbackModes.h"

#include "digest/BytesToHex.h"
#include "digest/ComputeFileHash.h"
#include "digest/HashAlgorithms.h"
#include "platform/Exception.h"
#include "platform/crypt/crypt.h"
#include "platform/system/system.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kPiece = 32768;
constexpr std::int64_t kRawLimit = std::int64_t{256} << 20;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int usage() {
    std::fprintf(stderr, "usage: digest-bench [--raw] [--callback MODE] ROW FILE...\n"
                         "  ROW     catalogue row 0..7 (MD2 MD4 MD5 SHA1 SHA256 SHA384 SHA512 "
                         "GOST)\n"
                         "  --raw   also time the row's hash alone over the file's first "
                         "256 MiB in memory\n"
                         "  MODE    progress callback:");
    for (const BenchCallbackMode& mode : benchCallbackModes()) {
        std::fprintf(stderr, " %.*s", static_cast<int>(mode.name.size()), mode.name.data());
    }
    std::fprintf(stderr, " (default none)\n");
    return 2;
}

bool readPrefix(const char* path, std::int64_t limit, std::vector<std::uint8_t>& data) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    fstat(fd, &status);
    data.resize(static_cast<std::size_t>(std::min<std::int64_t>(status.st_size, limit)));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t count = read(fd, data.data() + done, data.size() - done);
        if (count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    close(fd);
    data.resize(done);
    return true;
}

// The hash alone: the same provider calls the engine makes, over memory instead of a file.
bool rawHash(const THashAlgorithm& row, const std::vector<std::uint8_t>& data, std::string& digest,
             double& seconds) {
    platform::CryptProvider* provider =
        platform::acquireContext(row.ProviderName, row.ProviderType);
    platform::CryptHash* hash = provider ? platform::createHash(provider, row.AlgId) : nullptr;
    bool ok = hash != nullptr;
    const Clock::time_point start = Clock::now();
    for (std::size_t from = 0; ok && from < data.size(); from += kPiece) {
        const auto piece =
            static_cast<std::uint32_t>(std::min<std::size_t>(kPiece, data.size() - from));
        ok = platform::hashData(hash, data.data() + from, piece);
    }
    std::uint8_t value[64];
    std::uint32_t length = sizeof value;
    ok = ok && platform::getHashValue(hash, value, &length);
    seconds = secondsSince(start);
    if (ok) {
        digest = BytesToHex(value, static_cast<std::int32_t>(length));
    }
    platform::destroyHash(hash);
    platform::releaseContext(provider);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    bool raw = false;
    std::string_view modeName = "none";
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string_view option = argv[first];
        if (option == "--raw") {
            raw = true;
        } else if (option == "--callback" && first + 1 < argc) {
            modeName = argv[++first];
        } else {
            return usage();
        }
    }
    if (argc - first < 2) {
        return usage();
    }
    char* end = nullptr;
    const long rowIndex = std::strtol(argv[first], &end, 10);
    if (*end != '\0' || rowIndex < 0 || rowIndex >= static_cast<long>(HashAlgorithms.size())) {
        return usage();
    }
    const auto& modes = benchCallbackModes();
    const auto mode = std::find_if(modes.begin(), modes.end(),
                                   [&](const BenchCallbackMode& m) { return m.name == modeName; });
    if (mode == modes.end()) {
        return usage();
    }
    const THashProgressFunc callback = mode->prepare(argc, argv);
    const THashAlgorithm& row = HashAlgorithms[static_cast<std::size_t>(rowIndex)];

    int status = 0;
    for (int i = first + 1; i < argc; ++i) {
        const char* file = argv[i];
        std::string digest;
        std::int32_t result = 0;
        const Clock::time_point start = Clock::now();
        try {
            result = ComputeFileHash(file, callback, digest, row.ProviderName, row.ProviderType,
                                     row.AlgId);
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s: %s: %s\n", file, e.Message().c_str(),
                         platform::errorText(platform::lastError()).c_str());
            status = 1;
            continue;
        }
        const double seconds = secondsSince(start);
        if (result != 0) {
            std::fprintf(stderr, "%s: stopped by the callback (%d)\n", file, result);
            status = 1;
            continue;
        }
        struct stat info {};
        const std::int64_t bytes = stat(file, &info) == 0 ? info.st_size : 0;
        std::printf("%s %lld %.6f %s\n", digest.c_str(), static_cast<long long>(bytes), seconds,
                    file);

        if (raw) {
            std::vector<std::uint8_t> data;
            std::string rawDigest;
            double rawSeconds = 0;
            if (!readPrefix(file, kRawLimit, data) || !rawHash(row, data, rawDigest, rawSeconds)) {
                std::fprintf(stderr, "%s: the raw measurement failed\n", file);
                status = 1;
                continue;
            }
            if (static_cast<std::int64_t>(data.size()) == bytes && rawDigest != digest) {
                std::fprintf(stderr, "%s: the raw digest %s differs\n", file, rawDigest.c_str());
                status = 1;
            }
            const double mib = 1024.0 * 1024.0;
            const double rawRate = rawSeconds > 0 ? data.size() / mib / rawSeconds : 0;
            const double engineRate = seconds > 0 ? bytes / mib / seconds : 0;
            // engine/raw: 1.0 means the file reading and the calls around the hash cost nothing.
            std::printf("raw %zu %.6f raw=%.1fMiB/s engine=%.1fMiB/s engine/raw=%.3f\n",
                        data.size(), rawSeconds, rawRate, engineRate,
                        rawRate > 0 ? engineRate / rawRate : 0);
        }
        std::fflush(stdout);
    }
    return status;
}
