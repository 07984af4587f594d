// Readiness for the first computation, made ahead of it.
#pragma once

// Loads what the first ComputeFileHash would otherwise load on its way (the providers'
// libraries), so that the first digest takes no longer than the next ones. For a caller with
// time to spare, such as a window that has just shown itself.
void PrepareComputeFileHash() noexcept;
