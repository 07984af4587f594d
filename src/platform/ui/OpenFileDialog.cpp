// The choice of the input file, through Qt's file dialog.
#include "platform/ui/OpenFileDialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace platform::ui {
namespace {

// Qt's own provider finds a file's type and icon by reading the file's first bytes, on the
// dialog's thread as well as on its file-system thread. A read can block for ever: /proc/kmsg,
// a device, a file on a mount whose server is gone. Types and icons here come from the name and
// the file's kind (folder, FIFO, device, socket) only.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return icon(Drive);
        }
        if (info.isDir()) {
            return icon(Folder);
        }
        const QMimeType type = mimeType(info);
        QIcon themed = QIcon::fromTheme(type.iconName());
        if (themed.isNull()) {
            themed = QIcon::fromTheme(type.genericIconName());
        }
        return themed.isNull() ? icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override {
        if (info.isRoot() || info.isDir()) {
            return QFileIconProvider::type(info); // decided without opening anything
        }
        const QMimeType type = mimeType(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    // MatchExtension: the name's pattern, after a stat that tells FIFOs, devices and sockets
    // apart; never the content.
    QMimeType mimeType(const QFileInfo& info) const {
        return FDatabase.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }

    QMimeDatabase FDatabase;
};

} // namespace

bool getOpenFileName(QWidget* owner, QString& path) {
    // Outlives the dialog: its file-system thread asks the provider until the dialog is gone.
    NameOnlyIconProvider icons;
    // No title, filter or start folder of our own: the dialog's defaults show. Symbolic links
    // stay as chosen, so the file opened is the one named.
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    dialog.setIconProvider(&icons);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty()) {
        return false;
    }
    path = chosen.constFirst();
    return true;
}

} // namespace platform::ui
