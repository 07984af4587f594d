// What screen readers get for a form: a window, named by its title.
#pragma once

namespace platform::ui {

// Installs, once for the process, the accessibility factory that presents every form that is
// a window as a window, as the toolkit's own dialogs are; a plain widget would count as a
// nameless filler.
void installFormAccessible();

} // namespace platform::ui
