// The choice of the input file, through Qt's file dialog.
#include "platform/ui/OpenFileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace platform::ui {

bool getOpenFileName(QWidget* owner, QString& path) {
    // No title, filter or start folder of our own: the dialog's defaults show. Symbolic links
    // stay as chosen, so the file opened is the one named.
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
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
