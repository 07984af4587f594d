// The base of the program's windows: its layout is data (a Designer form) that names the
// window's behaviour and its event handlers, and the form carries them out.
#pragma once

#include <QWidget>

#include <QMetaMethod>

#include <optional>

namespace platform::desktop {
class WindowCentring;
}

namespace platform::ui {

class Application;
class FocusStyle;

// Window properties and handlers are read from the layout's dynamic properties:
//   BorderStyle   bsSizeable (default) or bsSingle: fixed at the size the layout gives
//   BorderIcons   any of biSystemMenu|biMinimize|biMaximize (default: all three)
//   Position      poDesigned (default) or poScreenCenter: centred on the primary screen when
//                 first shown
//   TextHeight    the line height in pixels the layout was drawn for; the desktop's
//                 sans-serif at the size whose line height comes closest is the form's font
//                 from its first show, before anything of it is painted (chosen while the
//                 window manager maps the window; where the form draws its own frame, at once)
//   OnCreate      a handler void(QObject* Sender), run once the form is complete
//   OnCloseQuery  a handler void(QObject* Sender, bool& CanClose), asked on every close
//   OnClick       on any button of the form: a handler void(QObject* Sender)
//   TabOrder      on the form's controls: the one with the lowest number that can take the
//                 focus has it when the form is first shown (the tab order itself is the
//                 layout's tab stops)
// Handlers are Q_INVOKABLE methods of the form, found by name; a name that matches no method
// of the right signature is an error of the layout and is raised when the form is created.
// The form's push buttons show the keyboard focus through a FocusStyle; the form answers
// Enter and access keys through DialogKeys, and is centred through WindowCentring.
class Form : public QWidget {
    Q_OBJECT

public:
    enum BorderStyle { bsSizeable, bsSingle };
    Q_ENUM(BorderStyle)
    enum BorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
    Q_DECLARE_FLAGS(BorderIcons, BorderIcon)
    Q_FLAG(BorderIcons)
    enum Position { poDesigned, poScreenCenter };
    Q_ENUM(Position)

    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // The title bar's text, shown exactly as given.
    void setCaption(const QString& caption);
    QString caption() const { return FCaption; }

    // Asks the close-query handler; true when the form may close.
    bool closeQuery();

    // The font chosen for `lineHeight`: the desktop's default sans-serif at the pixel size
    // whose line height is closest to it.
    static QFont fontForLineHeight(int lineHeight);

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Application;

    // Applies the layout's window properties and binds its handlers (before the create event).
    void loaded();
    // Raises the create event.
    void created();

    QWidget* firstTabStop() const;
    // Gives the form the font for the layout's TextHeight, once, as it is first shown.
    void useLayoutFont();

    FocusStyle* FButtonStyle = nullptr;
    desktop::WindowCentring* FCentring = nullptr; // only when the layout asks for poScreenCenter
    QString FCaption;
    QMetaMethod FOnCreate;
    QMetaMethod FOnCloseQuery;
    bool FShown = false;
    std::optional<int> FLineHeight; // the layout's TextHeight, until the form has its font
};

} // namespace platform::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::ui::Form::BorderIcons)
