/*
 * Tests textfile's line handling. splitLines treats CR LF, LF and CR each as one line break, drops
 * only a final trailing break, and keeps blank lines and surrounding blanks. Files are written in
 * GBK with CR LF after every line, and they are read as UTF-8 when a UTF-8 byte order mark is
 * present. Reading a missing file and failing to write both raise FileError, and a failed write
 * leaves the earlier file unchanged.
 */
#include "platform/errors.h"
#include "platform/textfile.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Empty text gives no lines at all, while a single break gives one empty line.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("lf") << "a\nb\n" << QStringList{"a", "b"};
        QTest::newRow("cr") << "a\rb\r" << QStringList{"a", "b"};
        QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("last line without break") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("blank lines kept") << "a\r\n\r\n\r\nb\r\n" << QStringList{"a", "", "", "b"};
        QTest::newRow("only a break") << "\r\n" << QStringList{""};
        // LF followed by CR is not one pair, so the empty line between them is kept.
        QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("blanks kept") << "  a \r\n" << QStringList{"  a "};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(textfile::splitLines(text), lines);
    }

    void gbkRoundTripWritesCrLfAfterEveryLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        const QStringList lines{"汉族", "", "回族 ", "𠀀"}; // the last one is outside GBK's range
        textfile::writeLines(path, {"汉族", "回族"});
        // The expected bytes end with CR LF after the last line as well, not only between lines.
        QCOMPARE(testfiles::readBytes(path), QByteArray("\xBA\xBA\xD7\xE5\r\n\xBB\xD8\xD7\xE5\r\n"));
        QCOMPARE(textfile::readLines(path), (QStringList{"汉族", "回族"}));

        // Only the first three lines are written; they check that an empty line and a trailing
        // blank survive the round trip.
        textfile::writeLines(path, lines.mid(0, 3));
        QCOMPARE(textfile::readLines(path), lines.mid(0, 3));
    }

    void utf8ByteOrderMarkMeansUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bom.txt");
        // The UTF-8 byte order mark is not part of the first line, and the tab at the start of the
        // second line is kept.
        testfiles::writeBytes(path, QByteArray("\xEF\xBB\xBF") + QString("销售部\r\n\t华东区").toUtf8());
        QCOMPARE(textfile::readLines(path), (QStringList{"销售部", "\t华东区"}));
    }

    void missingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("none.txt");
        // readLinesIfPresent reports a missing file by returning no value, while readLines throws
        // for the same path.
        QVERIFY(!textfile::readLinesIfPresent(path).has_value());
        QVERIFY_THROWS_EXCEPTION(FileError, textfile::readLines(path));
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        // A folder cannot be replaced by a file: the write fails and says so.
        QVERIFY_THROWS_EXCEPTION(FileError, textfile::writeLines(dir.path(), {"x"}));

        const QString path = dir.filePath("keep.txt");
        textfile::writeLines(path, {"old"});
        // Without write permission on the folder, replacing keep.txt should fail.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        bool threw = false;
        try {
            textfile::writeLines(path, {"new"});
        } catch (const FileError&) {
            threw = true;
        }
        // Write permission is given back before any check, so the temporary folder can still be
        // deleted when the test ends, whichever way it ends.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!threw) {
            // If the write succeeded anyway, the folder did not block it and there is nothing to
            // check.
            QSKIP("running as a user who may write into a read-only folder");
        }
        // The failed write must leave the earlier content in place.
        QCOMPARE(textfile::readLines(path), QStringList{"old"});
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "test_textfile.moc"
