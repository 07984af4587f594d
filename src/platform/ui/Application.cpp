// The application object over QApplication.
#include "platform/ui/Application.h"

#include "platform/ui/Form.h"
#include "platform/ui/MessageBox.h"

#include <QSessionManager>

namespace platform::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Only the main form's own close ends the program; a message box or a second window
    // closing must not.
    setQuitOnLastWindowClosed(false);
    connect(this, &QGuiApplication::commitDataRequest, this, &Application::commitData);
}

Application::~Application() {
    // Forms go before the QApplication they need for their teardown.
    for (const QPointer<Form>& form : FForms) {
        delete form.data();
    }
}

Application* Application::instance() {
    return static_cast<Application*>(QCoreApplication::instance());
}

void Application::prepareForm(Form& form) {
    form.loaded();
}

void Application::startForm(Form* form) {
    FForms.append(form);
    if (FMainForm.isNull()) {
        FMainForm = form;
    }
    try {
        form->created();
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        showExceptionText(QString());
    }
}

void Application::run() {
    if (!FMainForm.isNull()) {
        FMainForm->show();
    }
    exec();
}

void Application::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::terminate() {
    // exit() rather than quit(): quit() would ask the windows to close once more.
    QCoreApplication::exit(0);
}

bool Application::queryEndSession() {
    return FMainForm.isNull() || FMainForm->closeQuery();
}

void Application::commitData(QSessionManager& manager) {
    if (!queryEndSession()) {
        manager.cancel();
    }
}

QString Application::exceptionText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void Application::showException(const std::exception& error) {
    showExceptionText(QString::fromUtf8(error.what()));
}

void Application::showExceptionText(const QString& message) {
    QWidget* owner = FMainForm.data();
    if (owner == nullptr) {
        owner = activeWindow();
    }
    messageBox(owner, exceptionText(message), FTitle, MB_ICONERROR);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Every event handler runs below this point, so this is the one place an escaping
    // exception is stopped: it is shown and the loop goes on with the next event.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        showExceptionText(QString());
    }
    return false;
}

} // namespace platform::ui
