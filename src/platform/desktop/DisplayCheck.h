// Whether any display can be reached before the toolkit is started: the toolkit, given none,
// aborts with advice that does not fit (reinstalling the program) and leaves a core behind.
// Plain xcb and sockets, no Qt.
#pragma once

#include <string>

namespace platform::desktop {

// Empty when the X server on DISPLAY lets this user in, or a Wayland compositor answers on the
// socket that WAYLAND_DISPLAY names (under XDG_RUNTIME_DIR unless it is a path; wayland-0 where
// only XDG_SESSION_TYPE says wayland), as the platform chosen for the toolkit will try them.
// Otherwise one sentence that says which were tried and why each failed.
std::string unreachableDisplays();

} // namespace platform::desktop
