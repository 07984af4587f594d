// Reading the window properties and handler names that a Designer layout gives a form as
// dynamic properties; a value the form does not know is an error of the layout, raised here.
#pragma once

#include <QMetaEnum>
#include <QMetaMethod>

class QObject;

namespace platform::ui {

// The value of the enum or flags property `name` of `holder`, written as its key (or keys
// joined by "|"); `absent` when the layout does not set it. Raises std::logic_error for a
// key `meta` does not have.
int enumProperty(const QObject* holder, const char* name, const QMetaEnum& meta, int absent);

template <class Enum> int enumProperty(const QObject* holder, const char* name, int absent) {
    return enumProperty(holder, name, QMetaEnum::fromType<Enum>(), absent);
}

// The method of `form` that the property `event` of `holder` (the form or one of its controls)
// names, taking `parameters` (as "(QObject*)"); an invalid method when the property is unset.
// Raises std::logic_error when the form has no such method.
QMetaMethod layoutHandler(const QObject* form, const QObject* holder, const char* event,
                          const char* parameters);

} // namespace platform::ui
