// The calling thread's last error, the counterpart of the platform's per-thread error slot.
#include "platform/system/LastError.h"

namespace platform {

namespace {
thread_local ErrorCode tLastError = 0;
}

ErrorCode lastError() noexcept {
    return tLastError;
}

void setLastError(ErrorCode code) noexcept {
    tLastError = code;
}

} // namespace platform
