// What the program says to an X server itself, below the toolkit: whether one answers at all,
// a window name the toolkit would not leave empty, and the frame a window will get. Plain xcb, so
// that a helper without the toolkit can ask the same question the application asks.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace platform::desktop::x11 {

// True when DISPLAY names an X server that lets this user in (its authority file read as every
// X client reads it); false when DISPLAY is unset or empty.
bool serverAnswers();

// Sets the window's title properties (WM_NAME, and _NET_WM_NAME where the server knows the
// atoms) to the empty text and flushes the connection.
void blankWindowName(xcb_connection_t* connection, std::uint32_t window);

// The thickness of the window manager's frame on each side of a window.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Whether a window manager runs on the first screen that tells its windows their frames
// (_NET_FRAME_EXTENTS).
bool framesAnnounced(xcb_connection_t* connection);

// Asks the window manager which frame it will put around the window, before the window is
// mapped, and waits at most WAIT for the answer. Empty when the window manager does not
// answer in time: not every one that announces frames answers for a window it has not framed.
std::optional<FrameExtents> requestFrameExtents(xcb_connection_t* connection, std::uint32_t window,
                                                std::chrono::milliseconds wait);

// Keeps every other client, the window manager too, waiting from now until
// releaseWithCentreGravity(): a window mapped meanwhile is framed only after that.
void holdOtherClients(xcb_connection_t* connection);

// Changes the window's size hints so that the window manager centres the frame where the
// client asks to be centred (centre gravity), then lets the other clients go on.
void releaseWithCentreGravity(xcb_connection_t* connection, std::uint32_t window);

} // namespace platform::desktop::x11
