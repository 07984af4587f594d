// The main window: the algorithm selector, the Compute button, the progress bar and the
// status bar, laid out by uMain.ui.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"

#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class QDropEvent;
class QMimeData;

class TfrmMain : public platform::ui::Form {
    Q_OBJECT

public:
    // Loads the layout; the application object raises the create event afterwards.
    TfrmMain();

    // Handlers, bound to their events by name in the layout.
    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);
    Q_INVOKABLE void btnComputeHashClick(QObject* Sender);

    bool HashProgress(const std::filesystem::path& FileName, std::int64_t FileSize,
                      std::int64_t BytesDone);

protected:
    // A file dropped onto the idle window is computed as one chosen in the dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class ControlsGivenBack;

    // Filled in from the layout, which names each control after its field; tests find them
    // by those names.
    QPushButton* btnComputeHash = nullptr;
    QProgressBar* barProgress = nullptr;
    platform::ui::RadioGroup* rgHashes = nullptr;
    platform::ui::StatusBar* barStatus = nullptr;

    // The command from the moment it has a file: the computation of `FileName` (the file's
    // own bytes) with the selected algorithm, and its outcome.
    void ComputeFile(const std::filesystem::path& FileName);
    // Neither computing nor under a modal box or dialog.
    bool Idle() const;
    // Whether a drop would be taken now: idle, and no dropped file still waiting to start.
    bool TakesDrops() const;
    // The one local file, not a folder, that a drag carries, as the bytes of its name.
    static std::optional<std::filesystem::path> DroppedFile(const QMimeData* Data);
    static void AnswerDrag(QDropEvent* Event, bool Take);

    // The outcome of a computation that returned, and of one that failed at `Step`.
    void ShowResult(std::int32_t Result, const std::string& Digest);
    void ShowFailure(const QString& Step);
    // Turns a refused close into the cancel question; false when the user answers Yes.
    bool AskToCancel();

    bool FBusy = false;
    bool FCancelRequested = false;
    std::int64_t FBytesReported = 0; // the count of the computation's last progress call
    std::optional<std::filesystem::path> FDragged; // what the drag over the window carries
    std::optional<std::filesystem::path> FDropped; // taken, and about to be computed
};

// The one main window; set before its create handler runs.
extern TfrmMain* frmMain;

// The box that tells the outcome of a computation that returned `Result` (the engine's code),
// with `Digest` when it succeeded.
struct TResultMessage {
    QString Text;
    QString Caption;
    unsigned Style = 0;
};
TResultMessage ResultMessage(std::int32_t Result, const std::string& Digest);

// The engine's progress callback: passes every report on to frmMain.
bool HashProgressProc(const std::filesystem::path& FileName, std::int64_t FileSize,
                      std::int64_t BytesDone);
