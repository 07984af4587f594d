// The main window's controls, found by the object names the layout gives them, as any tool
// outside the window finds them, rather than through the window's own fields.
#pragma once

#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "uMain.h"

#include <QProgressBar>
#include <QPushButton>

// A control that the layout no longer names is a fault of the layout, not a null to follow.
template <class T> T* control(const char* name) {
    T* found = frmMain != nullptr ? frmMain->findChild<T*>(QLatin1String(name)) : nullptr;
    if (found == nullptr) {
        qFatal("the main window has no %s named %s", T::staticMetaObject.className(), name);
    }
    return found;
}

inline QPushButton* btnComputeHash() {
    return control<QPushButton>("btnComputeHash");
}
inline QProgressBar* barProgress() {
    return control<QProgressBar>("barProgress");
}
inline platform::ui::RadioGroup* rgHashes() {
    return control<platform::ui::RadioGroup>("rgHashes");
}
inline platform::ui::StatusBar* barStatus() {
    return control<platform::ui::StatusBar>("barStatus");
}
