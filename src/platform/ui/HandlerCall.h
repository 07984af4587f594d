// Calling a form's event handlers: an exception a handler raises goes to the application
// object's display instead of on into Qt, whose frames are not built to pass it.
#pragma once

#include <QMetaMethod>

#include <functional>

class QObject;

namespace platform::ui {

// Runs `call`. An exception it raises is handed to the application object, and the result is
// false; with no application object of ours it goes on to the caller.
bool guarded(const std::function<void()>& call);

// Runs `handler`, a method void(QObject* Sender) of `form`, guarded; false when it raised.
bool invokeHandler(QObject* form, const QMetaMethod& handler, QObject* sender);

// Runs `handler`, a method void(QObject* Sender, bool& CanClose) of `form`, guarded; false
// when it raised, whatever it had set `canClose` to.
bool invokeCloseQuery(QObject* form, const QMetaMethod& handler, QObject* sender, bool& canClose);

} // namespace platform::ui
