// A status panel's description: read from the layout's text, and written back.
#include "platform/ui/StatusPanel.h"

#include <QMetaEnum>

#include <stdexcept>

namespace platform::ui {
namespace {

template <class Enum> Enum parseKey(const QString& key, const QString& value) {
    bool ok = false;
    const int result = QMetaEnum::fromType<Enum>().keyToValue(value.toUtf8().constData(), &ok);
    if (!ok) {
        throw std::logic_error("status panel: " + key.toStdString() + " has no value " +
                               value.toStdString());
    }
    return static_cast<Enum>(result);
}

template <class Enum> QString keyOf(Enum value) {
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(value));
}

} // namespace

StatusPanel StatusPanel::fromDescription(const QString& description) {
    StatusPanel panel;
    qsizetype position = 0;
    while (position < description.size()) {
        const qsizetype equals = description.indexOf(QLatin1Char('='), position);
        if (equals < 0) {
            throw std::logic_error("status panel: no value in " + description.toStdString());
        }
        const QString key = description.mid(position, equals - position).trimmed();
        if (key == QLatin1String("Text")) {
            panel.text = description.mid(equals + 1);
            break;
        }
        qsizetype end = description.indexOf(QLatin1Char(';'), equals + 1);
        if (end < 0) {
            end = description.size();
        }
        const QString value = description.mid(equals + 1, end - equals - 1).trimmed();
        position = end + 1;
        if (key == QLatin1String("Width")) {
            bool ok = false;
            panel.width = value.toInt(&ok);
            if (!ok || panel.width < 0) {
                throw std::logic_error("status panel: bad width " + value.toStdString());
            }
        } else if (key == QLatin1String("Bevel")) {
            panel.bevel = parseKey<StatusPanel::Bevel>(key, value);
        } else if (key == QLatin1String("Style")) {
            panel.style = parseKey<StatusPanel::Style>(key, value);
        } else if (key == QLatin1String("Alignment")) {
            panel.alignment = parseKey<StatusPanel::Alignment>(key, value);
        } else {
            throw std::logic_error("status panel: unknown key " + key.toStdString());
        }
    }
    return panel;
}

QString StatusPanel::description() const {
    return QStringLiteral("Width=%1;Bevel=%2;Style=%3;Alignment=%4;Text=%5")
        .arg(width)
        .arg(keyOf(bevel), keyOf(style), keyOf(alignment), text);
}

} // namespace platform::ui
