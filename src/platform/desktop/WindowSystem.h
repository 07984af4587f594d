// What the toolkit has asked of the window system, sent before the toolkit would send it.
#pragma once

namespace platform::desktop {

// Sends the window system the requests the toolkit holds back until its event loop next waits:
// on X11 a window mapped meanwhile stays unmapped on the server, and its window manager can
// neither frame nor expose it. Elsewhere nothing is held, and nothing is done.
void sendRequests();

} // namespace platform::desktop
