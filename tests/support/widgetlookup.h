#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

/// The window's one descendant of type W with the object name. Tests reach a window's widgets by
/// the names the window gives them, not through public members; a name that is missing or given
/// twice throws, so the test fails naming it instead of crashing on a null pointer.
template <class W> W* widgetNamed(const QObject& window, const char* name)
{
    const QList<W*> found = window.findChildren<W*>(QLatin1String(name));
    if (found.size() != 1) {
        throw std::logic_error(std::string(found.isEmpty() ? "no widget named " : "more than one widget named ") +
                               name + " in " + window.objectName().toStdString());
    }
    return found.first();
}
