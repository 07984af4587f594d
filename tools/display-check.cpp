// Tells `make run` whether the X server that DISPLAY names lets this user in, so that it can say
// so in one line instead of leaving the toolkit to abort with advice that does not fit.
// Exit status: 0 when the server accepts the connection, 1 otherwise.
#include <xcb/xcb.h>

int main() {
    // A null name is DISPLAY; the authority file is read as every X client reads it.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers ? 0 : 1;
}
