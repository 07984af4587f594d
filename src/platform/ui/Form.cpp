// The base of the program's windows: the layout's window properties applied and its handlers
// bound, the create event, the close query and the first focus.
#include "platform/ui/Form.h"

#include "platform/desktop/WindowCentring.h"
#include "platform/desktop/WindowFrame.h"
#include "platform/desktop/WindowSystem.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/FocusStyle.h"
#include "platform/ui/FormAccessible.h"
#include "platform/ui/HandlerCall.h"
#include "platform/ui/LayoutProperties.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace platform::ui {
namespace {

// Gives WINDOW the flags FLAGS. A window not yet created takes them when it is; setWindowFlags()
// would reparent it and throw the tab order of its children away.
void setWindowFlagsInPlace(QWidget* window, Qt::WindowFlags flags) {
    if (window->testAttribute(Qt::WA_WState_Created)) {
        window->setWindowFlags(flags);
    } else {
        window->overrideWindowFlags(flags);
    }
}

} // namespace

Form::Form(QWidget* parent) : QWidget(parent) {
    installFormAccessible();
}

Form::~Form() = default;

void Form::setCaption(const QString& caption) {
    FCaption = caption;
    // Qt reads "[*]" in a title as the modified-marker; doubled, it shows as it stands.
    setWindowTitle(QString(caption).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

QFont Form::fontForLineHeight(int lineHeight) {
    // Each size measured is a font engine loaded, and the start of the window waits for them:
    // the line height grows with the pixel size, so a walk from a guess finds what measuring
    // every size from 1 to 4 x lineHeight would, the smallest size of the closest line height.
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (lineHeight < 1) {
        return desktop;
    }
    QFont font = desktop;
    QHash<int, int> measured;
    const auto heightAt = [&](int pixels) {
        const auto known = measured.constFind(pixels);
        if (known != measured.cend()) {
            return *known;
        }
        font.setPixelSize(pixels);
        return *measured.insert(pixels, QFontMetrics(font).height());
    };
    // The smallest size in [1, largest] whose line height is at least HEIGHT, largest + 1 if
    // none, walked to from a size near it: a few steps from a good guess.
    const int largest = 4 * lineHeight;
    const auto firstReaching = [&](int height, int near) {
        int pixels = std::clamp(near, 1, largest);
        if (heightAt(pixels) >= height) {
            while (pixels > 1 && heightAt(pixels - 1) >= height) {
                --pixels;
            }
            return pixels;
        }
        while (pixels < largest && heightAt(pixels) < height) {
            ++pixels;
        }
        return heightAt(pixels) >= height ? pixels : largest + 1;
    };
    // The line height is close to proportional to the size, so the desktop's font at its own
    // size gives the guess; the window's status bar shows text in that font, so measuring it
    // loads nothing the first frame does not load anyway.
    const int guess = int(std::lround(double(lineHeight) * QFontInfo(desktop).pixelSize() /
                                      std::max(1, QFontMetrics(desktop).height())));
    const int above = firstReaching(lineHeight, guess);
    int pixels = above;
    if (above > largest) {
        pixels = firstReaching(heightAt(largest), largest);
    } else if (above > 1 && lineHeight - heightAt(above - 1) <= heightAt(above) - lineHeight) {
        pixels = firstReaching(heightAt(above - 1), above - 1);
    }
    font.setPixelSize(pixels);
    return font;
}

void Form::loaded() {
    const auto border = enumProperty<BorderStyle>(this, "BorderStyle", bsSizeable);
    const auto icons = BorderIcons::fromInt(enumProperty<BorderIcons>(
        this, "BorderIcons", BorderIcons(biSystemMenu | biMinimize | biMaximize).toInt()));
    if (enumProperty<Position>(this, "Position", poDesigned) == poScreenCenter) {
        FCentring = new desktop::WindowCentring(this);
    }

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.testFlag(biSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (icons.testFlag(biMinimize)) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (icons.testFlag(biMaximize)) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlagsInPlace(this, flags);
    // Qt's own frame would let the window be maximised and resized.
    const bool ownFrame = border == bsSingle && desktop::WindowFrame::wanted();
    if (border == bsSingle && !ownFrame) {
        setFixedSize(size());
    }
    // With the size and the flags final, the window manager is asked about its frame now, and
    // answers while the rest of the form is built.
    if (FCentring != nullptr && !ownFrame) {
        FCentring->ask();
    }

    const QVariant textHeight = property("TextHeight");
    if (ownFrame) {
        // The frame's title bar is measured in the window's font.
        if (textHeight.isValid()) {
            setFont(fontForLineHeight(textHeight.toInt()));
        }
        desktop::WindowFrame::install(this);
        setFixedSize(size());
    } else if (textHeight.isValid()) {
        FLineHeight = textHeight.toInt();
    }

    FOnCreate = layoutHandler(this, this, "OnCreate", "(QObject*)");
    FOnCloseQuery = layoutHandler(this, this, "OnCloseQuery", "(QObject*,bool&)");
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (FButtonStyle == nullptr) {
            FButtonStyle = new FocusStyle;
            FButtonStyle->setParent(this);
        }
        button->setStyle(FButtonStyle);
    }
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const QMetaMethod onClick = layoutHandler(this, button, "OnClick", "(QObject*)");
        if (onClick.isValid()) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, button, onClick] { invokeHandler(this, onClick, button); });
        }
    }

    new DialogKeys(this);
}

void Form::created() {
    if (FOnCreate.isValid()) {
        invokeHandler(this, FOnCreate, this);
    }
}

bool Form::closeQuery() {
    bool canClose = true;
    if (FOnCloseQuery.isValid()) {
        // A close query that fails has not allowed the close.
        canClose = invokeCloseQuery(this, FOnCloseQuery, this, canClose) && canClose;
    }
    return canClose;
}

void Form::closeEvent(QCloseEvent* event) {
    if (!closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    Application* application = qobject_cast<Application*>(QCoreApplication::instance());
    if (application != nullptr && application->mainForm() == this) {
        application->terminate();
    }
}

void Form::useLayoutFont() {
    if (!FLineHeight) {
        return;
    }
    const int lineHeight = *std::exchange(FLineHeight, std::nullopt);
    // The window has just been mapped: sent to the window system now, it is framed and exposed
    // while the font is chosen, the most of the first frame's own work, instead of after it.
    // Nothing is painted before the font is set: painting waits for the event loop.
    desktop::sendRequests();
    setFont(fontForLineHeight(lineHeight));
}

void Form::setVisible(bool visible) {
    if (FCentring == nullptr) {
        QWidget::setVisible(visible);
        if (visible) {
            useLayoutFont();
        }
        return;
    }
    if (!visible) {
        FCentring->cancel();
        QWidget::setVisible(false);
        return;
    }
    // The window is created where it is to be shown: some window managers (Weston's for
    // Xwayland) place a window where it was created and take no later move.
    if (!testAttribute(Qt::WA_WState_Created)) {
        FCentring->centre();
    }
    // The font is chosen after the map, and outside whatever the map holds of the window system.
    FCentring->show([this] { QWidget::setVisible(true); }, [this] { useLayoutFont(); });
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FShown) {
        return;
    }
    FShown = true;
    if (focusWidget() == nullptr) {
        if (QWidget* first = firstTabStop()) {
            first->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
}

QWidget* Form::firstTabStop() const {
    // Qt's tab chain is a ring and keeps no first stop; the layout's TabOrder numbers say
    // which control comes first.
    QWidget* first = nullptr;
    int firstOrder = 0;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant order = control->property("TabOrder");
        if (!order.isValid() || !(control->focusPolicy() & Qt::TabFocus) || !control->isEnabled() ||
            !control->isVisibleTo(this)) {
            continue;
        }
        if (first == nullptr || order.toInt() < firstOrder) {
            first = control;
            firstOrder = order.toInt();
        }
    }
    if (first != nullptr && first->focusProxy() != nullptr) {
        return first->focusProxy();
    }
    return first;
}

void Form::keyPressEvent(QKeyEvent* event) {
    if (DialogKeys::pressAccessKey(this, event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace platform::ui
