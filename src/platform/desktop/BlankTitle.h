// An empty title that stays empty: on X11 Qt never leaves a window's title empty, it falls back
// to the application's name (seen with Qt 6.4.2, Debian 12's: a box with no caption shows
// "Orvalis"; no upstream report is known). e2e.compute fails without it.
#pragma once

class QWidget;

namespace platform::desktop {

// Blanks the title the window manager shows for WINDOW, a created top-level whose title is empty.
// Elsewhere than on X11 an empty title shows as it is, and nothing is done.
void blankTitle(QWidget* window);

} // namespace platform::desktop
