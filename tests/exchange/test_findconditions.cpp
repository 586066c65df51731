/*
 * Tests the window-free half of the search: matchStrings gives the operator and the quoting for
 * substring or exact mode, conditionText joins the filled inputs into a string of " and ..."
 * terms, and whereValue turns that string into a WHERE clause or an empty string. Each case builds
 * a fresh copy of the form's inputs from searchfixture, fills some of them by hint, and compares
 * the text that comes out. Age boxes that hold anything other than a whole number must throw
 * AgeError in both modes. A malformed pattern must throw a RosterError that names the pattern.
 */
#include "exchange/findconditions.h"
#include "searchfixture.h"

#include <QtTest>

using findconditions::AgeError;
using findconditions::conditionText;
using findconditions::whereValue;
using Fills = QList<QPair<QString, QString>>;

// Registered so that a QTest data column can carry a Fills value into whereTexts.
Q_DECLARE_METATYPE(Fills)

namespace {

// Builds the WHERE clause for one data row, starting from a fresh input list so that no row sees
// another row's fills.
QString whereOf(const Fills& fills, bool exact)
{
    QList<findconditions::Input> inputs = searchfixture::formInputs();
    for (const auto& [hint, value] : fills) {
        searchfixture::fill(inputs, hint, value);
    }
    // conditionText starts with " and "; whereValue drops the first four characters and puts
    // "WHERE " before the rest, so " and age >=30" becomes "WHERE  age >=30" with two blanks.
    return whereValue(conditionText(inputs, exact));
}

} // namespace

/// The condition text of the search window without the window: the documented examples and edge
/// cases, and the two mended faults (a quote inside a text, anything but a number in an age box).
class TestFindConditions : public QObject
{
    Q_OBJECT

private slots:
    void matchStrings()
    {
        // Substring mode wraps the value in * wildcards. The opening's leading blank and the
        // operator's trailing blank give the double blank in "LIKE  \"*".
        const findconditions::MatchStrings substring = findconditions::matchStrings(false);
        QCOMPARE(substring.op, QStringLiteral(" LIKE "));
        QCOMPARE(substring.opening, QStringLiteral(" \"*"));
        QCOMPARE(substring.closing, QStringLiteral("*\""));
        const findconditions::MatchStrings exact = findconditions::matchStrings(true);
        QCOMPARE(exact.op, QStringLiteral(" = "));
        QCOMPARE(exact.opening, QStringLiteral(" \""));
        QCOMPARE(exact.closing, QStringLiteral("\""));
    }

    // Checks the raw condition text, before whereValue cuts its leading " and".
    void partExampleConditionText()
    {
        QList<findconditions::Input> inputs = searchfixture::formInputs();
        searchfixture::fill(inputs, QStringLiteral("name"), QStringLiteral("张"));
        searchfixture::fill(inputs, QStringLiteral("age >="), QStringLiteral("30"));
        // C itself, before its first four characters go.
        QCOMPARE(conditionText(inputs, false), QStringLiteral(" and name LIKE  \"*张*\" and age >=30"));
        // Exact mode keeps the same two-blank spacing but drops the wildcards, giving "=  \"张\"".
        QCOMPARE(conditionText(inputs, true), QStringLiteral(" and name =  \"张\" and age >=30"));
    }

    void whereTexts_data()
    {
        QTest::addColumn<Fills>("fills");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("where");

        // The two blanks after WHERE come from the cut " and"; the two after LIKE come from
        // matchStrings.
        QTest::newRow("name and age: two blanks after WHERE and after LIKE")
            << Fills{{"name", "张"}, {"age >=", "30"}} << false << "WHERE  name LIKE  \"*张*\" and age >=30";
        QTest::newRow("exact mode") << Fills{{"name", "张"}} << true << "WHERE  name =  \"张\"";
        QTest::newRow("exact mode for every box at once")
            << Fills{{"duty", "经理"}, {"sex", "男"}} << true << "WHERE  duty =  \"经理\" and sex =  \"男\"";
        QTest::newRow("age alone") << Fills{{"age >=", "30"}} << false << "WHERE  age >=30";
        QTest::newRow("both ages") << Fills{{"age >=", "20"}, {"age <=", "30"}} << false
                                   << "WHERE  age >=20 and age <=30";
        // Age terms are bare numbers with no operator string or quotes, so the exact flag does not
        // change them.
        QTest::newRow("ages ignore the mode") << Fills{{"age <=", "30"}} << true << "WHERE  age <=30";
        // The blanks around an age are trimmed, but an age box holding only blanks is refused, as
        // ageBoxesTakeWholeNumbersOnly shows.
        QTest::newRow("blanks around an age") << Fills{{"age >=", " 30 "}} << false << "WHERE  age >=30";
        // Dates go between # marks with nothing put between them and the hint, so "birth =" gives
        // "birth =#...".
        QTest::newRow("the 生日 picker") << Fills{{"birth =", "1980-01-01"}} << false << "WHERE  birth =#1980-01-01#";
        // The second date hint ends in a blank ("date2 <= "), which is the only reason a blank
        // shows before its #.
        QTest::newRow("the two dates, one blank after <=")
            << Fills{{"date2 >=", "2003-01-01"}, {"date2 <= ", "2003-12-31"}} << true
            << "WHERE  date2 >=#2003-01-01# and date2 <= #2003-12-31#";
        // A text box holding only a blank still makes a term; text inputs are not trimmed the way
        // ages are.
        QTest::newRow("a lone blank in 姓名") << Fills{{"name", " "}} << false << "WHERE  name LIKE  \"* *\"";
        QTest::newRow("table order, not filling order")
            << Fills{{"sex", "男"}, {"name", "张"}, {"duty", "经理"}} << false
            << "WHERE  duty LIKE  \"*经理*\" and name LIKE  \"*张*\" and sex LIKE  \"*男*\"";
        // The input list puts dept_2 and dept_1 before dept, so the lowest level comes first in
        // the clause.
        QTest::newRow("the department's three levels")
            << Fills{{"dept", "生产部"}, {"dept_1", "一车间"}, {"dept_2", "一班"}} << false
            << "WHERE  dept_2 LIKE  \"*一班*\" and dept_1 LIKE  \"*一车间*\" and dept LIKE  \"*生产部*\"";
        // A double quote in the value is doubled so that it cannot end the quoted string early.
        QTest::newRow("a quote is doubled")
            << Fills{{"name", "O\"Neil"}} << false << "WHERE  name LIKE  \"*O\"\"Neil*\"";
        QTest::newRow("a quote is doubled in exact mode")
            << Fills{{"name", "O\"Neil"}} << true << "WHERE  name =  \"O\"\"Neil\"";
        // In substring mode the pattern characters ? [ ] # pass through unescaped and keep their
        // pattern meaning.
        QTest::newRow("wild cards keep their meaning") << Fills{{"name", "张?"}, {"cardID", "[1-3]#"}} << false
                                                       << "WHERE  name LIKE  \"*张?*\" and cardID LIKE  \"*[1-3]#*\"";
        // With "=" the value is not a pattern, so an unclosed bracket does not raise the error
        // that anInvalidPatternIsRefused expects.
        QTest::newRow("a bracket compares as it is in exact mode")
            << Fills{{"name", "[x"}} << true << "WHERE  name =  \"[x\"";
        // All 22 hints at once, in the list's own order. Text, age and date terms each keep their
        // own form in one clause.
        QTest::newRow("every input") << Fills{{"duty", "a"},
                                              {"technical", "b"},
                                              {"isworker", "c"},
                                              {"aboutpay", "d"},
                                              {"name", "e"},
                                              {"dept_2", "f"},
                                              {"dept_1", "g"},
                                              {"dept", "h"},
                                              {"sex", "i"},
                                              {"education", "j"},
                                              {"political", "k"},
                                              {"age >=", "1"},
                                              {"age <=", "2"},
                                              {"ismarry", "l"},
                                              {"native", "m"},
                                              {"folk", "n"},
                                              {"school", "o"},
                                              {"subject", "p"},
                                              {"cardID", "q"},
                                              {"date2 >=", "2001-02-03"},
                                              {"date2 <= ", "2004-05-06"},
                                              {"birth =", "1970-08-09"}}
                                     << true
                                     << "WHERE  duty =  \"a\" and technical =  \"b\" and isworker =  \"c\" and "
                                        "aboutpay =  \"d\" and name =  \"e\" and dept_2 =  \"f\" and dept_1 =  \"g\" "
                                        "and dept =  \"h\" and sex =  \"i\" and education =  \"j\" and political =  "
                                        "\"k\" and age >=1 and age <=2 and ismarry =  \"l\" and native =  \"m\" and "
                                        "folk =  \"n\" and school =  \"o\" and subject =  \"p\" and cardID =  \"q\" "
                                        "and date2 >=#2001-02-03# and date2 <= #2004-05-06# and birth =#1970-08-09#";
        // No input filled gives an empty condition, and whereValue turns that into an empty string
        // rather than a bare "WHERE".
        QTest::newRow("nothing filled: no where") << Fills{} << false << "";
    }
    void whereTexts()
    {
        QFETCH(Fills, fills);
        QFETCH(bool, exact);
        QFETCH(QString, where);
        QCOMPARE(whereOf(fills, exact), where);
    }

    // A date picker adds a term only when it is ticked. Setting a date alone is not enough.
    void untickedDatesMakeNoTerm()
    {
        QList<findconditions::Input> inputs = searchfixture::formInputs();
        for (findconditions::Input& input : inputs) {
            input.date = QDate(2020, 1, 1); // picked, but not ticked
        }
        QCOMPARE(conditionText(inputs, false), QString());
        // A condition made only of blanks also gives no WHERE.
        QCOMPARE(whereValue(QStringLiteral("   ")), QString());
    }

    void ageBoxesTakeWholeNumbersOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("SQL after the number") << "30 or 1=1";
        QTest::newRow("letters") << "abc";
        QTest::newRow("blanks only") << "  ";
        QTest::newRow("a fraction") << "30.5";
        QTest::newRow("a closing bracket") << "30) or (1=1";
        // Too large for an integer, so it is refused rather than passed through.
        QTest::newRow("a number too large") << "99999999999999999999999";
    }
    void ageBoxesTakeWholeNumbersOnly()
    {
        QFETCH(QString, typed);
        // Each bad value is tried in each age box in both modes, with fresh inputs every time so
        // that the other box stays empty.
        for (const char* hint : {"age >=", "age <="}) {
            QList<findconditions::Input> inputs = searchfixture::formInputs();
            searchfixture::fill(inputs, QString::fromLatin1(hint), typed);
            QVERIFY_THROWS_EXCEPTION(AgeError, conditionText(inputs, false));
            QVERIFY_THROWS_EXCEPTION(AgeError, conditionText(inputs, true));
        }
    }

    // "[abc" opens a character class without closing it, so in substring mode it is not a valid
    // pattern.
    void anInvalidPatternIsRefused()
    {
        QList<findconditions::Input> inputs = searchfixture::formInputs();
        searchfixture::fill(inputs, QStringLiteral("name"), QStringLiteral("[abc"));
        try {
            conditionText(inputs, false);
            QFAIL("no error");
        } catch (const AgeError&) {
            QFAIL("not an age error");
        } catch (const RosterError& e) {
            // The message must quote the offending text so that the user can see which input is
            // wrong.
            QVERIFY(e.message().contains(QStringLiteral("[abc")));
        }
    }
};

// The condition functions need no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestFindConditions)
#include "test_findconditions.moc"
