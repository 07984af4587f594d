// What the program says to an X server itself, below the toolkit: whether one answers at all,
// and a window name the toolkit would not leave empty. Plain xcb, so that a helper without the
// toolkit can ask the same question the application asks.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace platform::ui::x11 {

// True when DISPLAY names an X server that lets this user in (its authority file read as every
// X client reads it); false when DISPLAY is unset or empty.
bool serverAnswers();

// Sets the window's title properties (WM_NAME, and _NET_WM_NAME where the server knows the
// atoms) to the empty text and flushes the connection.
void blankWindowName(xcb_connection_t* connection, std::uint32_t window);

} // namespace platform::ui::x11
