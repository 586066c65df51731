#pragma once

#include "data/engine/database.h"

#include <QDate>
#include <QString>
#include <QStringView>

/// What no field of the archive may hold, whoever writes it (a bound control, a grid cell, the
/// import): control characters in texts, dates outside 1900 to 2100, whole numbers outside the
/// −32768 to 32767 of the old database's whole-number fields. Each check gives the reason shown
/// to the user, or an empty text when the value may be stored.
namespace engine {

/// A control character other than TAB, CR and LF (they belong to notes): a NUL from a UTF-16 or
/// binary file, an escape, a DEL.
QString controlCharacterRefusal(QStringView text);
QString dateRefusal(const QDate& date);
QString wholeNumberRefusal(qint64 number);

/// A text converted for a field but refused by one of the checks above; `reason()` says which.
class ValueRefused : public DbError
{
public:
    explicit ValueRefused(const QString& reason);
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

} // namespace engine
