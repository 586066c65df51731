/*
 * Checks a value against the archive's limits. Each check returns the refusal text shown to the
 * user, or an empty text when the value may be stored; ValueRefused carries such a reason as a
 * DbError.
 */
#include "data/engine/valuecheck.h"

namespace engine {

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;
constexpr qint64 kSmallest = -32768;
constexpr qint64 kLargest = 32767;

bool isControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == 0x7F;
}

} // namespace

QString controlCharacterRefusal(QStringView text)
{
    for (const QChar c : text) {
        if (isControl(c.unicode())) {
            // The code point is written as four upper-case hex digits, so an escape reads U+001B.
            return QStringLiteral("含有控制字符U+%1")
                .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
        }
    }
    return {};
}

QString dateRefusal(const QDate& date)
{
    if (date.year() < kFirstYear || date.year() > kLastYear) {
        return QStringLiteral("日期超出%1年至%2年的范围").arg(kFirstYear).arg(kLastYear);
    }
    return {};
}

QString wholeNumberRefusal(qint64 number)
{
    // Both bounds are inclusive: 32767 passes and 32768 is refused.
    if (number < kSmallest || number > kLargest) {
        return QStringLiteral("数值超出%1至%2的范围").arg(kSmallest).arg(kLargest);
    }
    return {};
}

ValueRefused::ValueRefused(const QString& reason) : DbError(reason), m_reason(reason) {}

} // namespace engine
