// The progress callbacks digest-bench can run the engine with, chosen by --callback NAME: none,
// one that counts its calls, and the main window's own.
#pragma once

#include "digest/ComputeFileHash.h"

#include <span>
#include <string_view>

struct BenchCallbackMode {
    std::string_view name;
    std::string_view description;
    // Called once, before the first file; returns the callback to pass (null for none).
    THashProgressFunc (*prepare)(int argc, char** argv);
};

std::span<const BenchCallbackMode> benchCallbackModes();
