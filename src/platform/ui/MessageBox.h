// Modal message boxes owned by a window, with the style values and button results the
// program's texts are written against.
#pragma once

#include <QString>

class QWidget;

namespace platform::ui {

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;

inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows `text` in a box modal to `owner` and returns the button pressed (IDOK, IDYES, IDNO).
// The title bar reads `caption` exactly, blank when it is empty. The text can be selected and
// copied with Ctrl+C.
int messageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style);

} // namespace platform::ui
