#include "data/contractlawaudit.h"

#include "data/engine/database.h"

#include <QHash>

#include <algorithm>

namespace contractlawaudit {
namespace {

/// The person's fields the rules read; retiremonth ("yyyy-MM") is the month the retirement rule
/// keeps with every stored person.
const QString kPersonColumns = QStringLiteral("SELECT ID, name, dept, status, date2, retiremonth FROM person");

contractlaw::Person personOf(const QVariantList& row)
{
    contractlaw::Person person;
    person.onJob = row[3].toInt() == 1;
    person.joined = row[4].toDate();
    person.retirementMonth = contractlaw::monthOf(row[5].toString());
    return person;
}

contractlaw::Contract contractOf(const QVariantList& row)
{
    return {row[1].toString(), row[2].toString(), row[3].toDate(), row[4].toDate(), row[5].toDate()};
}

const QString kContractColumns =
    QStringLiteral("SELECT person_id, contract_no, category, start_date, end_date, probation_end FROM contracts");

} // namespace

QList<Row> audit(engine::Database& db, const QDate& today)
{
    // Two reads instead of one per person: the list covers every person on the job.
    QHash<QString, QList<contractlaw::Contract>> contracts; // by 工号 in upper case (the key ignores case)
    for (const QVariantList& row : db.selectRows(kContractColumns)) {
        contracts[row[0].toString().toUpper()].append(contractOf(row));
    }
    QList<Row> found;
    const QList<QVariantList> persons = db.selectRows(kPersonColumns + QStringLiteral(" WHERE status = 1 ORDER BY ID"));
    for (const QVariantList& row : persons) {
        contractlaw::Person person = personOf(row);
        person.contracts = contracts.value(row[0].toString().toUpper());
        for (const contractlaw::Finding& finding : contractlaw::findings(person, today)) {
            found.append({row[0].toString(), row[1].toString(), row[2].toString(), finding});
        }
    }
    // Persons come in 工号 order: a stable sort by date keeps it among equal dates.
    std::stable_sort(found.begin(), found.end(),
                     [](const Row& a, const Row& b) { return a.finding.date < b.finding.date; });
    return found;
}

QList<contractlaw::Finding> personFindings(engine::Database& db, const QString& personId, const QDate& today)
{
    const QList<QVariantList> rows = db.selectRows(kPersonColumns + QStringLiteral(" WHERE ID = ?1"), {personId});
    if (rows.isEmpty()) {
        return {};
    }
    contractlaw::Person person = personOf(rows.first());
    for (const QVariantList& row :
         db.selectRows(kContractColumns + QStringLiteral(" WHERE person_id = ?1"), {personId})) {
        person.contracts.append(contractOf(row));
    }
    return contractlaw::findings(person, today);
}

} // namespace contractlawaudit
