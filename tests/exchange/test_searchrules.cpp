/*
 * Tests the search window's rules against a real person query on a test installation's database.
 * Each test builds a Home, fills form inputs through searchfixture and runs searchrules::search.
 * It then checks the query's where macro, the IDs the query holds, the result line and what the
 * scripted interaction showed. Deletion tests script the answer to the question beforehand and
 * collect each progress text that deleteFound passes to its callback. The printed list test writes
 * the found list to a PDF and reads its words back.
 */
#include "data/dmunit.h"
#include "exchange/searchrules.h"
#include "report/report.h"
#include "searchfixture.h"
#include "support/pdftext.h"
#include "support/scriptedinteraction.h"

#include <QtTest>

#include <algorithm>

using searchrules::DeleteOutcome;
using searchrules::SearchOutcome;

namespace {

/// The installation, the scripted seam and a data module on the database.
struct Home : searchfixture::Folder
{
    // Connects the data module to the folder's database file with the given right; only
    // aGuestIsRefused passes something other than the default admin.
    explicit Home(const QString& right = QStringLiteral("admin")) { searchfixture::connect(dm, file, right); }

    // Every search, read and deletion in these tests works on this one query of the data module.
    engine::Query& persons() { return *dm.personquery; }
    // Tests compare this text to see the condition a search built, or that a refused or failed
    // search kept the previous one.
    QString where() { return persons().macro(QStringLiteral("where")); }
    /// The IDs the person query holds, in its order.
    QStringList found() { return searchfixture::ids(persons()); }
    // Starts from a fresh set of form inputs on each call, so values filled in an earlier search
    // never carry into this one. Each pair names an input by its hint and gives the value to fill.
    SearchOutcome search(std::initializer_list<QPair<QString, QString>> fills, bool exact = false)
    {
        QList<findconditions::Input> inputs = searchfixture::formInputs();
        for (const auto& [hint, value] : fills) {
            searchfixture::fill(inputs, hint, value);
        }
        return searchrules::search(persons(), inputs, exact, ui);
    }

    // Declared before dm, so it is constructed first; dm takes it in its initializer, and every
    // box or question the rules show lands here.
    ScriptedInteraction ui;
    Tdm dm{ui};
};

// Sorts a copy, for tests where the query's own order is not what is checked.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

/// The search window's rules over a real person query: the search, showing everybody, closing,
/// the result line, deleting every found person, and the printed list.
class TestSearchRules : public QObject
{
    Q_OBJECT

private slots:
    void searchFindsANameFragment()
    {
        Home home;
        QCOMPARE(home.search({{"name", "张"}}), SearchOutcome::Searched);
        // The fragment is wrapped in * on both sides and matched with LIKE.
        QCOMPARE(home.where(), QStringLiteral("WHERE  name LIKE  \"*张*\""));
        // The record filter (status 1) stays in force: 张六 has left.
        QCOMPARE(sorted(home.found()), (QStringList{"A001", "A002", "A005"}));
        QCOMPARE(searchrules::resultLine(home.persons()), QStringLiteral("找到  3  条记录!  双击可以查看更详细信息。"));
        // A successful search shows no box.
        QVERIFY(home.ui.shown.isEmpty());
    }

    void aSparseSearchShowsItsFirstRowsBeforeReadingEveryMatch()
    {
        Home home;
        home.dm.db->executeScript(QString::fromUtf8(searchfixture::sparsePersons));
        QCOMPARE(home.search({{"name", "张伟"}, {"dept", "技术研发部"}}), SearchOutcome::Searched);
        engine::Query& persons = home.persons();
        // Counts only the rows read so far, not every match.
        const int read = persons.loadedRowCount();
        // The search returns after reading a first batch: some rows are read, but fewer than all
        // the matches, and keys remain unread.
        QVERIFY2(persons.hasUnreadKeys() && read > 0 && read < searchfixture::sparseMatches,
                 qPrintable(QString::number(read)));
        QCOMPARE(searchrules::resultLine(persons), QStringLiteral("已找到  %1  条记录…").arg(read));
        // Building the result line must not force the remaining rows to be read.
        QVERIFY2(persons.hasUnreadKeys(), "the result line must not read every match");

        // readFurther returns true while it read another batch; until the last one, the line stays
        // in its "found so far" form.
        while (searchrules::readFurther(persons)) {
            QVERIFY(searchrules::resultLine(persons).startsWith(QStringLiteral("已找到  ")));
        }
        QVERIFY(!persons.hasUnreadKeys());
        QCOMPARE(searchrules::resultLine(persons), QStringLiteral("找到  150  条记录!  双击可以查看更详细信息。"));
        const QStringList found = home.found();
        QCOMPARE(found.size(), searchfixture::sparseMatches);
        // A set as large as the list means that no ID was read twice across the batches.
        QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), searchfixture::sparseMatches);
        // Drops each ID's first character and checks that the remaining number divides by 20.
        QVERIFY(
            std::all_of(found.begin(), found.end(), [&](const QString& id) { return id.mid(1).toInt() % 20 == 0; }));
        QVERIFY(!searchrules::readFurther(persons));
    }

    void partExampleRunsAsSql()
    {
        Home home;
        QCOMPARE(home.search({{"name", "张"}, {"age >=", "30"}}), SearchOutcome::Searched);
        // Two filled inputs are joined with "and", and the age number goes in unquoted.
        QCOMPARE(home.where(), QStringLiteral("WHERE  name LIKE  \"*张*\" and age >=30"));
        QCOMPARE(sorted(home.found()), (QStringList{"A001", "A005"}));
        // The condition is built afresh: the name filled in the first search no longer applies, so
        // A005 drops out and A002 comes in.
        QCOMPARE(home.search({{"age >=", "20"}, {"age <=", "30"}}), SearchOutcome::Searched);
        QCOMPARE(sorted(home.found()), (QStringList{"A001", "A002"}));
    }

    void exactModeFindsTheWholeName()
    {
        Home home;
        QCOMPARE(home.search({{"name", "张"}}, true), SearchOutcome::Searched);
        // Exact mode uses = with no wildcards, so only a name that is exactly 张 matches.
        QCOMPARE(home.where(), QStringLiteral("WHERE  name =  \"张\""));
        QCOMPARE(home.found(), QStringList{"A005"});
    }

    void datePickersRunAsSql()
    {
        Home home;
        QCOMPARE(home.search({{"birth =", "1980-01-01"}}), SearchOutcome::Searched);
        // Dates are written between # marks.
        QCOMPARE(home.where(), QStringLiteral("WHERE  birth =#1980-01-01#"));
        QCOMPARE(home.found(), QStringList{"A002"});
        QCOMPARE(home.search({{"date2 >=", "2003-01-01"}, {"date2 <= ", "2003-12-31"}}), SearchOutcome::Searched);
        QCOMPARE(sorted(home.found()), (QStringList{"A001", "A004"}));
    }

    void aLoneBlankSearchesForABlank()
    {
        Home home;
        QCOMPARE(home.search({{"name", " "}}), SearchOutcome::Searched);
        // A lone blank is not treated as an empty input; it is wrapped like any other fragment.
        QCOMPARE(home.where(), QStringLiteral("WHERE  name LIKE  \"* *\""));
        QVERIFY(home.found().isEmpty());
        QCOMPARE(searchrules::resultLine(home.persons()), searchrules::kNoneFound);
    }

    void nothingFilledLeavesTheQueryUntouched()
    {
        Home home;
        home.search({{"sex", "女"}});
        const QString before = home.where();
        // With nothing filled, the query keeps its condition, stays open and keeps the rows of the
        // earlier search.
        QCOMPARE(home.search({}), SearchOutcome::Untouched);
        QCOMPARE(home.where(), before);
        QVERIFY(home.persons().active());
        QCOMPARE(sorted(home.found()), (QStringList{"A003", "A005"}));
        QCOMPARE(searchrules::resultLine(home.persons()), QStringLiteral("找到  2  条记录!  双击可以查看更详细信息。"));

        // A closed query stays closed.
        home.persons().close();
        // A closed query is not reopened by an empty search, and the result line then reports that
        // nothing was found.
        QCOMPARE(home.search({}), SearchOutcome::Untouched);
        QVERIFY(!home.persons().active());
        QCOMPARE(searchrules::resultLine(home.persons()), searchrules::kNoneFound);
        QVERIFY(home.ui.shown.isEmpty());
    }

    void aQuoteInsideATextIsFound()
    {
        Home home;
        // A double quote inside the text is found in both the fragment and the exact mode, with no
        // box shown.
        QCOMPARE(home.search({{"name", "O\"Neil"}}), SearchOutcome::Searched);
        QCOMPARE(home.found(), QStringList{"A004"});
        QCOMPARE(home.search({{"name", "O\"Neil"}}, true), SearchOutcome::Searched);
        QCOMPARE(home.found(), QStringList{"A004"});
        QVERIFY(home.ui.shown.isEmpty());
    }

    void anAgeBoxNeverReachesTheDatabase()
    {
        Home home;
        home.search({{"sex", "女"}});
        const QString before = home.where();
        int opens = 0;
        // Counts every attempt to open the query, to prove that the bad condition is never sent.
        home.persons().beforeOpen = [&opens](engine::Dataset&) { ++opens; };

        // Text that is not a number in an age box fails the search before the query is opened:
        // opens stays 0, the query ends closed, and the previous where text is kept.
        QCOMPARE(home.search({{"name", "张"}, {"age >=", "30 or 1=1"}}), SearchOutcome::Failed);
        QCOMPARE(opens, 0);
        QVERIFY(!home.persons().active());
        QCOMPARE(home.where(), before);
        QCOMPARE(home.ui.texts(), QStringList{searchrules::kConditionError});
        QCOMPARE(searchrules::resultLine(home.persons()), searchrules::kNoneFound);
    }

    void anInvalidPatternLeavesTheQueryAsItWas()
    {
        Home home;
        home.search({{"sex", "女"}});
        const QString before = home.where();
        // Unlike a failed search, a refused pattern leaves the query open with the previous rows.
        // It shows one box that quotes the pattern.
        QCOMPARE(home.search({{"name", "[abc"}}), SearchOutcome::Refused);
        QCOMPARE(home.ui.shown.size(), 1);
        QVERIFY(home.ui.lastText().contains(QStringLiteral("[abc")));
        QVERIFY(home.persons().active());
        QCOMPARE(home.where(), before);
        QCOMPARE(sorted(home.found()), (QStringList{"A003", "A005"}));
    }

    void aConditionTheDatabaseRefusesShowsTheErrorBox()
    {
        Home home;
        QList<findconditions::Input> inputs = searchfixture::formInputs();
        // Adds a text input for a field the person table lacks, so the database itself rejects the
        // condition.
        inputs.append({findconditions::InputKind::Text, QStringLiteral("nosuchfield"), QStringLiteral("x"), {}, false});
        QCOMPARE(searchrules::search(home.persons(), inputs, false, home.ui), SearchOutcome::Failed);
        QCOMPARE(home.ui.texts(), QStringList{searchrules::kConditionError});
        QVERIFY(!home.persons().active());
        QCOMPARE(searchrules::resultLine(home.persons()), searchrules::kNoneFound);
    }

    void aDamagedFileIsNamedNotBlamedOnTheConditions()
    {
        Home home;
        const QString file = home.file.path();
        // Corrupts the root page of the person table in the file.
        testdb::damagePage(file, testdb::rootPage(file, QStringLiteral("person")));
        // The search logs a warning that starts with "search: " and carries the malformed message;
        // the box names the damaged file instead of showing kConditionError.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^search: .*malformed"));
        QCOMPARE(home.search({{"name", "张"}}), SearchOutcome::Failed);
        QCOMPARE(home.ui.texts(), QStringList{QStringLiteral("数据库文件已损坏（database disk image is malformed）")});
    }

    void showAllAndClose()
    {
        Home home;
        home.search({{"name", "张三"}});
        QCOMPARE(home.found(), QStringList{"A001"});
        // showAll clears the where macro and brings back five rows.
        searchrules::showAll(home.persons(), home.ui);
        QVERIFY(home.persons().isMacroCleared(QStringLiteral("where")));
        QCOMPARE(home.found().size(), 5);

        home.search({{"name", "张三"}});
        // Closing both closes the query and clears its condition.
        searchrules::closeSearch(home.persons(), home.ui);
        QVERIFY(!home.persons().active());
        QVERIFY(home.persons().isMacroCleared(QStringLiteral("where")));
        // Shown all from a closed query too.
        searchrules::showAll(home.persons(), home.ui);
        QCOMPARE(home.found().size(), 5);
        QVERIFY(home.ui.shown.isEmpty());
    }

    void deletingThreeFoundPersons()
    {
        Home home;
        home.search({{"name", "张"}});
        home.ui.answer({true});
        QStringList texts;
        QList<bool> inTransaction;
        // Records each progress text, and whether a transaction was open at the moment it was
        // sent.
        const DeleteOutcome outcome = searchrules::deleteFound(home.dm, home.ui, [&](const QString& text) {
            texts << text;
            inTransaction << home.dm.db->inTransaction();
        });
        QCOMPARE(outcome, DeleteOutcome::Deleted);
        QCOMPARE(home.ui.texts(), QStringList{"真的要删除查询到的所有记录吗？"});
        // Row numbers in the progress texts count from 0.
        QCOMPARE(texts, (QStringList{"开始删除查询到的记录", "正在删除第0条记录", "正在删除第1条记录",
                                     "正在删除第2条记录", "查询到的记录删除完毕"}));
        // One transaction for the deletions, committed at the end.
        QCOMPARE(inTransaction, (QList<bool>{false, true, true, true, false}));
        QVERIFY(home.persons().isEmpty());
        // Reads the file through another connection, which sees A001, A002 and A005 gone after the
        // commit.
        QCOMPARE(testdb::personIds(home.file.path()), (QStringList{"A003", "A004", "A006"}));
    }

    void aFailedDeletionStopsTheCommand()
    {
        Home home;
        // Aborts the deletion of A002, the second of the three found persons.
        home.dm.db->executeScript(QStringLiteral("CREATE TRIGGER keep_a002 BEFORE DELETE ON person "
                                                 "WHEN old.ID = 'A002' BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        home.search({{"name", "张"}});
        QCOMPARE(home.found(), (QStringList{"A001", "A002", "A005"}));
        home.ui.answer({true});
        QStringList texts;
        const DeleteOutcome outcome =
            searchrules::deleteFound(home.dm, home.ui, [&](const QString& text) { texts << text; });
        QCOMPARE(outcome, DeleteOutcome::Stopped);
        // The texts stop at the error for row 1, with no closing message.
        QCOMPARE(texts, (QStringList{"开始删除查询到的记录", "正在删除第0条记录", "删除第1条记录时出错"}));
        // The failure shows no box of its own.
        QCOMPARE(home.ui.shown.size(), 1); // the question only
        QVERIFY(!home.dm.db->inTransaction());
        // The person deleted before the failure stays deleted, as another connection sees it.
        QCOMPARE(testdb::personIds(home.file.path()), (QStringList{"A002", "A003", "A004", "A005", "A006"}));
        // The query still holds the rows that were not deleted.
        QCOMPARE(home.found(), (QStringList{"A002", "A005"}));
    }

    void deletingNeedsAYes()
    {
        Home home;
        home.search({{"name", "张"}});
        // A "no" leaves the query's three rows and the six rows in the file in place, and sends no
        // progress text.
        home.ui.answer({false});
        QStringList texts;
        QCOMPARE(searchrules::deleteFound(home.dm, home.ui, [&](const QString& text) { texts << text; }),
                 DeleteOutcome::Nothing);
        QVERIFY(texts.isEmpty());
        QCOMPARE(home.found().size(), 3);
        QCOMPARE(testdb::personIds(home.file.path()).size(), 6);
    }

    void deletingFromAnEmptyQueryDoesNothing()
    {
        Home home;
        home.search({{"name", "nobody"}});
        QStringList texts;
        // No question: the scripted seam would throw without an answer.
        QCOMPARE(searchrules::deleteFound(home.dm, home.ui, [&](const QString& text) { texts << text; }),
                 DeleteOutcome::Nothing);
        home.persons().close();
        QCOMPARE(searchrules::deleteFound(home.dm, home.ui, [&](const QString& text) { texts << text; }),
                 DeleteOutcome::Nothing);
        QVERIFY(texts.isEmpty());
        QVERIFY(home.ui.shown.isEmpty());
    }

    void aGuestIsRefused()
    {
        Home home(QStringLiteral("guest"));
        home.search({{"name", "张"}});
        QStringList texts;
        QCOMPARE(searchrules::deleteFound(home.dm, home.ui, [&](const QString& text) { texts << text; }),
                 DeleteOutcome::Nothing);
        // A guest is refused before any question is asked, so the refusal is the only text shown.
        QCOMPARE(home.ui.texts(), QStringList{"你是普通用户，无法完成这项操作，请找管理员协商！"});
        QVERIFY(texts.isEmpty());
        QCOMPARE(testdb::personIds(home.file.path()).size(), 6);
    }

    void printedList()
    {
        Home home;
        home.search({{"name", "张"}});
        const QString pdf = home.folder() + QStringLiteral("/list.pdf");
        // A fixed date makes the printed date line predictable.
        report::writePdf(*searchrules::foundList(home.persons(), QDate(2026, 3, 4)), pdf);
        const QList<pdftext::Word> words = pdftext::words(pdf);
        const QString text = pdftext::pageText(words, 1);
        QVERIFY2(text.contains(QStringLiteral("人事档案查询明晰表")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("打印日期：2026-03-04")), qPrintable(text));
        for (const char* heading : {"工号", "姓名", "性别", "年龄", "部门", "籍贯", "入本单位时间"}) {
            QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
        }
        for (const char* cell : {"A001", "张三", "A002", "张小明", "A005", "生产部", "北京", "2003-05-01"}) {
            QVERIFY2(text.contains(QString::fromUtf8(cell)), cell);
        }
        // 李四 does not match 张, and 张六 is left out by the record filter, so neither name is
        // printed.
        QVERIFY(!text.contains(QStringLiteral("李四")));
        QVERIFY(!text.contains(QStringLiteral("张六")));
        QVERIFY(text.contains(QStringLiteral("=====")));
        QVERIFY2(text.contains(QStringLiteral("第1页")), qPrintable(text));
        // The three found rows fit on a single page.
        QCOMPARE(pdftext::pageCount(pdf), 1);
    }
};

QTEST_MAIN(TestSearchRules)
#include "test_searchrules.moc"
