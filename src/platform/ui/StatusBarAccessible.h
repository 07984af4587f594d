// What a screen reader gets from the status bar: the bar in its role; its panels are labels.
#pragma once

namespace platform::ui {

// Installs, once for the process, the accessibility factory that presents every StatusBar as
// a status bar, as Qt presents its own QStatusBar; the panels, labels, are Qt's to present.
void installStatusBarAccessible();

} // namespace platform::ui
