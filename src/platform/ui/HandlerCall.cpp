// The guarded call of the layout's handlers.
#include "platform/ui/HandlerCall.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <exception>

namespace platform::ui {

bool guarded(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (...) {
        if (auto* application = qobject_cast<Application*>(QCoreApplication::instance())) {
            application->handleException(std::current_exception());
            return false;
        }
        throw;
    }
}

bool invokeHandler(QObject* form, const QMetaMethod& handler, QObject* sender) {
    return guarded([&] { handler.invoke(form, Qt::DirectConnection, Q_ARG(QObject*, sender)); });
}

bool invokeCloseQuery(QObject* form, const QMetaMethod& handler, QObject* sender, bool& canClose) {
    return guarded([&] {
        handler.invoke(form, Qt::DirectConnection, Q_ARG(QObject*, sender), Q_ARG(bool&, canClose));
    });
}

} // namespace platform::ui
