// The application object: the title, the creation of forms, the message loop and the
// default display of an exception that escapes an event handler.
#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

class QSessionManager;

namespace platform::ui {

class Form;

class Application : public QApplication {
    Q_OBJECT

public:
    // The toolkit sees only the program's name: the program takes no arguments, so none of
    // Qt's own options (-reverse, -style, -platform, -display ...) may reach it either. The
    // name becomes the application's name, which X11 shows as the window's class: the caller
    // picks one that is never empty.
    explicit Application(const char* programName);
    // For programs that do let Qt read their command line (the tests, the benchmark).
    Application(int& argc, char** argv);
    ~Application() override;

    // Picks the window system before the application object exists, unless the user chose
    // one (QT_QPA_PLATFORM): X11 whenever an X server answers, Xwayland included, because
    // only there do blank captions stay blank and windows take the place they ask for; with
    // no X server, the Wayland compositor directly.
    static void choosePlatform();

    // Raises what the process's limits allow and checks that they leave room for the window,
    // its dialog and a computation: the descriptors they open and the threads that the toolkit
    // and the engine start, Qt's painting threads bounded to a number of the program's own. Call it
    // first, before anything else in the program: it returns a sentence that says what is missing,
    // or an empty string when nothing is.
    static std::string prepareProcess();

    // The one application object of the process.
    static Application* instance();

    QString title() const { return FTitle; }
    void setTitle(const QString& title) { FTitle = title; }

    // Creates a form of class T and stores it into `reference` before the form's create event
    // runs, so the create handler can already reach the form through that variable. The
    // application owns the form; the first form created (or the first after the main form is
    // gone) becomes the main form. An exception
    // raised by the create handler is shown like any other, and creation goes on.
    template <class T> void createForm(T*& reference) {
        auto form = std::make_unique<T>();
        prepareForm(*form);
        reference = form.release();
        startForm(reference);
    }

    Form* mainForm() const { return FMainForm; }

    // Shows the main form, then dispatches events until termination has been requested.
    void run();

    // Dispatches every event waiting for this thread, then returns without waiting for more.
    // A termination requested meanwhile ends run() once control is back in its loop.
    void processMessages();

    // processMessages(), but at most once a millisecond: for a caller that asks after every
    // small step of a long computation, where nearly every dispatch would find nothing to do
    // and yet cost a poll of every event source. The first call dispatches at once.
    void processMessagesWhenDue();

    // Ends run() as soon as control is back in its loop.
    void terminate();

    // What ending the user's session asks: the main form's close query decides.
    bool queryEndSession();

    // The default display: a box with the error icon, the title as caption and the message as
    // text, with "." appended when the message's last character has a greater code than ".".
    void showException(const std::exception& error);
    static QString exceptionText(const QString& message);

    // Takes an exception that escaped a handler. Inside the dispatch of an event it is shown
    // as soon as that event's dispatch returns, so it never unwinds through Qt's own frames
    // (built without exception support, they would leak and skip their clean-up); outside
    // any dispatch it is shown at once.
    void handleException(std::exception_ptr error);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Applies the layout's window properties and binds its handlers; an error in the layout
    // is raised from here, and the form is not kept.
    void prepareForm(Form& form);
    // Takes the form over and raises its create event.
    void startForm(Form* form);
    void init();
    void commitData(QSessionManager& manager);
    void showExceptionText(const QString& message);
    void showPending();

    bool FDispatched = false;
    std::chrono::steady_clock::time_point FLastDispatch;

    QString FTitle;
    int FDispatchDepth = 0;
    std::exception_ptr FPending;
    QPointer<Form> FMainForm;
    QList<QPointer<Form>> FForms;
};

} // namespace platform::ui
