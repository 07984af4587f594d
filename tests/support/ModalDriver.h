// Answers the modal boxes and dialogs that a call under test waits on. A timer polls for the
// active modal widget, records what it shows and answers it; a modal widget left open too
// long fails the test and is closed, so a test that goes wrong ends instead of hanging.
#pragma once

#include "support/AccessibleTree.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testsupport {

// What a modal widget showed when it came up.
struct SeenModal {
    QString type; // the widget's class name
    QString text; // a box's text; empty for a dialog
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList readable; // a box's every name a screen reader finds in it, its title first
};

// Answers every modal widget that comes up while it exists. Unless told otherwise, a box is
// answered with its default button (closed when it has none) and a file dialog is cancelled.
class ModalDriver {
public:
    static constexpr int DefaultTimeout = 10000;

    explicit ModalDriver(int timeoutMs = DefaultTimeout) : FTimeout(timeoutMs) {
        QObject::connect(&FPoll, &QTimer::timeout, [this] { poll(); });
        onBox([](QMessageBox* box) {
            if (QAbstractButton* button = box->defaultButton()) {
                button->click();
            } else {
                box->close();
            }
        });
        onFileDialog([](QFileDialog* dialog) { dialog->reject(); });
        FPoll.start(5);
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // How the next boxes, and the next file dialogs, are answered. The answer runs inside the
    // modal widget's own event loop; a check in it that fails closes the widget at once.
    ModalDriver& onBox(std::function<void(QMessageBox*)> answer) {
        FBoxAnswer = std::move(answer);
        return *this;
    }
    ModalDriver& onFileDialog(std::function<void(QFileDialog*)> answer) {
        FDialogAnswer = std::move(answer);
        return *this;
    }
    // A file dialog is answered by typing `path` into its file-name box and pressing Enter,
    // as a person would, so the dialog itself decides whether it accepts; an empty path
    // cancels it.
    ModalDriver& typeIntoFileDialog(const QString& path) {
        return onFileDialog([path](QFileDialog* dialog) {
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                typeInto(dialog, path);
            }
        });
    }
    static void typeInto(QFileDialog* dialog, const QString& path) {
        auto* edit = dialog->findChild<QLineEdit*>(); // the dialog's one line edit, its name box
        QVERIFY(edit != nullptr);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    const QList<SeenModal>& seen() const { return FSeen; }
    // Only the message boxes among them, in order.
    QList<SeenModal> boxes() const {
        QList<SeenModal> result;
        for (const SeenModal& modal : FSeen) {
            if (modal.type == QLatin1String("QMessageBox")) {
                result.append(modal);
            }
        }
        return result;
    }
    int fileDialogs() const {
        int count = 0;
        for (const SeenModal& modal : FSeen) {
            count += modal.type == QLatin1String("QFileDialog") ? 1 : 0;
        }
        return count;
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            FCurrent = nullptr;
            return;
        }
        if (modal == FCurrent) {
            // Answered already, and still open: the answer did not close it.
            if (FOpenFor.elapsed() > FTimeout) {
                giveUp(modal);
            }
            return;
        }
        FCurrent = modal;
        FOpenFor.start();
        const QPointer<QWidget> answered(modal);
        const bool failedBefore = QTest::currentTestFailed();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            FSeen.append({QStringLiteral("QMessageBox"), box->text(), box->windowTitle(),
                          box->icon(), accessibleNames(box)});
            FBoxAnswer(box);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            FSeen.append({QStringLiteral("QFileDialog"),
                          QString(),
                          dialog->windowTitle(),
                          QMessageBox::NoIcon,
                          {}});
            FDialogAnswer(dialog);
        } else {
            FSeen.append({QString::fromLatin1(modal->metaObject()->className()),
                          QString(),
                          modal->windowTitle(),
                          QMessageBox::NoIcon,
                          {}});
            // Nothing knows how to answer it; the timeout closes it.
            return;
        }
        // The failure is on record; the call under test should return and let it show.
        if (!failedBefore && QTest::currentTestFailed() && answered && answered->isVisible()) {
            dismiss(answered);
        }
    }

    void giveUp(QWidget* modal) {
        const QByteArray what =
            QStringLiteral("%1 \"%2\" still open after %3 ms")
                .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle())
                .arg(FTimeout)
                .toUtf8();
        if (FGaveUp) {
            // Closing it did not help either: nothing would end the test.
            qFatal("ModalDriver: %s and cannot be closed", what.constData());
        }
        FGaveUp = true;
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        dismiss(modal);
        FOpenFor.start();
    }

    static void dismiss(QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    const int FTimeout;
    QTimer FPoll;
    QPointer<QWidget> FCurrent;
    QElapsedTimer FOpenFor;
    bool FGaveUp = false;
    std::function<void(QMessageBox*)> FBoxAnswer;
    std::function<void(QFileDialog*)> FDialogAnswer;
    QList<SeenModal> FSeen;
};

} // namespace testsupport
