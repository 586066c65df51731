/*
 * Tests pinyinkey::keyOf and what is built on it. keyOf turns a name into a full reading of
 * blank-separated syllables, initials, and a spelled form that is the full reading without blanks.
 * Polyphone surnames get their surname reading, and mixed scripts, digits and separators have
 * defined results. A reading must not depend on what the thread read before. The database
 * translation rewrites ORDER BY name into an order by namekey, but only for tables that have that
 * column. Storing persons and contacts through the data module keeps the namekey, nameinitials and
 * namespell columns current. The command-line sql and find commands sort and match by these keys.
 */
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/jetsql.h"
#include "data/pinyinkey.h"
#include "platform/paths.h"
#include "support/clirun.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QtTest>

#include <thread>

namespace {

/// Surnames that ICU's zh_CN collation reads wrongly, Latin names in both cases, and plain names.
const char* const polyphones = "INSERT INTO person(ID,name) VALUES"
                               " ('P01','张伟'),('P02','曾国藩'),('P03','单雄信'),('P04','仇英'),('P05','解缙'),"
                               " ('P06','朴正熙'),('P07','区伟'),('P08','查良镛'),('P09','盖聂'),('P10','沈括'),"
                               " ('P11','尉迟恭'),('P12','Brown'),('P13','adams'),('P14','丁一'),('P15','周文');";

// This is alphabetical order of the keys: adams, brown, ding, ge, ou, piao, qiu, shan, shen, xie,
// yu (尉迟), zeng, zha, zhang, zhou. Latin names sort by their lower-case form, so adams comes
// before Brown.
const QStringList pinyinOrder{"adams", "Brown", "丁一",   "盖聂",   "区伟",   "朴正熙", "仇英", "单雄信",
                              "沈括",  "解缙",  "尉迟恭", "曾国藩", "查良镛", "张伟",   "周文"};

// Takes the first column of each row as text, in the order the query returns them.
QStringList names(engine::Database& db, const QString& sql)
{
    QStringList result;
    for (const QVariantList& row : db.selectRows(sql)) {
        result << row.value(0).toString();
    }
    return result;
}

} // namespace

/// The pinyin key of names: its readings, the order of every list sorted by a name, and a key that
/// follows the name whenever a person or contact is stored.
class TestPinyinKey : public QObject
{
    Q_OBJECT

private slots:
    void readsSurnamesAsSurnames_data();
    void readsSurnamesAsSurnames();
    void aNameReadsTheSameWhateverWasReadBefore_data();
    void aNameReadsTheSameWhateverWasReadBefore();
    void namesSortInPinyinOrder_data();
    void namesSortInPinyinOrder();
    void onlyNameColumnsWithAKeyAreRewritten_data();
    void onlyNameColumnsWithAKeyAreRewritten();
    void storingAPersonOrContactKeepsTheKeyCurrent();
    void cliSqlSortsByPinyin();
    void cliFindsByIdNameOrPinyin_data();
    void cliFindsByIdNameOrPinyin();
};

void TestPinyinKey::readsSurnamesAsSurnames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("initials");
    // Each initials value is the first letter of each syllable of full, e.g. zeng guo fan gives
    // zgf.
    QTest::newRow("曾") << "曾国藩"
                        << "zeng guo fan"
                        << "zgf";
    QTest::newRow("单") << "单雄信"
                        << "shan xiong xin"
                        << "sxx";
    QTest::newRow("仇") << "仇英"
                        << "qiu ying"
                        << "qy";
    QTest::newRow("解") << "解缙"
                        << "xie jin"
                        << "xj";
    QTest::newRow("朴, which the transliterator reads pu") << "朴正熙"
                                                           << "piao zheng xi"
                                                           << "pzx";
    QTest::newRow("区") << "区伟"
                        << "ou wei"
                        << "ow";
    QTest::newRow("查") << "查良镛"
                        << "zha liang yong"
                        << "zly";
    QTest::newRow("盖") << "盖聂"
                        << "ge nie"
                        << "gn";
    QTest::newRow("沈") << "沈括"
                        << "shen kuo"
                        << "sk";
    QTest::newRow("尉迟") << "尉迟恭"
                          << "yu chi gong"
                          << "ycg";
    // Latin words are lowered and keep their blanks, and each word gives one initial.
    QTest::newRow("Latin, lower case") << "John SMITH"
                                       << "john smith"
                                       << "js";
    // Outer blanks are dropped, and the inner blank leaves the same reading as 张伟 written without
    // it.
    QTest::newRow("blanks around and inside") << " 张 伟 "
                                              << "zhang wei"
                                              << "zw";
    // An empty name yields three empty strings.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPinyinKey::readsSurnamesAsSurnames()
{
    QFETCH(QString, name);
    QFETCH(QString, full);
    QFETCH(QString, initials);
    const pinyinkey::Key key = pinyinkey::keyOf(name);
    QCOMPARE(key.full, full);
    QCOMPARE(key.initials, initials);
    // For every row, spelled must equal full with its blanks taken out, e.g. zengguofan.
    QCOMPARE(key.spelled, QString(full).remove(u' '));
}

void TestPinyinKey::aNameReadsTheSameWhateverWasReadBefore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("initials");
    // The surname reading applies only at the start. In 单单单 the first 单 reads shan and the others
    // dan, and in 行长行 the later characters take their ordinary readings.
    QTest::newRow("later characters read one by one") << QStringLiteral(u"王小明") << "wang xiao ming"
                                                      << "wxm";
    QTest::newRow("compound surname") << QStringLiteral(u"欧阳修") << "ou yang xiu"
                                      << "oyx";
    QTest::newRow("compound surname of four characters") << QStringLiteral(u"司马相如") << "si ma xiang ru"
                                                         << "smxr";
    QTest::newRow("polyphone in a compound surname") << QStringLiteral(u"长孙无忌") << "zhang sun wu ji"
                                                     << "zswj";
    QTest::newRow("surname and given name of one character") << QStringLiteral(u"单单单") << "shan dan dan"
                                                             << "sdd";
    QTest::newRow("polyphones after the surname") << QStringLiteral(u"行长行") << "xing chang xing"
                                                  << "xcx";
    QTest::newRow("the same character twice") << QStringLiteral(u"乐乐") << "yue le"
                                              << "yl";
    QTest::newRow("朴 alone") << QStringLiteral(u"朴") << "piao"
                              << "p";
    // A character beyond the basic plane adds nothing: 𠮷野家 reads only ye jia, and 张𠮷 only zhang.
    // Extension A (䶮) is still read.
    QTest::newRow("a character beyond the basic plane") << QStringLiteral(u"𠮷野家") << "ye jia"
                                                        << "yj";
    QTest::newRow("beyond the basic plane after a surname") << QStringLiteral(u"张𠮷") << "zhang"
                                                            << "z";
    QTest::newRow("extension A") << QStringLiteral(u"䶮") << "yan"
                                 << "y";
    // Trailing digits join the last syllable without a blank and give no initial (zhi gong123,
    // zg). A leading digit stands as its own word and does give an initial (2 zhang wei, 2zw).
    QTest::newRow("digits after the name") << QStringLiteral(u"职工123") << "zhi gong123"
                                           << "zg";
    QTest::newRow("a digit before the name") << QStringLiteral(u"2张伟") << "2 zhang wei"
                                             << "2zw";
    QTest::newRow("Latin after Han") << QStringLiteral(u"李Ming") << "li ming"
                                     << "lm";
    QTest::newRow("Latin beyond ASCII") << QStringLiteral(u"王é") << "wang e"
                                        << "we";
    QTest::newRow("Latin beyond ASCII in capitals") << QStringLiteral(u"ÉMILE Zola") << "emile zola"
                                                    << "ez";
    // The Kelvin sign lowers to k and joins the word before it, so there is one word and one
    // initial.
    QTest::newRow("a Kelvin sign, which lowers to k") << QStringLiteral(u"KELVIN\u212A") << "kelvink"
                                                      << "k";
    QTest::newRow("full-width Latin") << QStringLiteral(u"Ａｌｉ王") << "al wang"
                                      << "aw";
    QTest::newRow("full-width Latin after a blank") << QStringLiteral(u"王 Ｘ") << "wang"
                                                    << "w";
    // An apostrophe, a middle dot and an ideographic blank each separate words like a blank, so
    // O'Neil gives the two initials o and n.
    QTest::newRow("an apostrophe") << QStringLiteral(u"O'Neil 张") << "o neil zhang"
                                   << "onz";
    QTest::newRow("a middle dot") << QStringLiteral(u"阿卜杜勒·艾则孜") << "a bo du lei ai ze zi"
                                  << "abdlazz";
    QTest::newRow("an ideographic blank") << QStringLiteral(u"张\u3000伟") << "zhang wei"
                                          << "zw";
    QTest::newRow("a Roman numeral") << QStringLiteral(u"Ⅳ王") << "iv wang"
                                     << "iw";
    // A name of blanks only reads as empty, like the empty name.
    QTest::newRow("blanks only") << QStringLiteral(u"  ") << ""
                                 << "";
}

void TestPinyinKey::aNameReadsTheSameWhateverWasReadBefore()
{
    QFETCH(QString, name);
    QFETCH(QString, full);
    QFETCH(QString, initials);
    // A thread of its own remembers no reading yet; this thread has read this name and the names
    // of the rows before it.
    pinyinkey::Key first;
    std::thread([&] { first = pinyinkey::keyOf(name); }).join();
    pinyinkey::keyOf(name);
    const pinyinkey::Key again = pinyinkey::keyOf(name);
    // The fresh thread's key and this thread's repeated key must both match the expected reading.
    for (const pinyinkey::Key& key : {first, again}) {
        QCOMPARE(key.full, full);
        QCOMPARE(key.initials, initials);
        QCOMPARE(key.spelled, QString(full).remove(u' '));
    }
}

void TestPinyinKey::namesSortInPinyinOrder_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    QStringList reversed = pinyinOrder;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("ORDER BY name") << "SELECT name FROM person ORDER BY name" << pinyinOrder;
    QTest::newRow("descending") << "SELECT name FROM person ORDER BY name DESC" << reversed;
    QTest::newRow("qualified by an alias") << "SELECT p.name FROM person AS p ORDER BY p.name" << pinyinOrder;
    QTest::newRow("in brackets") << "SELECT [name] FROM person ORDER BY [person].[name]" << pinyinOrder;
    // The fixture sets no status, so the rows tie on it and the name decides the order.
    QTest::newRow("a later key") << "SELECT name FROM person ORDER BY status, name" << pinyinOrder;
}

void TestPinyinKey::namesSortInPinyinOrder()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    auto db = testdb::memory(QString::fromUtf8(polyphones));
    // The fixture inserts rows without keys, and fillMissing writes them. Without it every namekey
    // would be equal, and the rewritten order would fall back to raw name order.
    pinyinkey::fillMissing(*db);
    QCOMPARE(names(*db, sql), expected);
}

void TestPinyinKey::onlyNameColumnsWithAKeyAreRewritten_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("person") << "SELECT * FROM person ORDER BY name DESC"
                            << "namekey DESC, name DESC";
    QTest::newRow("address book") << "SELECT * FROM addrbook ORDER BY name"
                                  << "namekey, name";
    // family has no namekey column, so its name is left as written.
    QTest::newRow("a family member's name") << "SELECT * FROM family ORDER BY name"
                                            << "name";
    QTest::newRow("another column") << "SELECT * FROM person ORDER BY dept"
                                    << "dept";
    // Only the base table's name is rewritten; family.name from the join stays as it is.
    QTest::newRow("name of a joined table")
        << "SELECT person.ID FROM person INNER JOIN family ON person.ID = family.id ORDER BY family.name"
        << "family.name";
}

void TestPinyinKey::onlyNameColumnsWithAKeyAreRewritten()
{
    QFETCH(QString, sql);
    QFETCH(QString, orderBy);
    auto db = testdb::memory();
    const QString translated = db->translate(sql);
    // Checking the ending proves the whole ORDER BY clause was replaced, e.g. person's "name DESC"
    // becomes "namekey DESC, name DESC".
    QVERIFY2(translated.endsWith(QStringLiteral(" ORDER BY ") + orderBy), qPrintable(translated));
    db->selectRows(sql); // SQLite takes it
}

void TestPinyinKey::storingAPersonOrContactKeepsTheKeyCurrent()
{
    // Both rows are inserted straight into the file, so neither has a key yet.
    testdb::TempFile file(QString::fromUtf8("INSERT INTO person(ID,name,status) VALUES('A001','张伟',1);"
                                            "INSERT INTO addrbook(name) VALUES('王强');"));
    paths::setAppPath(file.folder());
    ScriptedInteraction ui;
    Tdm dm(ui);
    dm.db->setFileName(file.path());
    dm.db->open(); // rows written without a key get theirs
    QCOMPARE(dm.db->selectValue("SELECT namekey FROM addrbook").toString(), QString("wang qiang"));
    dm.personquery->open();
    dm.personquery->edit();
    dm.personquery->field("name").setAsString("曾国藩");
    dm.personquery->post();
    // The & concatenation is written in the Jet dialect, which the database translates before
    // SQLite runs it.
    QCOMPARE(dm.db->selectValue("SELECT namekey & '|' & nameinitials & '|' & namespell FROM person WHERE ID = 'A001'")
                 .toString(),
             QString("zeng guo fan|zgf|zengguofan"));
    // An inserted person gets his key on post just as an edited one does: "Zhou Wen" gives zw.
    dm.personquery->insert();
    dm.personquery->field("id").setAsString("A002");
    dm.personquery->field("name").setAsString("Zhou Wen");
    dm.personquery->post();
    QCOMPARE(dm.db->selectValue("SELECT nameinitials FROM person WHERE ID = 'A002'").toString(), QString("zw"));
    dm.adbkquery->open();
    dm.adbkquery->edit();
    dm.adbkquery->field("name").setAsString("单雄信");
    dm.adbkquery->post();
    QCOMPARE(dm.db->selectValue("SELECT namekey FROM addrbook").toString(), QString("shan xiong xin"));
}

void TestPinyinKey::cliSqlSortsByPinyin()
{
    testdb::TempFile file(QString::fromUtf8(polyphones));
    // The - argument makes the command read its SQL from the text given as input.
    const clirun::Result r =
        clirun::run({"sql", "-", "--home", file.folder()}, "SELECT name FROM person ORDER BY name");
    QCOMPARE(r.exitCode, 0);
    // The first output line is the column heading name, and the rows follow in pinyin order.
    QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), QStringList{"name"} + pinyinOrder);
}

void TestPinyinKey::cliFindsByIdNameOrPinyin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("exitCode");
    const QString heading = QStringLiteral("工号\t姓名\t部门\t状态");
    QTest::newRow("工号 exactly") << "P01" << QStringList{heading, "P01\t张伟\t技术部\t在职"} << 0;
    // A 工号 matches from its beginning and ignores case, so p1 finds P10 to P15 but not P01.
    QTest::newRow("工号 by its beginning, any case") << "p1"
                                                     << QStringList{heading,
                                                                    "P10\t沈括\t\t在职",
                                                                    "P11\t尉迟恭\t\t在职",
                                                                    "P12\tBrown\t\t离职",
                                                                    "P13\tadams\t\t在职",
                                                                    "P14\t丁一\t\t在职",
                                                                    "P15\t周文\t\t在职"}
                                                     << 0;
    QTest::newRow("姓名 by characters") << "国" << QStringList{heading, "P02\t曾国藩\t\t在职"} << 0;
    // zw matches the initials of both 张伟 and 周文.
    QTest::newRow("pinyin initials") << "zw" << QStringList{heading, "P01\t张伟\t技术部\t在职", "P15\t周文\t\t在职"}
                                     << 0;
    QTest::newRow("full pinyin") << "ZHANGWEI" << QStringList{heading, "P01\t张伟\t技术部\t在职"} << 0;
    // piao finds 朴正熙 only through its surname reading.
    QTest::newRow("a polyphone surname") << "piao" << QStringList{heading, "P06\t朴正熙\t\t在职"} << 0;
    // * is taken as a plain character, so nothing matches: only the heading is printed, and the
    // exit code is 1.
    QTest::newRow("a wild card is a character") << "*" << QStringList{heading} << 1;
}

void TestPinyinKey::cliFindsByIdNameOrPinyin()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);
    // Every person is set to status 1, shown as 在职, except P12, whose status 2 shows as 离职. Only
    // P01 gets a department.
    testdb::TempFile file(QString::fromUtf8(polyphones) +
                          "UPDATE person SET status = 1; UPDATE person SET dept = '技术部' WHERE ID = 'P01';"
                          "UPDATE person SET status = 2 WHERE ID = 'P12';");
    const clirun::Result r = clirun::run({"find", text, "--home", file.folder()});
    QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), lines);
    QCOMPARE(r.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestPinyinKey)
#include "test_pinyinkey.moc"
