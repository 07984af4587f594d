// The choice of one existing file, in a dialog modal to a window.
#pragma once

#include <QString>

class QWidget;

namespace platform::ui {

// True with the chosen file's full path in `path`; false, with `path` untouched, when the
// user chose nothing.
bool getOpenFileName(QWidget* owner, QString& path);

} // namespace platform::ui
