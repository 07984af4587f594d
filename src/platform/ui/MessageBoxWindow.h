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
    // People copy digests out of these boxes: Ctrl+C copies wherever the focus is in the box,
    // and the text offers Copy and Select All on a right click.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* textLabel() const;
    // The label the text is shown in: the box's own, or the one that holds it in lines.
    QLabel* shownLabel() const;
    // Whether the text has nothing to break it at: a digest, not a sentence.
    bool isOneWord() const;
    // What is selected, without the line breaks the box put in; empty when nothing is.
    QString selection() const;
    // Copies the selection, or the whole text when nothing is selected.
    void copy();
    // On X11 a selection is also the one a middle click pastes (PRIMARY): the box offers there
    // what copy() would copy of it.
    void offerSelection();
    void selectAll();
    void showContextMenu(const QPoint& at);
    // A box without an icon: its text between equal margins.
    void dropIconRoom();
    // A box with one: the icon as sharp as the screen shows it.
    void sharpenIcon();
    int frameWidth() const;
    int limit() const;
    int layoutWidth();
    void breakLongRun();

    bool FQuestion;
    QLabel* FLines = nullptr;
};

} // namespace platform::ui
