// The window of one message box: QMessageBox with the frame, the keys and the copy that the
// program's boxes need. messageBox() is the way to show one.
#pragma once

#include <QMessageBox>

class QLabel;

namespace platform::ui {

class MessageBoxWindow : public QMessageBox {
public:
    // A QUESTION is answered Yes or No and cannot be closed otherwise; any other box has OK.
    MessageBoxWindow(Icon icon, const QString& caption, const QString& text, bool question,
                     QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
    // People copy digests out of these boxes: Ctrl+C copies the selection, or the whole text
    // when nothing is selected; lines the box broke the text into are not part of it.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* textLabel() const;
    void copy();
    int frameWidth() const;
    int limit() const;
    int layoutWidth();
    void breakLongRun();

    bool FQuestion;
    QLabel* FLines = nullptr;
};

} // namespace platform::ui
