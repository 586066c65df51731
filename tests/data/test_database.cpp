/*
 * Exercises engine::Database against in-memory and on-disk SQLite files. It checks which damaged
 * or foreign files opening refuses, with which result code and message, and how constraint
 * failures are classified. It shows engine::Transaction nesting as savepoints that roll back
 * unless committed, and follows work registered with addTransactionWork through commits and
 * rollbacks. It also covers the read-only guard on user SELECTs, which errors name a cause, and
 * what happens when SQLite abandons a transaction on a full disk. Fixtures come from testdb:
 * memory() for an in-memory database, TempFile or makeDatabase for files.
 */
#include "data/engine/database.h"
#include "support/fullfilesystem.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using engine::Database;
using engine::DbError;

/// The connection: opening refuses missing and damaged files, errors carry the engine's codes,
/// user SELECTs are guarded.
class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void refusesBadFiles_data();
    void refusesBadFiles();
    void opensAndRunsBeforeConnect();
    void constraintErrorsCarryTheirKind();
    void transactionRollsBackUnlessCommitted();
    void failedCommitStaysOpenUntilRolledBack();
    void aTransactionTheEngineGaveUpRunsNothingMore();
    void workOutsideTheDatabaseFollowsItsTransaction();
    void readOnlyGuard_data();
    void readOnlyGuard();
    void onlyFailuresOfTheFileOrDiskNameACause();
};

// Columns: bytes to write, whether to create the file, the expected SQLite result code, and the
// start of the message. The codes are SQLite's CANTOPEN (14), NOTADB (26) and CORRUPT (11). Each
// message starts with the program's sentence, followed by the engine's own text in brackets.
void TestDatabase::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << QByteArray() << false << 14 << "无法打开数据库文件（unable to open database file: ";
    // A file of zero bytes is refused as not a database rather than opened as a new one.
    QTest::newRow("empty") << QByteArray() << true << 26 << "文件不是数据库（file is not a database: ";
    // Repeated 200 times, the text is far larger than a database header, so the file is foreign
    // rather than merely short.
    QTest::newRow("text") << QByteArray("this is only a text file, not a database at all\n").repeated(200) << true << 26
                          << "文件不是数据库（file is not a database";
    // The content "truncate" is a marker: the test builds a real database and cuts it in half
    // instead of writing these bytes.
    QTest::newRow("truncated database") << QByteArray("truncate") << true << 11
                                        << "数据库文件已损坏（database disk image is malformed";
}

void TestDatabase::refusesBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(int, rc);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roster5.dat"));
    std::unique_ptr<testdb::TempFile> real;
    QString target = path;
    if (content == "truncate") {
        // About 3000 rows of 600 hex characters each spread the database over many pages, so
        // halving the file cuts through data that the file still refers to.
        real = std::make_unique<testdb::TempFile>(QStringLiteral(
            "INSERT INTO notepad(caption) SELECT hex(randomblob(300)) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION "
            "ALL SELECT x+1 FROM c WHERE x<3000) SELECT x FROM c);"));
        // real keeps the temporary database alive through the open below, and target now points at
        // it instead of path.
        target = real->path();
        QFile file(target);
        QVERIFY(file.resize(file.size() / 2));
    } else if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Database db;
    try {
        db.open(target);
        // Reaching this line means open returned normally, which every row forbids.
        QFAIL("opening should fail");
    } catch (const DbError& e) {
        QCOMPARE(e.rc(), rc);
        QVERIFY2(e.message().startsWith(text), qPrintable(e.message()));
    }
    QVERIFY(!db.isOpen());
    // For the missing file this shows that a failed open does not create one.
    QVERIFY(!QFile::exists(path) || create);
}

void TestDatabase::opensAndRunsBeforeConnect()
{
    testdb::TempFile file(QStringLiteral("INSERT INTO person(ID,name) VALUES('A001','张三');"));
    Database db;
    int calls = 0;
    // A name without folder is found relative to the directory that beforeConnect sets.
    db.beforeConnect = [&](Database&) {
        ++calls;
        // Changing the current directory here, before the connection is made, is what lets the
        // bare file name given to open resolve to the temporary file.
        QDir::setCurrent(file.folder());
    };
    db.open(QStringLiteral("roster5.dat"));
    QCOMPARE(calls, 1);
    // The lookup uses 'a001' for the stored 'A001', so the ID comparison ignores case.
    QCOMPARE(db.selectValue(QStringLiteral("SELECT name FROM person WHERE ID='a001'")).toString(),
             QStringLiteral("张三"));
    db.close();
    QVERIFY(!db.isOpen());
    // ensureOpen reconnects after close and runs beforeConnect again, hence the count of 2.
    db.ensureOpen();
    QCOMPARE(calls, 2);
}

void TestDatabase::constraintErrorsCarryTheirKind()
{
    auto db = testdb::memory(QStringLiteral("INSERT INTO person(ID,name) VALUES('A001','张三');"));
    try {
        // The row lacks name, so the error is classed as a missing value and carries jetCode 3314.
        db->execute(QStringLiteral("INSERT INTO person(ID) VALUES('A002')"));
        QFAIL("missing name accepted");
    } catch (const DbError& e) {
        QVERIFY(e.isMissingValue());
        QVERIFY(!e.isDuplicate());
        QCOMPARE(e.jetCode(), 3314);
    }
    try {
        // 'a001' differs from the stored 'A001' only in case and still collides, so it is classed
        // as a duplicate. rc 19 is SQLite's constraint code.
        db->execute(QStringLiteral("INSERT INTO person(ID,name) VALUES('a001','李四')"));
        QFAIL("duplicate ID accepted");
    } catch (const DbError& e) {
        QVERIFY(e.isDuplicate());
        QVERIFY(!e.isMissingValue());
        QCOMPARE(e.jetCode(), 3022);
        QCOMPARE(e.rc(), 19);
    }
}

void TestDatabase::transactionRollsBackUnlessCommitted()
{
    auto db = testdb::memory();
    {
        // Leaving the scope without commit rolls the insert back.
        engine::Transaction t(*db);
        db->execute(QStringLiteral("INSERT INTO notepad(caption) VALUES('a')"));
    }
    QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM notepad")).toInt(), 0);
    {
        engine::Transaction outer(*db);
        db->execute(QStringLiteral("INSERT INTO notepad(caption) VALUES('a')"));
        {
            // The inner transaction is never committed, so only 'b' is rolled back, while 'a'
            // survives the outer commit and the count is 1.
            engine::Transaction inner(*db);
            db->execute(QStringLiteral("INSERT INTO notepad(caption) VALUES('b')"));
        }
        outer.commit();
    }
    QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM notepad")).toInt(), 1);
}

void TestDatabase::workOutsideTheDatabaseFollowsItsTransaction()
{
    auto db = testdb::memory();
    QStringList log;
    // Each call registers an action for when the work becomes final and an undo action for when
    // its transaction is rolled back, both logging the work's name.
    auto work = [&](const QString& name) {
        db->addTransactionWork([&log, name] { log << name + QStringLiteral(" done"); },
                               [&log, name] { log << name + QStringLiteral(" undone"); });
    };
    // Without a transaction the work is final at once.
    work(QStringLiteral("alone"));
    QCOMPARE(log, QStringList{"alone done"});
    log.clear();
    {
        engine::Transaction outer(*db);
        work(QStringLiteral("a"));
        {
            // Committing a nested transaction only releases it, so b's done action waits for the
            // outer commit.
            engine::Transaction released(*db);
            work(QStringLiteral("b"));
            released.commit();
        }
        {
            // Leaving this one without commit undoes c and d right away.
            engine::Transaction rolledBack(*db);
            work(QStringLiteral("c"));
            work(QStringLiteral("d"));
        }
        // A released savepoint waits for the outer commit; a rolled back one is undone at once,
        // last work first.
        QCOMPARE(log, (QStringList{"d undone", "c undone"}));
        outer.commit();
    }
    // On the outer commit the done actions run in registration order, a before b. c and d, already
    // undone, do not run again.
    QCOMPARE(log, (QStringList{"d undone", "c undone", "a done", "b done"}));
    log.clear();
    {
        // This outer transaction ends without commit, so even f, whose inner transaction
        // committed, is undone, newest first.
        engine::Transaction outer(*db);
        work(QStringLiteral("e"));
        {
            engine::Transaction inner(*db);
            work(QStringLiteral("f"));
            inner.commit();
        }
    }
    QCOMPARE(log, (QStringList{"f undone", "e undone"}));
}

void TestDatabase::failedCommitStaysOpenUntilRolledBack()
{
    testdb::TempFile file;
    Database db;
    db.open(file.path());
    Database reader;
    reader.open(file.path());
    // A 50 ms busy timeout makes the blocked COMMIT fail quickly instead of waiting.
    db.executeScript(QStringLiteral("PRAGMA busy_timeout=50"));
    {
        engine::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO notepad(caption) VALUES('a')"));
        {
            // The other connection holds a shared lock while its transaction reads: COMMIT is busy.
            engine::Transaction reading(reader);
            reader.selectValue(QStringLiteral("SELECT count(*) FROM notepad"));
            try {
                t.commit();
                QFAIL("COMMIT succeeded under a shared lock");
            } catch (const DbError& e) {
                // rc 5 is SQLite's busy code, and the message starts with the program's busy
                // sentence.
                QCOMPARE(e.rc(), 5);
                QVERIFY2(e.message().startsWith(QStringLiteral("数据库正被其他程序使用")), qPrintable(e.message()));
            }
            // A failed commit leaves the transaction open, so it can still be rolled back or
            // retried.
            QVERIFY(db.inTransaction());
        }
    }
    // The failed transaction was rolled back on leaving, so the next one is a transaction of its own.
    QVERIFY(!db.inTransaction());
    {
        // A fresh transaction commits 'b'. The reader then sees only 'b', proving that 'a' went
        // with the rolled-back transaction.
        engine::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO notepad(caption) VALUES('b')"));
        t.commit();
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(reader.selectValue(QStringLiteral("SELECT group_concat(caption) FROM notepad")).toString(),
             QStringLiteral("b"));
}

// Rows give a statement and whether selectReadOnly should run it. Only a single SELECT or WITH ...
// SELECT, with at most a trailing semicolon, passes.
void TestDatabase::readOnlyGuard_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("select") << "SELECT * FROM person" << true;
    QTest::newRow("with select") << "WITH x AS (SELECT ID FROM person) SELECT * FROM x" << true;
    QTest::newRow("select with semicolon") << "SELECT 1;" << true;
    // Even a comment after the semicolon counts as further text and is refused.
    QTest::newRow("select with comment tail") << "SELECT 1; -- done" << false;
    QTest::newRow("delete") << "DELETE FROM person" << false;
    QTest::newRow("two statements") << "SELECT 1; DELETE FROM person" << false;
    QTest::newRow("with delete") << "WITH x AS (SELECT 1) DELETE FROM person" << false;
    QTest::newRow("pragma") << "PRAGMA case_sensitive_like=1" << false;
    QTest::newRow("pragma query") << "PRAGMA user_version" << false;
    QTest::newRow("begin") << "BEGIN" << false;
    QTest::newRow("attach") << "ATTACH ':memory:' AS x" << false;
    QTest::newRow("explain delete") << "EXPLAIN DELETE FROM person" << false;
    QTest::newRow("pragma function") << "SELECT * FROM pragma_table_info('person')" << false;
}

void TestDatabase::readOnlyGuard()
{
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    auto db = testdb::memory(QStringLiteral("INSERT INTO person(ID,name) VALUES('A001','张三');"));
    bool ran = false;
    // A refusal must come as RefusedStatement, and any other engine error fails the row.
    try {
        db->selectReadOnly(sql);
        ran = true;
    } catch (const engine::RefusedStatement&) {
        ran = false;
    } catch (const DbError& e) {
        QFAIL(qPrintable(QStringLiteral("unexpected engine error: ") + e.message()));
    }
    QCOMPARE(ran, allowed);
    // The person row still being there shows that refused statements such as DELETE did not run.
    QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM person")).toInt(), 1);
}

void TestDatabase::onlyFailuresOfTheFileOrDiskNameACause()
{
    // A damaged or foreign file: the engine's sentence, its own text in brackets.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roster5.dat"));
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("only text\n").repeated(500));
    text.close();
    Database db;
    try {
        db.open(path);
        QFAIL("a text file opened");
    } catch (const DbError& e) {
        QVERIFY2(e.causeText().startsWith(QStringLiteral("文件不是数据库（file is not a database")),
                 qPrintable(e.causeText()));
        QVERIFY(e.causeText().endsWith(QStringLiteral("）")));
    }
    // What the statement itself got wrong is the caller's to tell.
    auto memory = testdb::memory(QStringLiteral("INSERT INTO person(ID,name) VALUES('A001','张三');"));
    // A duplicate key and an unknown column are both faults of the statement, so causeText stays
    // empty.
    for (const char* sql : {"INSERT INTO person(ID,name) VALUES('A001','李四')", "UPDATE person SET nosuch = 1"}) {
        try {
            memory->execute(QString::fromLatin1(sql));
            QFAIL(sql);
        } catch (const DbError& e) {
            QCOMPARE(e.causeText(), QString());
        }
    }
}

void TestDatabase::aTransactionTheEngineGaveUpRunsNothingMore()
{
    // On a full disk SQLite ends the whole transaction. What follows must not run on its own,
    // committed row by row, nor may the commit pretend to succeed.
    FullFileSystem disk;
    // Without the right to mount, the test is skipped rather than failed.
    if (!disk.mounted()) {
        QSKIP("mounting a small file system needs the right to mount");
    }
    const QString path = disk.folder() + QStringLiteral("roster5.dat");
    testdb::makeDatabase(path, QStringLiteral("INSERT INTO person(ID,name) VALUES('A001','张三'),('A002','李四');"));
    Database db;
    db.open(path);
    // The disk is filled after opening, so the open succeeds and the writes below run out of
    // space.
    disk.fill();
    {
        engine::Transaction transaction(db);
        try {
            db.execute(QStringLiteral("DELETE FROM person WHERE ID = \"A001\""));
            // 5000 rows with 60-character names are more than the filled disk can take, so some
            // insert fails part way.
            for (int i = 0; i < 5000; ++i) {
                db.execute(QStringLiteral("INSERT INTO person(ID,name) VALUES (?1, ?2)"),
                           {QStringLiteral("B%1").arg(i), QString(60, QChar(u'名'))});
            }
            QFAIL("a full disk took every row");
        } catch (const engine::TransactionLost& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("磁盘已满")), qPrintable(e.message()));
            // For a disk failure the cause text is the whole message.
            QCOMPARE(e.causeText(), e.message());
        }
        // After the loss, further statements and the commit both raise TransactionLost instead of
        // running outside a transaction or reporting success.
        QVERIFY_THROWS_EXCEPTION(engine::TransactionLost,
                                 db.execute(QStringLiteral("INSERT INTO person(ID,name) VALUES ('C1','王五')")));
        QVERIFY_THROWS_EXCEPTION(engine::TransactionLost, transaction.commit());
    }
    // Once the transaction has ended the connection works again, on the file as it was.
    QCOMPARE(db.selectRows(QStringLiteral("SELECT ID FROM person ORDER BY ID")),
             (QList<QVariantList>{{QStringLiteral("A001")}, {QStringLiteral("A002")}}));
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
