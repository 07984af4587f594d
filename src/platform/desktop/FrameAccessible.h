// What screen readers get for a window's own frame: the window's title bar.
#pragma once

namespace platform::desktop {

// Installs, once for the process, the accessibility factory that presents every WindowFrame as
// the window's title bar, named by the title it shows; a plain widget would count as a nameless
// filler.
void installFrameAccessible();

} // namespace platform::desktop
