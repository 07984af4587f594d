// What the program asks a Wayland compositor itself, below the toolkit: whether the compositor
// draws the frames of its windows. Plain libwayland-client, no Qt.
#pragma once

#include <chrono>
#include <optional>

namespace platform::desktop::wayland {

// Whether the compositor WAYLAND_DISPLAY names offers to draw its windows' frames
// (zxdg_decoration_manager_v1 in its registry), asked on a connection of our own that is
// closed again before returning. Empty when that cannot be told: no compositor answers within
// WAIT, or the session hands its clients a socket that only the toolkit may take
// (WAYLAND_SOCKET).
std::optional<bool> compositorDrawsFrames(std::chrono::milliseconds wait);

} // namespace platform::desktop::wayland
