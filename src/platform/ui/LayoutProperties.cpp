// The layout's dynamic properties, read and checked against the form's enums and methods.
#include "platform/ui/LayoutProperties.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace platform::ui {

int enumProperty(const QObject* holder, const char* name, const QMetaEnum& meta, int absent) {
    const QVariant value = holder->property(name);
    if (!value.isValid()) {
        return absent;
    }
    bool ok = false;
    const QByteArray keys = value.toString().toUtf8();
    const int result = meta.isFlag() ? meta.keysToValue(keys.constData(), &ok)
                                     : meta.keyToValue(keys.constData(), &ok);
    if (!ok) {
        throw std::logic_error("layout of " + holder->objectName().toStdString() + ": " + name +
                               " has no value " + keys.toStdString());
    }
    return result;
}

QMetaMethod layoutHandler(const QObject* form, const QObject* holder, const char* event,
                          const char* parameters) {
    const QString name = holder->property(event).toString();
    if (name.isEmpty()) {
        return {};
    }
    const QByteArray signature = QMetaObject::normalizedSignature((name + parameters).toUtf8());
    const QMetaObject* meta = form->metaObject();
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0) {
        throw std::logic_error("layout of " + form->objectName().toStdString() + ": " + event +
                               " names " + signature.toStdString() +
                               ", which the form does not have");
    }
    return meta->method(index);
}

} // namespace platform::ui
