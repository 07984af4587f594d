// Enter for the default button, and access keys without Alt.
#include "platform/ui/DialogKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QWidget>

namespace platform::ui {
namespace {

Qt::KeyboardModifiers withoutKeypad(Qt::KeyboardModifiers modifiers) {
    return modifiers & ~Qt::KeypadModifier;
}

} // namespace

DialogKeys::DialogKeys(QWidget* form) : QObject(form), FForm(form) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool DialogKeys::pressDefaultButton(const QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return false;
    }
    if (withoutKeypad(event->modifiers()) != Qt::NoModifier) {
        return true; // Enter with a modifier held means nothing here
    }
    for (QPushButton* button : FForm->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isEnabled() && button->isVisibleTo(FForm)) {
            button->click();
            return true;
        }
    }
    return false;
}

bool DialogKeys::pressAccessKey(QWidget* form, const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = withoutKeypad(event->modifiers());
    if ((modifiers & ~(Qt::ShiftModifier | Qt::AltModifier)) != Qt::NoModifier) {
        return false;
    }
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        if (!mnemonic.isEmpty() && mnemonic[0].key() == event->key() && button->isEnabled() &&
            button->isVisibleTo(form)) {
            button->animateClick();
            return true;
        }
    }
    return false;
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == FForm &&
        pressDefaultButton(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform::ui
