// digest-bench ROW FILE...: the digest of each file through ComputeFileHash with catalogue row
// ROW, the bytes and the seconds it took; --raw adds the row's hash alone over memory, so the
// engine's overhead shows as a ratio; --rows names the rows, one a line, for the benchmark
// scripts. For measuring and cross-checking; not a user command.
#include "CallbackModes.h"

#include "digest/BytesToHex.h"
#include "digest/ComputeFileHash.h"
#include "digest/HashAlgorithms.h"
#include "platform/Exception.h"
#include "platform/crypt/ScopedHash.h"
#include "platform/system/ErrorText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kPiece = 32768;
constexpr std::int64_t kRawLimit = std::int64_t{256} << 20;

// The catalogue's rows by name, in its order: the only list of them the benchmarks have.
constexpr std::array<std::string_view, 8> kRowNames{"MD2",    "MD4",    "MD5",    "SHA1",
                                                    "SHA256", "SHA384", "SHA512", "GOST"};
static_assert(kRowNames.size() == HashAlgorithms.size(), "every catalogue row needs a name");

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int usage() {
    std::fprintf(stderr,
                 "usage: digest-bench [--raw] [--callback MODE] ROW FILE...\n"
                 "       digest-bench --rows\n"
                 "  ROW     catalogue row 0..%zu (",
                 kRowNames.size() - 1);
    for (std::size_t row = 0; row < kRowNames.size(); ++row) {
        std::fprintf(stderr, "%s%.*s", row == 0 ? "" : " ", static_cast<int>(kRowNames[row].size()),
                     kRowNames[row].data());
    }
    std::fprintf(stderr, ")\n"
                         "  --raw   also time the row's hash alone over the file's first "
                         "256 MiB in memory\n"
                         "  MODE    progress callback (default none):\n");
    for (const BenchCallbackMode& mode : benchCallbackModes()) {
        std::fprintf(stderr, "            %-7.*s %.*s\n", static_cast<int>(mode.name.size()),
                     mode.name.data(), static_cast<int>(mode.description.size()),
                     mode.description.data());
    }
    return 2;
}

// Up to `limit` bytes from the start of the file, as many as reading gives: the size the file
// claims (0 for the kernel's files) is not what it holds.
bool readPrefix(const char* path, std::int64_t limit, std::vector<std::uint8_t>& data) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    data.clear();
    bool ok = true;
    while (static_cast<std::int64_t>(data.size()) < limit) {
        const std::size_t done = data.size();
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(limit - static_cast<std::int64_t>(done), 1 << 20));
        data.resize(done + want);
        const ssize_t count = read(fd, data.data() + done, want);
        if (count < 0 && errno == EINTR) {
            data.resize(done);
            continue;
        }
        data.resize(done + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (count <= 0) {
            ok = count == 0;
            break;
        }
    }
    close(fd);
    return ok;
}

// The hash alone: the same provider calls the engine makes, over memory instead of a file.
bool rawHash(const THashAlgorithm& row, const std::vector<std::uint8_t>& data, std::string& digest,
             double& seconds) {
    platform::ScopedHash hash(row.ProviderType, row.AlgId, row.ProviderName);
    bool ok = hash.valid();
    const Clock::time_point start = Clock::now();
    const std::span<const std::uint8_t> all(data);
    for (std::size_t from = 0; ok && from < all.size(); from += kPiece) {
        ok = hash.add(all.subspan(from, std::min<std::size_t>(kPiece, all.size() - from)));
    }
    const std::vector<std::uint8_t> value = ok ? hash.value() : std::vector<std::uint8_t>{};
    seconds = secondsSince(start);
    if (value.empty()) {
        return false;
    }
    digest = BytesToHex(value.data(), static_cast<std::int32_t>(value.size()));
    return true;
}

// Without a callback the engine tells nobody how much it hashed; reading the file once more
// counts what it gives, which for a file that keeps still is what the engine hashed.
std::int64_t bytesReadable(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    static std::vector<char> buffer(1 << 20);
    std::int64_t total = 0;
    for (;;) {
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            total = count < 0 ? -1 : total;
            break;
        }
        total += count;
    }
    close(fd);
    return total;
}

// The last count the engine reported to the chosen mode's callback, so BYTES is what was
// hashed, not what the file's size claimed.
THashProgressFunc gModeCallback = nullptr;
std::int64_t gBytesHashed = 0;

bool countingCallback(const std::filesystem::path& FileName, std::int64_t FileSize,
                      std::int64_t BytesDone) {
    gBytesHashed = BytesDone;
    return gModeCallback(FileName, FileSize, BytesDone);
}

// Only one digit of a row: strtol would also take "", " 3" and "+3".
bool parseRow(std::string_view text, std::size_t& row) {
    if (text.size() != 1 || text[0] < '0' ||
        text[0] >= static_cast<char>('0' + HashAlgorithms.size())) {
        return false;
    }
    row = static_cast<std::size_t>(text[0] - '0');
    return true;
}

// One file's line (and --raw's second line): 0, or 1 after saying on stderr what failed.
int measure(const char* file, const THashAlgorithm& row, THashProgressFunc callback, bool raw) {
    int status = 0;
    std::string digest;
    std::int32_t result = 0;
    gBytesHashed = 0;
    const Clock::time_point start = Clock::now();
    try {
        result =
            ComputeFileHash(file, callback, digest, row.ProviderName, row.ProviderType, row.AlgId);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s: %s\n", file, e.Message().c_str(),
                     platform::errorText(platform::lastError()).c_str());
        return 1;
    }
    const double seconds = secondsSince(start);
    if (result != 0) {
        std::fprintf(stderr, "%s: stopped by the callback (%d)\n", file, result);
        return 1;
    }
    const std::int64_t bytes = callback != nullptr ? gBytesHashed : bytesReadable(file);
    std::printf("%s %lld %.6f %s\n", digest.c_str(), static_cast<long long>(bytes), seconds, file);

    if (raw) {
        std::vector<std::uint8_t> data;
        std::string rawDigest;
        double rawSeconds = 0;
        if (!readPrefix(file, kRawLimit, data) || !rawHash(row, data, rawDigest, rawSeconds)) {
            std::fprintf(stderr, "%s: the raw measurement failed\n", file);
            return 1;
        }
        // Only a digest of the same bytes compares: not that of a prefix of a larger file.
        if (static_cast<std::int64_t>(data.size()) == bytes && rawDigest != digest) {
            std::fprintf(stderr, "%s: the raw digest %s differs\n", file, rawDigest.c_str());
            status = 1;
        }
        const double mib = 1024.0 * 1024.0;
        const double rawRate = rawSeconds > 0 ? data.size() / mib / rawSeconds : 0;
        const double engineRate = seconds > 0 ? bytes / mib / seconds : 0;
        // engine/raw: 1.0 means the file reading and the calls around the hash cost nothing.
        std::printf("raw %zu %.6f raw=%.1fMiB/s engine=%.1fMiB/s engine/raw=%.3f\n", data.size(),
                    rawSeconds, rawRate, engineRate, rawRate > 0 ? engineRate / rawRate : 0);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--rows") {
        for (const std::string_view name : kRowNames) {
            std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
        }
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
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
    std::size_t rowIndex = 0;
    if (!parseRow(argv[first], rowIndex)) {
        return usage();
    }
    const std::span<const BenchCallbackMode> modes = benchCallbackModes();
    const auto mode = std::find_if(modes.begin(), modes.end(),
                                   [&](const BenchCallbackMode& m) { return m.name == modeName; });
    if (mode == modes.end()) {
        return usage();
    }
    gModeCallback = mode->prepare(argc, argv);
    const THashProgressFunc callback = gModeCallback != nullptr ? countingCallback : nullptr;
    const THashAlgorithm& row = HashAlgorithms[rowIndex];

    int status = 0;
    for (int i = first + 1; i < argc; ++i) {
        // The tool's own buffers (the raw copy holds up to 256 MiB) may not fit a memory limit
        // that the engine works within; that ends the file's measurement, not the tool.
        try {
            status |= measure(argv[i], row, callback, raw);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "%s: out of memory for digest-bench's buffers\n", argv[i]);
            status = 1;
        }
        if (std::fflush(stdout) != 0) {
            break;
        }
    }
    // A figure that could not be written is a failed measurement, not a quiet success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "digest-bench: cannot write the results: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
