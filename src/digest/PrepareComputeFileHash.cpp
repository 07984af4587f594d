// Readiness for the first computation.
#include "digest/PrepareComputeFileHash.h"

#include "platform/crypt/crypt.h"

void PrepareComputeFileHash() noexcept {
    platform::prepareProviders();
}
