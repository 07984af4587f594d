// The main window's handlers.
#include "uMain.h"

#include "digest/ComputeFileHash.h"
#include "digest/HashAlgorithms.h"
#include "platform/Exception.h"
#include "platform/system/ErrorText.h"
#include "platform/system/Thread.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OpenFileDialog.h"
#include "ui_uMain.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

using namespace platform::ui;

namespace {

// The file system's own bytes for the chosen name, so the file opened is the file chosen.
std::filesystem::path toFileName(const QString& FileName) {
    return std::filesystem::path(QFile::encodeName(FileName).toStdString());
}

// The share of the file done, in whole percent. A size of 0 means the file was empty when its
// size was taken and has grown since: every byte read then lies beyond it.
int PercentDone(std::int64_t BytesDone, std::int64_t FileSize) {
    constexpr int Beyond = std::numeric_limits<int>::max();
    if (FileSize <= 0) {
        return Beyond;
    }
    // Both counts convert exactly to the 64-bit significand; the quotient and the product are
    // each rounded once, and the default rounding mode sends halves to the even integer.
    const long double Quotient =
        static_cast<long double>(BytesDone) / static_cast<long double>(FileSize);
    const long double Percent = std::nearbyintl(Quotient * 100.0L);
    // A file that grew far past its size must not overflow the conversion.
    return Percent < static_cast<long double>(Beyond) ? static_cast<int>(Percent) : Beyond;
}

// Our own error texts in the user's language; the C library's come in it already.
std::string TranslatedErrorText(const char* Text) {
    return QCoreApplication::translate("ErrorText", Text).toStdString();
}

} // namespace

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain() {
    Ui::TfrmMain layout;
    layout.setupUi(this);
    btnComputeHash = layout.btnComputeHash;
    barProgress = layout.barProgress;
    rgHashes = layout.rgHashes;
    barStatus = layout.barStatus;
    setAcceptDrops(true);
}

void TfrmMain::FormCreate(QObject*) {
    setCaption(Application::instance()->title());
    // The layout keeps 50 to show the bar at design time; at start it is empty.
    barProgress->setValue(0);
}

void TfrmMain::FormCloseQuery(QObject*, bool& CanClose) {
    // During a computation the close is refused and remembered; the progress step turns it
    // into the cancel question. When idle, any leftover request is dropped.
    CanClose = !FBusy;
    FCancelRequested = FBusy;
}

// Gives the controls back when a computation ends, on every way out of the command, and the
// keyboard focus to the control that had it. Qt moves the focus off a control it disables,
// where the desktop this window follows leaves it in place; without this a user who pressed
// Enter on an item would come back to Compute, and an arrow key would not select.
class TfrmMain::ControlsGivenBack {
public:
    explicit ControlsGivenBack(TfrmMain& Form) : FForm(Form), FFocus(Form.focusWidget()) {}
    ~ControlsGivenBack() {
        FForm.rgHashes->setEnabled(true);
        FForm.btnComputeHash->setEnabled(true);
        if (FFocus != nullptr && FFocus->isEnabled()) {
            FFocus->setFocus(Qt::OtherFocusReason);
        }
        FForm.FBusy = false;
    }
    ControlsGivenBack(const ControlsGivenBack&) = delete;
    ControlsGivenBack& operator=(const ControlsGivenBack&) = delete;

private:
    TfrmMain& FForm;
    const QPointer<QWidget> FFocus;
};

void TfrmMain::btnComputeHashClick(QObject*) {
    QString FileName;
    if (!getOpenFileName(this, FileName)) {
        return;
    }
    ComputeFile(toFileName(FileName));
}

void TfrmMain::ComputeFile(const std::filesystem::path& FileName) {
    FBusy = true;
    // A close refused after the last progress report of an earlier computation (or while its
    // outcome stood open) belongs to that computation, not to this one.
    FCancelRequested = false;
    FBytesReported = 0;
    // However the command ends, even by an error that escapes it, the window is usable again.
    const ControlsGivenBack GiveBack(*this);
    barProgress->setValue(0);
    btnComputeHash->setEnabled(false);
    rgHashes->setEnabled(false);

    std::int32_t Result = 0;
    std::string Digest;
    try {
        const std::uint32_t Start = platform::tickCount();
        barStatus->setPanelText(1, QStringLiteral("..."));
        const THashAlgorithm& Row = HashAlgorithms[static_cast<std::size_t>(rgHashes->itemIndex())];
        Result = ComputeFileHash(FileName, HashProgressProc, Digest, Row.ProviderName,
                                 Row.ProviderType, Row.AlgId);
        // Unsigned subtraction, so a wrap of the tick count in between does no harm.
        const std::uint32_t Elapsed = platform::tickCount() - Start;
        barStatus->setPanelText(1, tr("%1 ms").arg(static_cast<std::int32_t>(Elapsed)));
    } catch (const Exception& Error) {
        ShowFailure(QString::fromStdString(Error.Message()));
        return;
    } catch (const std::bad_alloc&) {
        // Memory that ran out outside the platform's own allocations says nothing by itself.
        platform::setLastError(ENOMEM);
        ShowFailure(tr("Out of memory"));
        return;
    }
    ShowResult(Result, Digest);
}

bool TfrmMain::Idle() const {
    // The dialog and every box are modal: while one is up the window takes no file either.
    return !FBusy && QApplication::activeModalWidget() == nullptr;
}

bool TfrmMain::TakesDrops() const {
    return Idle() && !FDropped;
}

std::optional<std::filesystem::path> TfrmMain::DroppedFile(const QMimeData* Data) {
    // Only a list of URIs names files: a text that reads like a path is no file given.
    if (Data == nullptr || !Data->hasUrls()) {
        return std::nullopt;
    }
    const QList<QUrl> Urls = Data->urls();
    if (Urls.size() != 1) {
        return std::nullopt;
    }
    const QUrl& Url = Urls.constFirst();
    // A file on another host is not this machine's, whatever has the same path here; a query
    // or a fragment would cut the name at a '?' or '#' it holds.
    if (!Url.isValid() || !Url.isLocalFile() || Url.hasQuery() || Url.hasFragment() ||
        !(Url.host().isEmpty() ||
          Url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)) {
        return std::nullopt;
    }
    // The URI's escapes are the name's own bytes, decoded once; toLocalFile() would give the
    // bytes that are not UTF-8 up for U+FFFD, and name another file. An escaped '/' or NUL
    // cannot be part of a name.
    const QByteArray Encoded = Url.path(QUrl::FullyEncoded).toLatin1();
    if (!Encoded.startsWith('/') || Encoded.contains("%2F") || Encoded.contains("%2f") ||
        Encoded.contains("%00")) {
        return std::nullopt;
    }
    std::filesystem::path FileName(QByteArray::fromPercentEncoding(Encoded).toStdString());
    // A folder has no digest; a file that is gone meets the open's failure, as from the dialog.
    std::error_code Error;
    if (std::filesystem::is_directory(FileName, Error)) {
        return std::nullopt;
    }
    return FileName;
}

void TfrmMain::AnswerDrag(QDropEvent* Event, bool Take) {
    // Copy, never move: a source told that its file was moved would delete it.
    if (Take && (Event->possibleActions() & Qt::CopyAction)) {
        Event->setDropAction(Qt::CopyAction);
        Event->accept();
    } else {
        Event->setDropAction(Qt::IgnoreAction);
        Event->ignore();
    }
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Read once for the whole drag: on X11 each read of the data asks the source again.
    FDragged = DroppedFile(event->mimeData());
    AnswerDrag(event, FDragged && TakesDrops());
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
    // A computation or a box may have begun since the drag came in.
    AnswerDrag(event, FDragged && TakesDrops());
}

void TfrmMain::dragLeaveEvent(QDragLeaveEvent*) {
    FDragged.reset();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    FDragged.reset();
    std::optional<std::filesystem::path> FileName = DroppedFile(event->mimeData());
    const bool Take = FileName && TakesDrops();
    AnswerDrag(event, Take);
    if (!Take || !event->isAccepted()) {
        return;
    }
    // The source waits for the answer to its drop until this handler returns: the
    // computation, with its boxes and their loops, comes after it. Whatever began in between
    // (the dialog, opened by a key) keeps the window from taking it.
    FDropped = std::move(FileName);
    QMetaObject::invokeMethod(
        this,
        [this] {
            const std::optional<std::filesystem::path> Dropped =
                std::exchange(FDropped, std::nullopt);
            if (Dropped && Idle()) {
                ComputeFile(*Dropped);
            }
        },
        Qt::QueuedConnection);
}

void TfrmMain::ShowResult(std::int32_t Result, const std::string& Digest) {
    const TResultMessage Message = ResultMessage(Result, Digest);
    messageBox(this, Message.Text, Message.Caption, Message.Style);
}

TResultMessage ResultMessage(std::int32_t Result, const std::string& Digest) {
    switch (Result) {
    case 0:
        return {QString::fromStdString(Digest), QString(), MB_OK};
    case ERROR_CANCELLED:
        return {TfrmMain::tr("Cancelled by the user."), QString(), MB_ICONINFORMATION};
    default:
        // Uppercase digits of the code's 32-bit pattern, at least eight of them.
        return {TfrmMain::tr("Unknown error has occurred.\r\nExtended information: 0x%1")
                    .arg(QString::asprintf("%.8X", static_cast<std::uint32_t>(Result))),
                TfrmMain::tr("Error"), MB_ICONERROR};
    }
}

void TfrmMain::ShowFailure(const QString& Step) {
    // The engine has released everything by now; its releases leave the failed call's code.
    const platform::ErrorCode Code = platform::lastError();
    messageBox(this, QString::fromStdString(platform::errorText(Code, TranslatedErrorText)), Step,
               MB_ICONERROR);
}

bool TfrmMain::AskToCancel() {
    bool Result = true;
    if (FCancelRequested) {
        if (messageBox(this, tr("Do you want to cancel the operation?"), tr("Question"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
            FBusy = false;
            Result = false;
        }
    }
    FCancelRequested = false;
    return Result;
}

bool TfrmMain::HashProgress(const std::filesystem::path&, std::int64_t FileSize,
                            std::int64_t BytesDone) {
    // The same count again: the engine is waiting for the file's next block, and calls every
    // 50 to 100 ms so that the window answers meanwhile.
    const bool Waiting = BytesDone == FBytesReported;
    FBytesReported = BytesDone;
    bool Result = AskToCancel();

    // Only jumps of more than ten points, and the end, are worth a repaint.
    const int Percent = PercentDone(BytesDone, FileSize);
    if (Percent > barProgress->value() + 10 || Percent == 100) {
        // Like a system progress control, a value past the end shows a full bar; Qt's bar
        // would ignore it and stay behind.
        barProgress->setValue(std::min(Percent, barProgress->maximum()));
    }

    Application::instance()->processMessagesWhenDue();
    // A close that came in while the medium keeps the data waiting is asked at once, not a
    // wait later; between blocks it waits for the next block, which is never far.
    if (Result && Waiting && FCancelRequested) {
        Result = AskToCancel();
    }
    return Result;
}

bool HashProgressProc(const std::filesystem::path& FileName, std::int64_t FileSize,
                      std::int64_t BytesDone) {
    return frmMain->HashProgress(FileName, FileSize, BytesDone);
}
