// The keys a form answers as a dialog does, whatever control has the focus: Enter presses the
// default button, and a button's access key works without Alt.
#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace platform::ui {

// Watches the keys pressed anywhere in its form's window, from the application, so that Enter
// is taken before the focused control sees it: it presses the form's default button, or with
// a modifier held does nothing. Made by the form and owned by it.
class DialogKeys : public QObject {
public:
    explicit DialogKeys(QWidget* form);

    // For a key no control of `form` wanted: clicks the enabled, visible button whose access
    // key it is, with Shift or Alt held or neither, in either case. True when one was clicked.
    // With Alt and no Shift, Qt's own shortcut has taken the key already.
    static bool pressAccessKey(QWidget* form, const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when `event` was Enter, taken here.
    bool pressDefaultButton(const QKeyEvent* event);

    QWidget* const FForm;
};

} // namespace platform::ui
