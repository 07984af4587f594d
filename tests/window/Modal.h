// Answers the message boxes that calls under test wait on: a timer finds the active modal
// widget, notes what it shows and presses its default button.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers every box that shows up while it exists.
class BoxAnswerer {
public:
    BoxAnswerer() {
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) {
                return;
            }
            box->setProperty("answered", true);
            FSeen.append({box->text(), box->windowTitle(), box->icon()});
            if (box->defaultButton() != nullptr) {
                box->defaultButton()->click();
            } else {
                box->close();
            }
        });
        FPoll.start(20);
    }

    const QList<SeenBox>& seen() const { return FSeen; }

private:
    QTimer FPoll;
    QList<SeenBox> FSeen;
};
