// One panel of a status bar, and the one-line description of it that a layout gives.
#pragma once

#include <QObject>
#include <QString>

namespace platform::ui {

struct StatusPanel {
    Q_GADGET

public:
    enum Bevel { pbNone, pbLowered, pbRaised };
    Q_ENUM(Bevel)
    enum Style { psText, psOwnerDraw };
    Q_ENUM(Style)
    enum Alignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(Alignment)

    int width = 50;
    Bevel bevel = pbLowered;
    Style style = psText;
    Alignment alignment = taLeftJustify;
    QString text;

    // A description is "Key=value" pairs separated by ";" with the keys Width, Bevel (pbNone,
    // pbLowered, pbRaised), Style (psText, psOwnerDraw), Alignment (taLeftJustify,
    // taRightJustify, taCenter) and Text, which comes last and takes the rest of the
    // description. A key left out keeps its default (50, pbLowered, psText, taLeftJustify,
    // empty). An unknown key or value, a negative width or a key without "=" raises
    // std::logic_error: it is an error of the layout.
    static StatusPanel fromDescription(const QString& description);
    // Every key, so that fromDescription() gives this panel back.
    QString description() const;
};

} // namespace platform::ui
