// What screen readers get for a window's own frame: the window's title bar and its buttons.
#pragma once

namespace platform::desktop {

// Installs, once for the process, the accessibility factory that presents every WindowFrame as
// the window's title bar, named by the title it shows, whose children are the buttons the bar
// shows, each named as Qt names them and pressed as a click presses it; a plain widget would
// count as a nameless filler with nothing to press.
void installFrameAccessible();

} // namespace platform::desktop
