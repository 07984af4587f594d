// What a screen reader gets from the status bar: the bar paints its panels' texts itself, so
// without this a reader would find one blank widget where a sighted user reads the texts.
#pragma once

namespace platform::ui {

// Installs, once for the process, the accessibility factory that presents every StatusBar as
// a status bar whose children are its panels: static texts named by the panels' texts, each
// kept under one id, with the bar's NameChanged events telling which panel changed.
void installStatusBarAccessible();

} // namespace platform::ui
