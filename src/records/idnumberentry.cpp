/*
 * Applies the identity-number rules to the current person row. findingsOf lists the findings on
 * the stored number, birth and sex. entered works only while the row is being edited or inserted:
 * it tidies the typed number and fills birth and sex from it where they are blank.
 */
#include "records/idnumberentry.h"

#include "data/engine/dataset.h"
#include "data/idnumber.h"

namespace idnumberentry {

namespace {

const QString cardField = QStringLiteral("cardID");
const QString birthField = QStringLiteral("birth");
const QString sexField = QStringLiteral("sex");

bool hasRow(engine::Dataset& person)
{
    // Not the record count: that reads every key of a list that shows its first rows before the rest.
    return person.active() && person.hasRows();
}

QDate recordedBirth(engine::Dataset& person)
{
    // A null birth field gives an invalid QDate.
    return person.field(birthField).isNull() ? QDate() : person.field(birthField).asDateTime().date();
}

} // namespace

QStringList findingsOf(engine::Dataset& person, const QDate& today)
{
    if (!hasRow(person)) {
        return {};
    }
    return idnumber::findings(person.field(cardField).asString(), recordedBirth(person),
                              person.field(sexField).asString(), today);
}

Entered entered(engine::Dataset& person, const QDate& today,
                const std::function<bool(const QString& oldNumber, const QString& newNumber)>& convertOld)
{
    Entered result;
    // Outside Edit or Insert nothing is written and the result stays empty.
    if (person.state() != engine::DatasetState::Edit && person.state() != engine::DatasetState::Insert) {
        return result;
    }
    const QString typed = person.field(cardField).asString().trimmed();
    QString number = typed;
    if (idnumber::isOldForm(typed)) {
        const QString converted = idnumber::fromOldForm(typed);
        // An old-form number is replaced only when convertOld agrees; otherwise it stays as typed,
        // trimmed.
        if (convertOld(typed, converted)) {
            number = converted;
        }
    } else {
        number = idnumber::normalized(typed);
    }
    // The number is written back only when it differs from the stored text.
    if (number != person.field(cardField).asString()) {
        person.field(cardField).setAsString(number);
    }
    const idnumber::Reading reading = idnumber::read(number, today);
    // An empty or unreadable number leaves birth and sex untouched and gives no warnings.
    if (number.isEmpty() || !reading.valid()) {
        return result;
    }
    if (person.field(birthField).isNull() || person.field(birthField).asString().isEmpty()) {
        person.field(birthField).setAsString(reading.birth.toString(QStringLiteral("yyyy-MM-dd")));
        result.birthFilled = true;
    }
    if (person.field(sexField).asString().trimmed().isEmpty()) {
        person.field(sexField).setAsString(reading.sex);
    }
    // The findings use the birth as now recorded, including one just filled from the number.
    result.warnings = idnumber::findings(number, recordedBirth(person), person.field(sexField).asString(), today);
    return result;
}

} // namespace idnumberentry
