// What the program says to an X server itself, below the toolkit: a window name the toolkit
// would not leave empty, and the frame a window will get. Plain xcb.
#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace platform::desktop::x11 {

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

// Sends the server what the connection holds back until then.
void sendRequests(xcb_connection_t* connection);

// Whether a window manager runs on the first screen that tells its windows their frames
// (_NET_FRAME_EXTENTS).
bool framesAnnounced(xcb_connection_t* connection);

// Whether the window manager running is known to announce frames and yet never to answer
// _NET_REQUEST_FRAME_EXTENTS for a window it has not framed yet (KWin, on X11 and as a Wayland
// compositor's Xwayland window manager), so that asking it only delays the window.
bool frameRequestsGoUnanswered(xcb_connection_t* connection);

// The atom of the property that carries a window's frame extents.
std::uint32_t frameExtentsAtom(xcb_connection_t* connection);

// Asks the window manager which frame it will put around the window, before the window is
// mapped. It answers, if at all, by setting the window's frame extents: a property
// notification, then frameExtents(). False when the request could not be sent.
bool requestFrameExtents(xcb_connection_t* connection, std::uint32_t window);

// The frame extents the window manager has set on the window; empty while it has set none.
std::optional<FrameExtents> frameExtents(xcb_connection_t* connection, std::uint32_t window);

// Holds every other client, the window manager too, from its making to its end: what this
// connection asks meanwhile (a window's map and its size hints) reaches the window manager as
// one change. Nothing else waits that long, so it is held for a few requests and never across
// an event loop; it ends with the scope that made it, however that scope is left.
class ServerGrab {
public:
    explicit ServerGrab(xcb_connection_t* connection);
    ~ServerGrab();
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    xcb_connection_t* const FConnection;
};

// Changes the window's size hints so that the window manager centres the frame where the
// client asks to be centred (centre gravity). Written after the toolkit's own hints, which
// it rewrites as it maps the window; under a ServerGrab the window manager sees only these.
// Qt has no public way to choose a window's gravity: its xcb plugin (seen with Qt 6.4.2)
// writes its own (north-west, where no frame is asked about) as it maps the window.
// desktop.centring fails without it.
void setCentreGravity(xcb_connection_t* connection, std::uint32_t window);

} // namespace platform::desktop::x11
