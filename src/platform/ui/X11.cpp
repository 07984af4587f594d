// The X server calls of the program, over xcb.
#include "platform/ui/X11.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform::ui::x11 {

bool serverAnswers() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

void blankWindowName(xcb_connection_t* connection, std::uint32_t window) {
    const auto atom = [connection](const char* name) {
        const auto cookie =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    };
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, "");
    if (utf8 != XCB_ATOM_NONE && netWmName != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmName, utf8, 8, 0, "");
    }
    xcb_flush(connection);
}

} // namespace platform::ui::x11
