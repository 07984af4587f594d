// Tests of the digest engine over real files: published vectors for every catalogue row, the
// callback's calls and stops, large and growing files, the hex text, every failure with its
// step, its code and nothing left open, and a medium that holds or fails its reads.
#include "MediumMount.h"
#include "TestSupport.h"

#include "digest/BytesToHex.h"
#include "digest/ComputeFileHash.h"
#include "digest/HashAlgorithms.h"
#include "platform/Exception.h"
#include "platform/crypt/ScopedHash.h"
#include "platform/crypt/crypt.h"
#include "platform/system/ErrorText.h"
#include "platform/system/File.h"
#include "platform/system/ReadAhead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using namespace platform;
using test::Bytes;
using test::TempDir;
namespace fs = std::filesystem;

constexpr std::int64_t kBlock = 32768;
// The name the engine gives its file's reader thread.
constexpr std::string_view kReaderName = "orvalis-reader";

std::string repeat(std::string_view piece, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i) {
        result += piece;
    }
    return result;
}

std::string computeRow(const fs::path& path, std::size_t row, THashProgressFunc callback,
                       std::int32_t* result = nullptr) {
    const THashAlgorithm& a = HashAlgorithms[row];
    std::string digest = "untouched";
    const std::int32_t code =
        ComputeFileHash(path, callback, digest, a.ProviderName, a.ProviderType, a.AlgId);
    if (result != nullptr) {
        *result = code;
    } else {
        EXPECT_EQ(code, 0);
    }
    return digest;
}

// ---- published vectors -------------------------------------------------------------------

struct Vector {
    std::size_t row;
    const char* source;
    std::string input;
    const char* digest;
};

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::string kDigits80 = repeat("1234567890", 8);
const std::string kFips448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kFips896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
                             "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
const std::string kMillionA(1000000, 'a');

const std::vector<Vector>& vectors() {
    static const std::vector<Vector> table{
        {0, "RFC 1319 A.5", "", "8350e5a3e24c153df2275c9f80692773"},
        {0, "RFC 1319 A.5", "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
        {0, "RFC 1319 A.5", "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {0, "RFC 1319 A.5", "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
        {0, "RFC 1319 A.5", kAlphabet, "4e8ddff3650292ab5a4108c3aa47940b"},
        {0, "RFC 1319 A.5", kAlnum, "da33def2a42df13975352846c30338cd"},
        {0, "RFC 1319 A.5", kDigits80, "d5976f79d83d3a0dc9806c3c66f3efd8"},
        {1, "RFC 1320 A.5", "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {1, "RFC 1320 A.5", "a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {1, "RFC 1320 A.5", "abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {1, "RFC 1320 A.5", "message digest", "d9130a8164549fe818874806e1c7014b"},
        {1, "RFC 1320 A.5", kAlphabet, "d79e1c308aa5bbcdeea8ed63df412da9"},
        {1, "RFC 1320 A.5", kAlnum, "043f8582f241db351ce627e153e7f0e4"},
        {1, "RFC 1320 A.5", kDigits80, "e33b4ddc9c38f2199c3e7b164fcc0536"},
        {2, "RFC 1321 A.5", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {2, "RFC 1321 A.5", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {2, "RFC 1321 A.5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {2, "RFC 1321 A.5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {2, "RFC 1321 A.5", kAlphabet, "c3fcd3d76192e4007dfb496cca67e13b"},
        {2, "RFC 1321 A.5", kAlnum, "d174ab98d277d9f5a5611c2c9f419d9f"},
        {2, "RFC 1321 A.5", kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
        {3, "FIPS 180-4 example, one block", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {3, "FIPS 180-4 example, two blocks", kFips448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {3, "FIPS 180 example, a million 'a'", kMillionA,
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {3, "NIST SHAVS, empty message", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {4, "FIPS 180-4 example, one block", "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {4, "FIPS 180-4 example, two blocks", kFips448,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {4, "FIPS 180 example, a million 'a'", kMillionA,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {4, "NIST SHAVS, empty message", "",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {5, "FIPS 180-4 example, one block", "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
         "8086072ba1e7cc2358baeca134c825a7"},
        {5, "FIPS 180-4 example, two blocks", kFips896,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712"
         "fcc7c71a557e2db966c3e9fa91746039"},
        {5, "FIPS 180 example, a million 'a'", kMillionA,
         "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b"
         "07b8b3dc38ecc4ebae97ddd87f3d8985"},
        {5, "NIST SHAVS, empty message", "",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da"
         "274edebfe76f65fbd51ad2f14898b95b"},
        {6, "FIPS 180-4 example, one block", "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {6, "FIPS 180-4 example, two blocks", kFips896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {6, "FIPS 180 example, a million 'a'", kMillionA,
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
         "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
        {6, "NIST SHAVS, empty message", "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {7, "GOST R 34.11-94 CryptoPro, empty message", "",
         "981e5f3ca30c841487830f84fb433e13ac1101569b9c13584ac483234cd656c0"},
        {7, "GOST R 34.11-94 CryptoPro", "a",
         "e74c52dd282183bf37af0079c9f78055715a103f17e3133ceff1aacf2f403011"},
        {7, "GOST R 34.11-94 CryptoPro", "abc",
         "b285056dbf18d7392d7677369524dd14747459ed8143997e163b2986f92fd42c"},
        {7, "GOST R 34.11-94 CryptoPro", "message digest",
         "bc6041dd2aa401ebfa6e9886734174febdb4729aa972d60f549ac39b29721ba0"},
        {7, "GOST R 34.11-94 CryptoPro", "The quick brown fox jumps over the lazy dog",
         "9004294a361a508c586fe53d1f1b02746765e71b765472786e4770d565830a76"},
        {7, "GOST R 34.11-94 CryptoPro, 32-byte message", "This is message, length=32 bytes",
         "2cefc2f7b7bdc514e18ea57fa74ff357e7fa17d652c75f69cb1be7893ede48eb"},
        {7, "GOST R 34.11-94 CryptoPro, 50-byte message",
         "Suppose the original message has length = 50 bytes",
         "c3730c5cbccacf915ac292676f21e8bd4ef75331d9405e5f1a61dc3130a65011"},
        {7, "GOST R 34.11-94 CryptoPro, 128 'U'", std::string(128, 'U'),
         "1c4ac7614691bbf427fa2316216be8f10d92edfd37cd1027514c1008f649c4e8"},
        {7, "GOST R 34.11-94 CryptoPro, a million 'a'", kMillionA,
         "8693287aa62f9478f7cb312ec0866b6c4e4a0f11160441e8f4ffcd2715dd554f"},
    };
    return table;
}

TEST(PublishedVectors, EveryRowThroughAFile) {
    TempDir dir;
    const std::size_t lengths[] = {32, 32, 32, 40, 64, 96, 128, 64};
    std::set<std::size_t> rowsSeen;
    int index = 0;
    for (const Vector& v : vectors()) {
        SCOPED_TRACE(std::string(v.source) + ", row " + std::to_string(v.row) + ", " +
                     std::to_string(v.input.size()) + " bytes");
        const fs::path path = dir / ("vector" + std::to_string(index++));
        test::writeFile(path, test::bytesOf(v.input));
        const std::string digest = computeRow(path, v.row, nullptr);
        EXPECT_EQ(digest, test::upper(v.digest));
        EXPECT_EQ(digest.size(), lengths[v.row]);
        rowsSeen.insert(v.row);
    }
    EXPECT_EQ(rowsSeen.size(), HashAlgorithms.size()) << "a row without a published vector";
}

TEST(PublishedVectors, NamedProvidersGiveTheSameDigests) {
    TempDir dir;
    test::writeFile(dir / "abc", test::bytesOf("abc"));
    for (const ProviderInfo& info : providers()) {
        for (std::uint32_t algId : info.algIds) {
            SCOPED_TRACE(std::string(info.name) + " / " + std::to_string(algId));
            std::string byName;
            std::string byDefault;
            ASSERT_EQ(ComputeFileHash(dir / "abc", nullptr, byName, info.name, info.type, algId),
                      0);
            for (const THashAlgorithm& row : HashAlgorithms) {
                if (row.AlgId == algId) {
                    ASSERT_EQ(ComputeFileHash(dir / "abc", nullptr, byDefault, row.ProviderName,
                                              row.ProviderType, row.AlgId),
                              0);
                }
            }
            EXPECT_EQ(byName, byDefault);
        }
    }
}

// ---- the callback ------------------------------------------------------------------------

struct Call {
    fs::path fileName;
    std::int64_t fileSize;
    std::int64_t bytesDone;
};

// The callback is a plain function, so what it sees and does lives here.
struct Recorder {
    std::vector<Call> calls;
    std::size_t stopAtCall = 0; // 1-based; 0 never stops
    fs::path growPath;          // appended to on each call while growBy is not empty
    std::size_t growCalls = 0;
    Bytes growBy;
    bool throwAtFirst = false;
    // Runs after everything above; false stops the computation.
    std::function<bool(const Call&)> hook;
    // The calls while the reading waits, which repeat the last count (0 before the first
    // block), are only counted here, apart from the block reports, and go on; a busy machine
    // can make any file wait. Off, they are calls like the others.
    bool waitsApart = true;
    std::size_t waits = 0;
};
Recorder gRecorder;

struct CallbackFault {};

// The mounted medium of the test that runs, if any: past its bound every call says stop, so
// that a computation waiting for a read that never comes ends.
const test::MediumMount* gMedium = nullptr;

bool record(const fs::path& FileName, std::int64_t FileSize, std::int64_t BytesDone) {
    if (gMedium != nullptr && gMedium->expired()) {
        return false;
    }
    const std::int64_t lastCount = gRecorder.calls.empty() ? 0 : gRecorder.calls.back().bytesDone;
    if (gRecorder.waitsApart && BytesDone == lastCount) {
        EXPECT_EQ(FileName, gRecorder.calls.empty() ? FileName : gRecorder.calls.back().fileName);
        ++gRecorder.waits;
        return true;
    }
    gRecorder.calls.push_back({FileName, FileSize, BytesDone});
    if (gRecorder.throwAtFirst) {
        throw CallbackFault{};
    }
    if (!gRecorder.growPath.empty() && gRecorder.calls.size() <= gRecorder.growCalls) {
        test::appendFile(gRecorder.growPath, gRecorder.growBy);
    }
    if (gRecorder.hook && !gRecorder.hook(gRecorder.calls.back())) {
        return false;
    }
    return gRecorder.stopAtCall == 0 || gRecorder.calls.size() < gRecorder.stopAtCall;
}

// Every computation of these tests must leave no descriptor, no provider object and no thread
// behind.
class NothingLeftBehind : public ::testing::Test {
protected:
    void SetUp() override {
        // ThreadSanitizer starts a thread of its own with the program's first one; one started
        // and ended up front keeps it out of the count.
        static const bool settled = [] {
            std::thread([] {}).join();
            return true;
        }();
        (void)settled;
        gRecorder = Recorder{};
        FDescriptors = test::openDescriptors();
        FObjects = liveCryptObjects();
        FThreads = test::threadCount();
    }
    void TearDown() override {
        EXPECT_EQ(test::openDescriptors(), FDescriptors) << "a descriptor was left open";
        EXPECT_EQ(liveCryptObjects(), FObjects) << "a provider object was left behind";
        EXPECT_EQ(test::threadCount(), FThreads) << "a thread was left running";
        EXPECT_EQ(liveFileReaders(), 0u);
        EXPECT_TRUE(test::readerThreads(kReaderName).empty());
    }
    TempDir FDir;

private:
    std::size_t FDescriptors = 0;
    std::size_t FObjects = 0;
    std::size_t FThreads = 0;
};

class Callback : public NothingLeftBehind {};
class Failures : public NothingLeftBehind {};

TEST_F(Callback, CalledAfterEveryBlockWithSizeAndRunningCount) {
    const std::int64_t sizes[] = {0,          1,          kBlock - 1,     kBlock,
                                  kBlock + 1, 2 * kBlock, 2 * kBlock + 1, 100000};
    const std::size_t rows[] = {2, 7, 6, 0, 3, 1, 4, 5};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::int64_t size = sizes[i];
        const std::size_t row = rows[i];
        SCOPED_TRACE(std::to_string(size) + " bytes, row " + std::to_string(row));
        gRecorder = Recorder{};
        const fs::path path = FDir / ("size" + std::to_string(size));
        const Bytes data = test::randomBytes(static_cast<std::size_t>(size), 100 + i);
        test::writeFile(path, data);

        const std::string digest = computeRow(path, row, record);

        const auto expectedCalls = static_cast<std::size_t>((size + kBlock - 1) / kBlock);
        ASSERT_EQ(gRecorder.calls.size(), expectedCalls);
        for (std::size_t k = 0; k < expectedCalls; ++k) {
            EXPECT_EQ(gRecorder.calls[k].fileName, path);
            EXPECT_EQ(gRecorder.calls[k].fileSize, size);
            EXPECT_EQ(gRecorder.calls[k].bytesDone,
                      std::min<std::int64_t>(static_cast<std::int64_t>(k + 1) * kBlock, size));
        }
        const THashAlgorithm& a = HashAlgorithms[row];
        EXPECT_EQ(digest, test::memoryDigest(a.ProviderType, a.AlgId, data));
    }
}

TEST_F(Callback, NoCallbackHashesTheWholeFile) {
    const Bytes data = test::randomBytes(5 * kBlock + 123, 5);
    test::writeFile(FDir / "data", data);
    EXPECT_EQ(computeRow(FDir / "data", 4, nullptr),
              test::memoryDigest(PROV_RSA_AES, CALG_SHA_256, data));
}

TEST_F(Callback, StopReturnsCancelledAndLeavesTheDigest) {
    const Bytes data = test::randomBytes(3 * kBlock, 9);
    test::writeFile(FDir / "data", data);
    // Stopping at the first call, in the middle, and after the last block.
    for (std::size_t stopAt : {1u, 2u, 3u}) {
        SCOPED_TRACE(stopAt);
        gRecorder = Recorder{};
        gRecorder.stopAtCall = stopAt;
        std::int32_t result = -1;
        const std::string digest = computeRow(FDir / "data", 2, record, &result);
        EXPECT_EQ(result, ERROR_CANCELLED);
        EXPECT_EQ(digest, "untouched");
        ASSERT_EQ(gRecorder.calls.size(), stopAt) << "called again after the stop";
        EXPECT_EQ(gRecorder.calls.back().bytesDone, static_cast<std::int64_t>(stopAt) * kBlock);
    }
    EXPECT_EQ(gRecorder.calls.back().bytesDone, gRecorder.calls.back().fileSize);
}

TEST_F(Callback, AFailureInTheCallbackPassesThroughAfterTheReleases) {
    test::writeFile(FDir / "data", test::randomBytes(kBlock + 1, 4));
    gRecorder.throwAtFirst = true;
    std::string digest = "untouched";
    EXPECT_THROW(ComputeFileHash(FDir / "data", record, digest, {}, PROV_RSA_FULL, CALG_MD5),
                 CallbackFault);
    EXPECT_EQ(digest, "untouched");
    EXPECT_EQ(gRecorder.calls.size(), 1u);
}

// The reading goes on to the file's real end, past the size it had at the open, and there finds
// that the file is not the one it opened: no digest of bytes that were never one file's.
TEST_F(Callback, FileGrowingWhileReadFailsOnceReadToItsRealEnd) {
    const Bytes first = test::randomBytes(1000, 21);
    const Bytes more = test::randomBytes(50000, 22);
    const fs::path path = FDir / "growing";
    test::writeFile(path, first);
    gRecorder.growPath = path;
    gRecorder.growBy = more;
    gRecorder.growCalls = 3;

    std::string digest = "untouched";
    std::string step;
    try {
        (void)ComputeFileHash(path, record, digest, {}, PROV_RSA_FULL, CALG_MD5);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        step = e.Message();
    }
    EXPECT_EQ(step, "ReadFile");
    EXPECT_EQ(lastError(), kErrorFileChanged) << errorText(lastError());
    EXPECT_EQ(digest, "untouched");

    const std::size_t whole = first.size() + 3 * more.size();
    ASSERT_EQ(gRecorder.calls.size(), 6u);
    for (const Call& call : gRecorder.calls) {
        EXPECT_EQ(call.fileSize, 1000);
    }
    EXPECT_EQ(gRecorder.calls[0].bytesDone, 1000);
    EXPECT_EQ(gRecorder.calls[1].bytesDone, 1000 + kBlock);
    EXPECT_EQ(gRecorder.calls.back().bytesDone, static_cast<std::int64_t>(whole));
}

TEST_F(Callback, FileOfSizeZeroThatHasContentIsReadToItsEnd) {
    // The kernel's process files report a size of 0 and still give their text when read; at
    // the end their size and time are still what they were, so the text is no change.
    std::string digest = "untouched";
    ASSERT_EQ(ComputeFileHash("/proc/self/smaps", record, digest, {}, PROV_RSA_FULL, CALG_MD5), 0);
    ASSERT_GE(gRecorder.calls.size(), 2u) << "expected a text longer than one block";
    for (const Call& call : gRecorder.calls) {
        EXPECT_EQ(call.fileSize, 0);
    }
    EXPECT_GT(gRecorder.calls.back().bytesDone, kBlock);
    EXPECT_EQ(digest.size(), 32u);
}

// A sparse file just past 4 GiB: reading its holes costs no disk, and SHA-1 is the fastest row.
TEST_F(Callback, FileLargerThan4GiBCountsPast32Bits) {
    const std::int64_t size = (std::int64_t{1} << 32) + kBlock + 5;
    const fs::path path = FDir / "sparse";
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        const char tail[] = "tail";
        ASSERT_EQ(pwrite(fd, tail, 4, size - 4), 4);
        close(fd);
    }
    const std::string digest = computeRow(path, 3, record);
    fs::remove(path);

    const std::size_t expectedCalls = static_cast<std::size_t>((size + kBlock - 1) / kBlock);
    ASSERT_EQ(gRecorder.calls.size(), expectedCalls);
    std::int64_t previous = 0;
    for (const Call& call : gRecorder.calls) {
        ASSERT_EQ(call.fileSize, size);
        ASSERT_GT(call.bytesDone, previous) << "the count wrapped";
        previous = call.bytesDone;
    }
    EXPECT_EQ(gRecorder.calls.back().bytesDone, size);
    EXPECT_EQ(gRecorder.calls[expectedCalls - 3].bytesDone, std::int64_t{1} << 32);

    // The same bytes from memory: zeros, then the tail.
    ScopedHash hash(PROV_RSA_FULL, CALG_SHA1);
    const Bytes zeros(1 << 20, 0);
    std::int64_t left = size - 4;
    while (left > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 20));
        ASSERT_TRUE(hash.add(std::span(zeros).first(piece)));
        left -= static_cast<std::int64_t>(piece);
    }
    ASSERT_TRUE(hash.add(test::bytesOf("tail")));
    EXPECT_EQ(digest, test::hexOf(hash.value()));
}

// ---- BytesToHex --------------------------------------------------------------------------

TEST(BytesToHexText, UppercaseHighHalfFirst) {
    const std::uint8_t sample[] = {0x00, 0x1F, 0xA0, 0xFF};
    EXPECT_EQ(BytesToHex(sample, 4), "001FA0FF");
    EXPECT_EQ(BytesToHex(sample, 2), "001F");
    EXPECT_EQ(BytesToHex(sample, 0), "");
    EXPECT_EQ(BytesToHex(sample, -1), "");
    EXPECT_EQ(BytesToHex(sample, INT32_MIN), "");
    EXPECT_EQ(BytesToHex(nullptr, 0), "");

    std::uint8_t all[256];
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<std::uint8_t>(i);
    }
    const std::string text = BytesToHex(all, 256);
    ASSERT_EQ(text.size(), 512u);
    for (int i = 0; i < 256; ++i) {
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", i);
        ASSERT_EQ(text.substr(2 * i, 2), expected) << i;
    }
    EXPECT_STREQ(HexDigits, "0123456789ABCDEF");
}

// Past 2^30 bytes the text's index no longer fits 32 bits; zero pages from an anonymous
// mapping cost no memory, the text itself 2 GiB. Slow: a sanitizer checks every byte of it.
TEST(BytesToHexTextSlow, MoreThanAGibibyte) {
    const std::size_t size = (std::size_t{1} << 30) + 3;
    void* const pages =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    auto* const data = static_cast<std::uint8_t*>(pages);
    data[size - 1] = 0xA5;
    data[size - 3] = 0x3C;
    const std::string text = BytesToHex(data, static_cast<std::int32_t>(size));
    munmap(pages, size);
    ASSERT_EQ(text.size(), 2 * size);
    EXPECT_EQ(text.substr(0, 4), "0000");
    EXPECT_EQ(text.substr(text.size() - 6), "3C00A5");
    EXPECT_EQ(text.find_first_not_of('0'), text.size() - 6);
}

// ---- failures ----------------------------------------------------------------------------

struct FailureCase {
    const char* what;
    fs::path path; // relative ones are made inside the test's folder
    std::string_view providerName;
    std::uint32_t providerType;
    std::uint32_t algId;
    const char* step;
    ErrorCode error;
};

int niceOfThisThread() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

// Taken before any test runs: tests on the main thread raise it.
const int gNiceAtStart = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));

TEST_F(Failures, EveryFailureNamesItsStepAndKeepsTheCode) {
    test::writeFile(FDir / "file", test::randomBytes(3 * kBlock, 1));
    fs::create_directory(FDir / "folder");
    ASSERT_EQ(mkfifo((FDir / "fifo").c_str(), 0600), 0);
    test::writeFile(FDir / "busy", test::bytesOf("busy"));
    const test::LockingChild writer(FDir / "busy");
    ASSERT_TRUE(writer.locked());
    const fs::path file = FDir / "file";
    const FailureCase cases[] = {
        {"missing file", FDir / "missing", {}, PROV_RSA_FULL, CALG_MD5, "CreateFile", ENOENT},
        // The file comes first: with both missing, the file is what fails.
        {"missing file and provider", FDir / "missing", "No Such Provider", 2, CALG_MD5,
         "CreateFile", ENOENT},
        {"folder", FDir / "folder", {}, PROV_RSA_FULL, CALG_MD5, "CreateFile", EISDIR},
        {"empty name", fs::path(), {}, PROV_RSA_FULL, CALG_MD5, "CreateFile", ENOENT},
        {"FIFO", FDir / "fifo", {}, PROV_RSA_FULL, CALG_MD5, "CreateFile", kErrorNotRegularFile},
        {"device", "/dev/zero", {}, PROV_RSA_FULL, CALG_MD5, "CreateFile", kErrorNotRegularFile},
        {"locked by a writer",
         FDir / "busy",
         {},
         PROV_RSA_FULL,
         CALG_MD5,
         "CreateFile",
         kErrorFileLocked},
        {"read fails part-way", "/proc/self/mem", {}, PROV_RSA_FULL, CALG_MD5, "ReadFile", EIO},
        {"no provider of type 2",
         file,
         {},
         2,
         CALG_MD5,
         "CryptAcquireContext",
         kErrorProviderNotFound},
        {"no such provider name", file, "No Such Provider", PROV_RSA_FULL, CALG_MD5,
         "CryptAcquireContext", kErrorProviderNotFound},
        {"name of another type", file, "Orvalis GOST Provider", PROV_RSA_AES, CALG_SHA_256,
         "CryptAcquireContext", kErrorProviderNotFound},
        {"SHA-256 from type 1",
         file,
         {},
         PROV_RSA_FULL,
         CALG_SHA_256,
         "CryptCreateHash",
         kErrorAlgorithmNotOffered},
        {"MD5 from type 75",
         file,
         {},
         PROV_GOST_2001_DH,
         CALG_MD5,
         "CryptCreateHash",
         kErrorAlgorithmNotOffered},
        {"id no provider has",
         file,
         {},
         PROV_RSA_AES,
         0x8005,
         "CryptCreateHash",
         kErrorAlgorithmNotOffered},
    };
    const std::string unknownText = errorText(0x4F52FFFF);
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        gRecorder = Recorder{};
        const std::size_t descriptors = test::openDescriptors();
        const std::size_t objects = liveCryptObjects();
        setLastError(0xDEAD);
        std::string digest = "untouched";
        try {
            ComputeFileHash(c.path, record, digest, c.providerName, c.providerType, c.algId);
            ADD_FAILURE() << "no failure";
        } catch (const EOutOfMemory&) {
            ADD_FAILURE() << "out of memory";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.step);
            EXPECT_STREQ(e.what(), c.step);
        }
        EXPECT_EQ(lastError(), c.error) << errorText(lastError());
        const std::string text = errorText(lastError());
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text.substr(0, 20), unknownText.substr(0, 20)) << text;
        EXPECT_EQ(digest, "untouched");
        EXPECT_TRUE(gRecorder.calls.empty());
        EXPECT_EQ(test::openDescriptors(), descriptors);
        EXPECT_EQ(liveCryptObjects(), objects);
    }
}

// ---- a medium that holds or fails its reads ---------------------------------------------

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

class OnAMedium : public NothingLeftBehind {
protected:
    void SetUp() override {
        NothingLeftBehind::SetUp();
        if (!FMedium.unavailable().empty()) {
            GTEST_SKIP() << FMedium.unavailable();
        }
        ASSERT_FALSE(HasFailure()) << "the medium did not mount";
        gMedium = &FMedium;
    }
    void TearDown() override {
        gMedium = nullptr;
        if (!FMedium.unavailable().empty()) {
            return; // skipped: nothing was mounted, nothing started
        }
        // A test that leaves a read held lets it go here; its reader then has to end.
        FMedium.command("go");
        const auto until = Clock::now() + std::chrono::seconds(10);
        while ((liveFileReaders() != 0 || !test::readerThreads(kReaderName).empty()) &&
               Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        NothingLeftBehind::TearDown();
    }
    test::MediumMount FMedium;
};

// While the read is held the callback keeps coming, every 50 to 100 ms, with the count of the
// last block, so that a window can answer; its false is the ordinary cancel, and a failure in
// it passes through, each soon after, with the held read left to its reader. Another file is
// read right after to its right digest while that read is still held.
TEST_F(OnAMedium, AHeldReadKeepsTheCallbackComingUntilItStops) {
    const Bytes data = test::randomBytes(5 << 20, 71);
    const Bytes other = test::randomBytes(3 * kBlock + 7, 72);
    test::writeFile(FMedium.backing() / "data", data);
    test::writeFile(FMedium.backing() / "other", other);
    constexpr std::int64_t kHeldAt = (2 << 20) + 100;
    struct Case {
        const char* what;
        bool throws; // else the callback returns false
    };
    for (const Case c :
         {Case{"the callback says stop", false}, Case{"the callback throws", true}}) {
        SCOPED_TRACE(c.what);
        gRecorder = Recorder{};
        gRecorder.waitsApart = false;
        FMedium.command("stall " + std::to_string(kHeldAt) + " data");
        std::vector<Clock::time_point> at;
        Clock::time_point stopped;
        gRecorder.hook = [&](const Call& call) {
            at.push_back(Clock::now());
            const std::size_t n = gRecorder.calls.size();
            const bool again = n >= 2 && gRecorder.calls[n - 2].bytesDone == call.bytesDone;
            // Five calls while held; a block report after the first would be a fault.
            if (again &&
                std::count_if(gRecorder.calls.begin(), gRecorder.calls.end(),
                              [&](const Call& k) { return k.bytesDone == call.bytesDone; }) == 6) {
                stopped = Clock::now();
                if (c.throws) {
                    throw CallbackFault{};
                }
                return false;
            }
            return true;
        };
        std::int32_t result = -1;
        std::string digest = "untouched";
        bool thrown = false;
        try {
            digest = computeRow(FMedium.mount() / "data", 2, record, &result);
        } catch (const CallbackFault&) {
            thrown = true;
        }
        const auto returned = Clock::now();
        EXPECT_EQ(thrown, c.throws);
        if (!c.throws) {
            EXPECT_EQ(result, ERROR_CANCELLED);
            EXPECT_EQ(digest, "untouched");
        }
        EXPECT_EQ(FMedium.field("stalled"), 1) << "the held read ended before the stop";
        ASSERT_GE(gRecorder.calls.size(), 6u);
        // Every block up to the held one is reported, then the waiting calls repeat the last.
        const std::int64_t last = gRecorder.calls.back().bytesDone;
        EXPECT_LE(last, kHeldAt);
        EXPECT_GT(last, kHeldAt - std::int64_t{kReadAheadBlockSize});
        std::size_t blocks = 0;
        while (gRecorder.calls[blocks].bytesDone != last) {
            EXPECT_EQ(gRecorder.calls[blocks].bytesDone,
                      static_cast<std::int64_t>(blocks + 1) * kBlock);
            ++blocks;
        }
        EXPECT_EQ(last, static_cast<std::int64_t>(blocks + 1) * kBlock);
        ASSERT_EQ(gRecorder.calls.size(), blocks + 6) << "a call while held moved the count";
        std::vector<double> gaps;
        for (std::size_t k = blocks + 1; k < at.size(); ++k) {
            gaps.push_back(Ms(at[k] - at[k - 1]).count());
            EXPECT_GE(gaps.back(), kReadWaitInterval);
            EXPECT_EQ(gRecorder.calls[k].fileSize, static_cast<std::int64_t>(data.size()));
        }
        std::sort(gaps.begin(), gaps.end());
        EXPECT_LE(gaps[gaps.size() / 2], 2.0 * kReadWaitInterval) << "ms, the median gap";
        // The close's grace on top of the stop; the window's bound for a cancel is 200 ms.
        EXPECT_LT(Ms(returned - stopped).count(), 200.0) << "ms from the stop to the return";
        EXPECT_EQ(liveFileReaders(), 1u) << "the held read was not left to its reader";

        gRecorder = Recorder{};
        EXPECT_EQ(computeRow(FMedium.mount() / "other", 3, record),
                  test::memoryDigest(PROV_RSA_FULL, CALG_SHA1, other));
        ASSERT_FALSE(gRecorder.calls.empty()) << "the other file was never reported";
        EXPECT_EQ(gRecorder.calls.back().bytesDone, static_cast<std::int64_t>(other.size()));
        EXPECT_EQ(FMedium.field("stalled"), 1) << "the first read is no longer held";
        FMedium.command("go");
        FMedium.command("wait closed 10000");
    }
}

// A medium that fails part-way: every block before the failure is hashed and reported, the
// one that reaches it carries the bytes the medium served, and the next read fails with the
// medium's code under the ReadFile step. A failure is not tried again, except an interruption,
// which is tried again a bounded number of times and then fails like the others, with the C
// library's text. Each try is one failed request of the medium.
TEST_F(OnAMedium, AFailureMidFileComesAtTheBlockWhereItHappens) {
    const Bytes data = test::randomBytes(3 << 20, 73);
    test::writeFile(FMedium.backing() / "data", data);
    struct Case {
        std::int64_t at;
        const char* error;
        ErrorCode code;
        std::int64_t leastTries, mostTries;
    };
    const Case cases[] = {
        {0, "EIO", EIO, 1, 1},
        {100, "EIO", EIO, 1, 1},
        {kBlock, "ENXIO", ENXIO, 1, 1},
        {(1 << 20) + 5, "EIO", EIO, 1, 1},
        {(2 << 20) + kBlock - 1, "ENODEV", ENODEV, 1, 1},
        {(2 << 20) + 7, "EINTR", EINTR, 2, detail::kMostInterruptions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " " + c.error);
        gRecorder = Recorder{};
        FMedium.command("fail " + std::to_string(c.at) + " " + c.error + " data");
        const std::int64_t failedBefore = FMedium.field("failed");
        std::string step;
        try {
            (void)computeRow(FMedium.mount() / "data", 2, record);
            ADD_FAILURE() << "no failure";
        } catch (const Exception& e) {
            step = e.Message();
        }
        EXPECT_EQ(step, "ReadFile");
        EXPECT_EQ(lastError(), c.code) << errorText(lastError());
        if (c.code == EINTR) {
            EXPECT_EQ(errorText(lastError()), std::string(std::strerror(EINTR)) + ".");
        }
        const std::int64_t reported =
            gRecorder.calls.empty() ? 0 : gRecorder.calls.back().bytesDone;
        EXPECT_EQ(reported, c.at) << "the last report is not where the medium failed";
        const std::int64_t tries = FMedium.field("failed") - failedBefore;
        EXPECT_GE(tries, c.leastTries);
        EXPECT_LE(tries, c.mostTries);
        EXPECT_EQ(FMedium.command("wait closed 10000").rfind("ok", 0), 0u);
        FMedium.command("pass");
    }
}

// Held at 8 MiB of 12, the file is changed behind the medium, then the read goes on: a cut is
// found at the end, under the ReadFile step, with no digest; a file renamed over the name
// leaves the open file as it was, and its digest stands. The reader's own tests go through
// every kind of change; here the engine only has to turn the reader's answer into its step.
// The file's time is set back a day before the open, so that any write moves it whatever the
// clock's grain.
TEST_F(OnAMedium, AFileChangedWhileReadGetsNoDigest) {
    const fs::path backing = FMedium.backing() / "data";
    constexpr std::int64_t kSize = 12 << 20;
    constexpr std::int64_t kHeldAt = 8 << 20;
    const Bytes data = test::randomBytes(static_cast<std::size_t>(kSize), 75);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
        std::int64_t end;   // where the reading meets the end, the last report
        std::int64_t early; // by how much it may come earlier
    };
    // The held request may have had others of the same read beside it, still to be served when
    // it was held, which a cut then finds beyond the end: the end may come up to a piece early.
    constexpr std::int64_t kCutEarly = kReadAheadBlockSize - 1;
    const Case cases[] = {
        {"cut to 2 MiB", [&] { fs::resize_file(backing, 2 << 20); }, true, kHeldAt, kCutEarly},
        {"replaced by a rename",
         [&] {
             test::writeFile(FMedium.backing() / "new", test::randomBytes(5000, 78));
             fs::rename(FMedium.backing() / "new", backing);
         },
         false, kSize, 0},
    };
    const std::string original = test::memoryDigest(PROV_RSA_FULL, CALG_MD5, data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gRecorder = Recorder{};
        test::writeFile(backing, data);
        fs::last_write_time(backing, fs::last_write_time(backing) - std::chrono::hours(24));
        FMedium.command("stall " + std::to_string(kHeldAt) + " data");
        std::int32_t result = -1;
        std::string digest = "untouched";
        std::string step;
        ErrorCode error = 0;
        std::thread computing([&] {
            try {
                digest = computeRow(FMedium.mount() / "data", 2, record, &result);
            } catch (const Exception& e) {
                step = e.Message();
                error = lastError();
            }
        });
        const bool held = FMedium.command("wait stalled 10000").rfind("ok", 0) == 0;
        if (held) {
            c.change();
        }
        FMedium.command("go");
        computing.join();
        ASSERT_TRUE(held) << "the read was never held";
        if (c.changed) {
            EXPECT_EQ(step, "ReadFile");
            EXPECT_EQ(error, kErrorFileChanged) << errorText(error);
            EXPECT_EQ(digest, "untouched");
        } else {
            EXPECT_EQ(step, "") << errorText(error);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(digest, original);
        }
        ASSERT_FALSE(gRecorder.calls.empty());
        const std::int64_t last = gRecorder.calls.back().bytesDone;
        EXPECT_LE(last, c.end);
        EXPECT_GE(last, c.end - c.early);
        EXPECT_EQ(FMedium.command("wait closed 10000").rfind("ok", 0), 0u);
    }
}

// The window's cancel while the reader is in a read that the medium holds and then answers
// with EINTR: the computation returns at once, and the reader, left that read, ends as soon as
// it comes back, without a try more. The failure starts where the first block of the ring
// ends, so the held request is the one that fails.
TEST_F(OnAMedium, ACancelDuringAnInterruptedReadLeavesNothingTryingAgain) {
    test::writeFile(FMedium.backing() / "data", test::randomBytes(3 << 20, 74));
    constexpr std::int64_t kAt = kReadAheadBlockSize;
    FMedium.command("fail " + std::to_string(kAt) + " EINTR data");
    FMedium.command("stall " + std::to_string(kAt) + " data");
    // The cancel is the first answer of the callback after the read is held.
    std::atomic<bool> held{false};
    std::thread watcher([&] { held = FMedium.command("wait stalled 10000").rfind("ok", 0) == 0; });
    gRecorder.waitsApart = false;
    gRecorder.hook = [&](const Call&) { return !held.load(); };
    std::int32_t result = -1;
    const std::string digest = computeRow(FMedium.mount() / "data", 2, record, &result);
    watcher.join();
    EXPECT_EQ(result, ERROR_CANCELLED);
    EXPECT_EQ(digest, "untouched");
    ASSERT_EQ(liveFileReaders(), 1u) << "the held read was not left to its reader";
    const std::int64_t requests = FMedium.field("requests");
    FMedium.command("go");
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (liveFileReaders() != 0 && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(liveFileReaders(), 0u) << "the reader did not end; the medium has had "
                                     << FMedium.field("requests") - requests << " more requests";
    EXPECT_EQ(FMedium.command("wait closed 10000").rfind("ok", 0), 0u);
    EXPECT_EQ(FMedium.field("requests"), requests) << "tried again after the cancel";
}

TEST(ThreadPriorityRaise, EvenAFailedComputationRaisesIt) {
    std::thread worker([] {
        const int base = gNiceAtStart;
        const int before = niceOfThisThread();
        std::string digest;
        EXPECT_THROW(
            ComputeFileHash("/nonexistent/file", nullptr, digest, {}, PROV_RSA_FULL, CALG_MD5),
            Exception);
        if (geteuid() == 0) {
            EXPECT_EQ(niceOfThisThread(), base - 2);
        } else {
            EXPECT_LE(niceOfThisThread(), before);
        }
    });
    worker.join();
}

// A real allocation failure: a child process whose address space is capped and then filled,
// so that the block of 32 768 bytes cannot be had.
TEST(OutOfMemory, TheBlockAllocationFailsCleanly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's shadow memory cannot live under an address-space cap";
#else
    TempDir dir;
    test::writeFile(dir / "data", test::randomBytes(kBlock, 2));
    const fs::path path = dir / "data";
    const pid_t child = fork();
    if (child == 0) {
        // Codes: 0 as expected, 10+ something else happened.
        const std::size_t descriptors = test::openDescriptors();
        const std::size_t objects = liveCryptObjects();
        std::string digest = "untouched";
        // Warm the libraries up so that their one-time allocations are not what fails.
        (void)ComputeFileHash(path, nullptr, digest, {}, PROV_RSA_FULL, CALG_MD5);
        digest = "untouched";
        rlimit cap{};
        getrlimit(RLIMIT_AS, &cap);
        cap.rlim_cur = 512u << 20;
        setrlimit(RLIMIT_AS, &cap);
        std::vector<void*> hoard;
        hoard.reserve(1 << 16);
        for (std::size_t size = std::size_t{1} << 28; size >= 1024; size /= 2) {
            while (hoard.size() < hoard.capacity()) {
                void* p = std::malloc(size);
                if (p == nullptr) {
                    break;
                }
                hoard.push_back(p);
            }
        }
        int code = 10;
        try {
            (void)ComputeFileHash(path, nullptr, digest, {}, PROV_RSA_FULL, CALG_MD5);
            code = 11;
        } catch (const EOutOfMemory&) {
            code = lastError() == static_cast<ErrorCode>(ENOMEM) ? 0 : 12;
        } catch (const Exception&) {
            code = 13;
        } catch (...) {
            code = 14;
        }
        for (void* p : hoard) {
            std::free(p);
        }
        if (code == 0 && digest != "untouched") {
            code = 15;
        }
        if (code == 0 &&
            (test::openDescriptors() != descriptors || liveCryptObjects() != objects)) {
            code = 16;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no failure, 11 succeeded, 12 wrong last error, 13 "
                                         "another failure, 15 digest written, 16 leak";
#endif
}

} // namespace
