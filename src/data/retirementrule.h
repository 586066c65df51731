#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace engine {
class Database;
class Dataset;
} // namespace engine

/// The legal retirement age and month under the schedule in force since 2025-01-01: the age of
/// each category rises by one month per cohort of birth months (four months for men and for
/// women of the 55 category, two for women of the 50 category) up to its cap; persons born
/// before the first cohort keep the old age.
namespace retirementrule {

enum class Category
{
    Male60,
    Female55,
    Female50,
};

/// The texts of 退休类别 in the order of the choice box: "男职工（原60岁）", "女职工（原55岁）",
/// "女职工（原50岁）".
const QStringList& categoryTexts();
/// The category a text names; none for any other text (the empty one included).
std::optional<Category> categoryOfText(const QString& text);

/// What a field 退休类别 may hold: one of the three texts, or nothing.
bool isAcceptedText(const QString& text);
/// Why any other text is refused, for the import's report.
QString refusalText();

/// The category that applies to a person: his 退休类别, else for a man (性别 "男") the men's;
/// none for anyone else without one, whose retirement is not computed.
std::optional<Category> categoryOf(const QString& kind, const QString& sex);

/// The retirement age in months for a person of `category` born in the month of `birth`.
int ageMonths(Category category, const QDate& birth);

struct Retirement
{
    int ageMonths = 0;
    QDate month; ///< the first day of the retirement month
};
/// The retirement of a person: none without a valid birth date or a category.
std::optional<Retirement> retirementOf(const QDate& birth, const QString& sex, const QString& kind);

/// "60岁", "60岁1个月".
QString ageText(int months);
/// "yyyy-MM", the form of the column retiremonth.
QString monthText(const QDate& month);
/// What the column retiremonth holds for a person's stored birth text, sex and kind: the month,
/// or empty where nothing is computed.
QString storedMonth(const QString& birth, const QString& sex, const QString& kind);

/// What the person page shows for the person: 退休年龄 and 退休日期, or "未设退休类别" for a person
/// with a birth date but no category; both empty without a birth date.
struct Shown
{
    QString age;
    QString month;
};
Shown shownFor(const QString& birth, const QString& sex, const QString& kind);

/// Before a person is stored: his retiremonth follows his birth, sex and kind (only where the
/// dataset has the column).
void stamp(engine::Dataset& row);

/// Computes retiremonth for every person, in one transaction: the upgrade that adds the column,
/// and the recomputation of the derived fields.
void fillAll(engine::Database& db);

} // namespace retirementrule
