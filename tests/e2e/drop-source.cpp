// A drag source of the tests' own, standing in for a file manager: a small window at the
// screen's top-left corner that never takes the keyboard; pressed, it drags the bytes of each
// FILE as its MIME type, offering copy, move and link as file managers do, and ends when the
// drag does. It prints, one line each as they happen:
//   status WINDOW accept|refuse   each answer of the target on X11 (XDND's status message),
//                                 which is what the drag's cursor shows
//   action N                      each change of the drag's action (Qt::DropAction)
//   result N                      the drag's outcome as Qt's drag gives it (the last status's
//                                 action): 0 when the target took nothing
//   finished WINDOW accept|refuse  on X11, the target's word once it has dealt with the drop
// A drop the target was told of is waited on until the target says it has finished with it
// (20 s at most): until then the data is the source's to give, as a file manager's would be.
// Usage: drop-source MIME=FILE...
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The XDND status messages that come to the source, read before Qt's drag handles them.
class StatusPrinter : public QAbstractNativeEventFilter {
public:
    explicit StatusPrinter(xcb_connection_t* connection)
        : FStatus(atom(connection, "XdndStatus")), FFinished(atom(connection, "XdndFinished")) {}

    bool accepted() const { return FAccepted; }
    bool finished() const { return FDone; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        const bool accept = (client->data.data32[1] & 1) != 0;
        if (client->type == FStatus && FStatus != XCB_ATOM_NONE) {
            FAccepted = accept;
            std::printf("status %u %s\n", client->data.data32[0], accept ? "accept" : "refuse");
            std::fflush(stdout);
        } else if (client->type == FFinished && FFinished != XCB_ATOM_NONE) {
            FDone = true;
            std::printf("finished %u %s\n", client->data.data32[0], accept ? "accept" : "refuse");
            std::fflush(stdout);
        }
        return false;
    }

private:
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    const xcb_atom_t FStatus;
    const xcb_atom_t FFinished;
    bool FAccepted = false;
    bool FDone = false;
};

class Source : public QWidget {
public:
    Source(std::vector<std::pair<QString, QByteArray>> data, const StatusPrinter* status)
        : FData(std::move(data)), FStatus(status) {
        setWindowTitle(QStringLiteral("drop source"));
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        resize(120, 120);
        move(0, 0);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || FDragged) {
            return;
        }
        FDragged = true;
        auto* mime = new QMimeData;
        for (const auto& [type, bytes] : FData) {
            mime->setData(type, bytes);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        QObject::connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
            std::printf("action %d\n", int(action));
            std::fflush(stdout);
        });
        const Qt::DropAction result =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("result %d\n", int(result));
        std::fflush(stdout);
        if (FStatus == nullptr || !FStatus->accepted()) {
            QApplication::quit();
            return;
        }
        QElapsedTimer waited;
        waited.start();
        auto* poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, [this, waited] {
            if (FStatus->finished() || waited.elapsed() > 20000) {
                QApplication::quit();
            }
        });
        poll->start(10);
    }

private:
    const std::vector<std::pair<QString, QByteArray>> FData;
    const StatusPrinter* const FStatus;
    bool FDragged = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    std::vector<std::pair<QString, QByteArray>> data;
    for (int index = 1; index < argc; ++index) {
        const QByteArray argument(argv[index]);
        const qsizetype equals = argument.indexOf('=');
        QFile file(QFile::decodeName(argument.mid(equals + 1)));
        if (equals <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "usage: drop-source MIME=FILE...; cannot read %s\n", argv[index]);
            return 2;
        }
        data.emplace_back(QString::fromLatin1(argument.left(equals)), file.readAll());
    }
    std::optional<StatusPrinter> status;
    if (auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>()) {
        status.emplace(x11->connection());
        application.installNativeEventFilter(&*status);
    }
    Source source(std::move(data), status ? &*status : nullptr);
    source.show();
    return application.exec();
}
