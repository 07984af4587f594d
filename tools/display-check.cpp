// Tells `make run` whether the X server that DISPLAY names lets this user in, so that it can say
// so in one line instead of leaving the toolkit to abort with advice that does not fit. It asks
// what the application asks before it picks X11, without the toolkit, so it builds in a moment.
// Exit status: 0 when the server accepts the connection, 1 otherwise.
#include "platform/desktop/X11.h"

int main() {
    return platform::desktop::x11::serverAnswers() ? 0 : 1;
}
