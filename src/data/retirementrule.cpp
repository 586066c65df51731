/*
 * Computes a person's retirement age and month from birth date, sex and retirement category, and
 * keeps the person table's retiremonth column in step with them. categoryOf picks the category,
 * scheduleOf gives its parameters, and ageMonths adds months by birth cohort up to a cap.
 * retirementOf counts that age from the first day of the birth month. storedMonth turns the stored
 * birth text into the "yyyy-MM" column value, which stamp applies to one row before it is stored
 * and fillAll applies to every person in one transaction.
 */
#include "data/retirementrule.h"

#include "data/engine/database.h"
#include "data/engine/dataset.h"

#include <algorithm>

namespace retirementrule {

namespace {

/// One category's schedule: the old age, the first birth month of the rise, how many birth months
/// share one added month, and the most months added.
struct Schedule
{
    int baseMonths;
    int firstYear;
    int monthsPerStep;
    int capMonths;
};

// Female50, and any value no case matches, reaches the schedule after the switch.
Schedule scheduleOf(Category category)
{
    switch (category) {
    case Category::Male60:
        return {60 * 12, 1965, 4, 36};
    case Category::Female55:
        return {55 * 12, 1970, 4, 36};
    case Category::Female50:
        break;
    }
    return {50 * 12, 1975, 2, 60};
}

// Blank or unparsable text gives an invalid date, which retirementOf treats as having no birth
// date; the parsed time is dropped.
QDate storedDate(const QString& text)
{
    QDate date;
    QTime time;
    if (text.trimmed().isEmpty() || !engine::parseIsoDateTime(text, &date, &time)) {
        return {};
    }
    return date;
}

const QString kNoCategory = QStringLiteral("未设退休类别");

} // namespace

const QStringList& categoryTexts()
{
    static const QStringList texts{QStringLiteral("男职工（原60岁）"), QStringLiteral("女职工（原55岁）"),
                                   QStringLiteral("女职工（原50岁）")};
    return texts;
}

std::optional<Category> categoryOfText(const QString& text)
{
    const qsizetype at = categoryTexts().indexOf(text);
    if (at < 0) {
        return std::nullopt;
    }
    // The enum's order must match categoryTexts' order, because the list index becomes the
    // category.
    return Category(at);
}

bool isAcceptedText(const QString& text)
{
    // Surrounding spaces are trimmed here and in categoryOf, though categoryOfText itself matches
    // only exact text.
    return text.trimmed().isEmpty() || categoryOfText(text.trimmed()).has_value();
}

QString refusalText()
{
    return QStringLiteral("退休类别只能是“%1”或空白").arg(categoryTexts().join(QStringLiteral("”“")));
}

std::optional<Category> categoryOf(const QString& kind, const QString& sex)
{
    // A non-blank kind decides alone: a text that names no category gives none, even for a man.
    if (!kind.trimmed().isEmpty()) {
        return categoryOfText(kind.trimmed());
    }
    if (sex.trimmed() == QStringLiteral("男")) {
        return Category::Male60;
    }
    return std::nullopt;
}

int ageMonths(Category category, const QDate& birth)
{
    const Schedule schedule = scheduleOf(category);
    // Male60 born 1965-03 gives 2 months from the first cohort, so 2/4+1 = 1 month is added (721,
    // 60岁1个月); born 1964-12 gives -1, so 720; born 1980-01 gives 180/4+1 = 46, capped at 36.
    const int monthsFromFirst = (birth.year() - schedule.firstYear) * 12 + birth.month() - 1;
    if (monthsFromFirst < 0) {
        return schedule.baseMonths;
    }
    return schedule.baseMonths + std::min(monthsFromFirst / schedule.monthsPerStep + 1, schedule.capMonths);
}

std::optional<Retirement> retirementOf(const QDate& birth, const QString& sex, const QString& kind)
{
    const std::optional<Category> category = categoryOf(kind, sex);
    if (!birth.isValid() || !category) {
        return std::nullopt;
    }
    const int months = ageMonths(*category, birth);
    // Born 1965-03-20 as a man: the 721 months are counted from 1965-03-01, giving 2025-04-01.
    return Retirement{months, QDate(birth.year(), birth.month(), 1).addMonths(months)};
}

QString ageText(int months)
{
    const QString years = QStringLiteral("%1岁").arg(months / 12);
    return months % 12 == 0 ? years : years + QStringLiteral("%1个月").arg(months % 12);
}

QString monthText(const QDate& month)
{
    return month.toString(QStringLiteral("yyyy-MM"));
}

QString storedMonth(const QString& birth, const QString& sex, const QString& kind)
{
    const std::optional<Retirement> retirement = retirementOf(storedDate(birth), sex, kind);
    return retirement ? monthText(retirement->month) : QString();
}

Shown shownFor(const QString& birth, const QString& sex, const QString& kind)
{
    const QDate date = storedDate(birth);
    if (!date.isValid()) {
        return {};
    }
    const std::optional<Retirement> retirement = retirementOf(date, sex, kind);
    if (!retirement) {
        return {kNoCategory, kNoCategory};
    }
    return {ageText(retirement->ageMonths), monthText(retirement->month)};
}

void stamp(engine::Dataset& row)
{
    const QString target = QStringLiteral("retiremonth");
    if (!row.hasField(target)) {
        return;
    }
    const QString month =
        storedMonth(row.field(QStringLiteral("birth")).asString(), row.field(QStringLiteral("sex")).asString(),
                    row.field(QStringLiteral("retirekind")).asString());
    engine::Field field = row.field(target);
    if (field.asString() != month) {
        field.setAsString(month);
    }
}

void fillAll(engine::Database& db)
{
    engine::Transaction transaction(db);
    const QList<QVariantList> rows =
        db.selectRows(QStringLiteral("SELECT rowid, birth, sex, retirekind, retiremonth FROM person"));
    for (const QVariantList& row : rows) {
        const QString month = storedMonth(row.value(1).toString(), row.value(2).toString(), row.value(3).toString());
        // A NULL retiremonth reads as empty, so rows with nothing computed are left untouched; an
        // empty result is written as NULL.
        if (month != row.value(4).toString()) {
            db.execute(QStringLiteral("UPDATE person SET retiremonth = ?1 WHERE rowid = ?2"),
                       {month.isEmpty() ? QVariant() : QVariant(month), row.value(0)});
        }
    }
    transaction.commit();
}

} // namespace retirementrule
