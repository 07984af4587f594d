// The callback modes every build of digest-bench has: no callback at all, and one that only
// counts its calls (the cost of calling back after every block).
#include "CallbackModes.h"

#include <cstdint>

namespace {

std::vector<BenchCallbackMode>& registry() {
    static std::vector<BenchCallbackMode> modes;
    return modes;
}

std::uint64_t gCalls = 0;

bool countCall(const std::filesystem::path&, std::int64_t, std::int64_t) {
    ++gCalls;
    return true;
}

const BenchCallbackModeRegistration kNone{
    {"none", "no callback: the engine alone",
     [](int, char**) -> THashProgressFunc { return nullptr; }}};
const BenchCallbackModeRegistration kCount{
    {"count", "a callback that counts its calls and always goes on",
     [](int, char**) -> THashProgressFunc { return countCall; }}};

} // namespace

const std::vector<BenchCallbackMode>& benchCallbackModes() {
    return registry();
}

BenchCallbackModeRegistration::BenchCallbackModeRegistration(const BenchCallbackMode& mode) {
    registry().push_back(mode);
}
