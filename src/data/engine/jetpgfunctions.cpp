/*
 * Describes how each Jet function is written on PostgreSQL: a fixed table maps an upper-case Jet
 * name to its server name, parameter letters and whole-number flag. serverParameters then picks
 * the letters for one call's argument count, and quoteServerName quotes identifiers for the
 * server.
 */
#include "data/engine/jetpgfunctions.h"

#include <QStringList>

namespace jet {

// The comparison is exact and case-sensitive, so the caller must pass the name already in upper
// case: "date" finds nothing.
const ServerFunction* serverFunction(const QString& upper)
{
    // Static, so the returned pointer stays valid for the whole run; two names (CDATE, CVDATE)
    // share one server function.
    static const ServerFunction functions[] = {
        {"DATE", "jet.date", "", false},
        {"NOW", "jet.now", "", false},
        {"TIME", "jet.time", "", false},
        {"YEAR", "jet.year", "t", true},
        {"MONTH", "jet.month", "t", true},
        {"DAY", "jet.day", "t", true},
        {"HOUR", "jet.hour", "t", true},
        {"MINUTE", "jet.minute", "t", true},
        {"SECOND", "jet.second", "t", true},
        {"WEEKDAY", "jet.weekday", "t|tn", true},
        {"LEFT", "jet.left", "tn", false},
        {"RIGHT", "jet.right", "tn", false},
        {"MID", "jet.mid", "tn|tnn", false},
        {"LEN", "jet.len", "t", true},
        {"TRIM", "btrim", "t", false},
        {"LTRIM", "ltrim", "t", false},
        {"RTRIM", "rtrim", "t", false},
        {"UCASE", "upper", "t", false},
        {"LCASE", "lower", "t", false},
        {"INSTR", "jet.instr", "tt|ntt|nttn", true},
        {"VAL", "jet.val", "t", false},
        {"DATEADD", "jet.dateadd", "tnt", false},
        {"DATEDIFF", "jet.datediff", "ttt|tttn|tttnn", true},
        {"DATEPART", "jet.datepart", "tt|ttn|ttnn", true},
        {"DATESERIAL", "jet.dateserial", "nnn", false},
        {"DATEVALUE", "jet.datevalue", "t", false},
        {"TIMEVALUE", "jet.timevalue", "t", false},
        {"CDATE", "jet.cdate", "t", false},
        {"CVDATE", "jet.cdate", "t", false},
        {"INT", "jet.int", "n", false},
        {"FIX", "jet.fix", "n", false},
        {"ROUND", "jet.round", "n|nn", false},
        {"SGN", "jet.sgn", "n", true},
        {"SQR", "jet.sqr", "n", false},
        {"ABS", "abs", "n", false},
        {"CSTR", "jet.cstr", "t", false},
        {"STR", "jet.str", "n", false},
        {"CBOOL", "jet.cbool", "n", true},
        {"CBYTE", "jet.cbyte", "n", true},
        {"CINT", "jet.cint", "n", true},
        {"CLNG", "jet.clng", "n", true},
        {"CCUR", "jet.ccur", "n", false},
        {"CSNG", "jet.csng", "n", false},
        {"CDBL", "jet.cdbl", "n", false},
        {"FORMAT", "jet.format", "t|tt", false},
        {"SPACE", "jet.space", "n", false},
        {"STRING", "jet.string", "na", false},
        {"COUNT", "count", "a", true},
        {"MIN", "min", "a", false},
        {"MAX", "max", "a", false},
    };
    // A linear scan over about fifty entries; the first entry with the name wins.
    for (const ServerFunction& f : functions) {
        if (upper == QLatin1String(f.jet)) {
            return &f;
        }
    }
    return nullptr;
}

QString serverParameters(const ServerFunction& function, qsizetype argumentCount)
{
    // Splitting "" yields one empty form, so a function with no arguments gets "" for a count of
    // zero, the same value returned when no form fits.
    const QStringList forms = QString::fromLatin1(function.parameters).split(u'|');
    for (const QString& form : forms) {
        // One letter per argument: for "tt|ttn|ttnn" and 3 arguments, "ttn" is returned.
        if (form.size() == argumentCount) {
            return form;
        }
    }
    return {};
}

QString quoteServerName(const QString& name)
{
    // The copy is needed because replace works in place; an embedded quote is doubled, so a"b
    // becomes "a""b".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace jet
