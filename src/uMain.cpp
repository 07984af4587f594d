// The main window's handlers.
#include "uMain.h"

#include "platform/ui/Application.h"
#include "ui_uMain.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain() {
    Ui::TfrmMain layout;
    layout.setupUi(this);
    btnComputeHash = layout.btnComputeHash;
    barProgress = layout.barProgress;
    rgHashes = layout.rgHashes;
    barStatus = layout.barStatus;
}

void TfrmMain::FormCreate(QObject*) {
    setCaption(platform::ui::Application::instance()->title());
    // The layout keeps 50 to show the bar at design time; at start it is empty.
    barProgress->setValue(0);
}

void TfrmMain::FormCloseQuery(QObject*, bool& CanClose) {
    // During a computation the close is refused and remembered; the progress step turns it
    // into the cancel question. When idle, any leftover request is dropped.
    CanClose = !FBusy;
    FCancelRequested = FBusy;
}

void TfrmMain::btnComputeHashClick(QObject*) {
    // Not built yet: the Compute command arrives with the compute issue.
}

bool TfrmMain::HashProgress(const std::filesystem::path&, std::int64_t, std::int64_t) {
    // Not built yet: progress, the cancel question and dispatch arrive with the compute issue.
    return true;
}

bool HashProgressProc(const std::filesystem::path& FileName, std::int64_t FileSize,
                      std::int64_t BytesDone) {
    return frmMain->HashProgress(FileName, FileSize, BytesDone);
}
