// The progress callbacks digest-bench can run the engine with, chosen by --callback NAME.
// Each mode registers itself from its own source file, so a mode that needs more (the window's
// callback needs Qt) is added by compiling one more file into the tool.
#pragma once

#include "digest/ComputeFileHash.h"

#include <string_view>
#include <vector>

struct BenchCallbackMode {
    std::string_view name;
    std::string_view description;
    // Called once, before the first file; returns the callback to pass (null for none).
    THashProgressFunc (*prepare)(int argc, char** argv);
};

const std::vector<BenchCallbackMode>& benchCallbackModes();

// A static object of this type in a mode's source file registers the mode at start-up.
struct BenchCallbackModeRegistration {
    explicit BenchCallbackModeRegistration(const BenchCallbackMode& mode);
};
