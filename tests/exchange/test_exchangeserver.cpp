// roster-cli export and import on an installation whose archive is on a server give what they give
// on the same archive in a file: the same documents byte for byte, the same import report and exit
// code, and after the import the same documents again.
#include "statshome.h"
#include "support/clirun.h"
#include "support/pgserver.h"
#include "support/samplearchive.h"

#include <QProcess>
#include <QtTest>

namespace {

/// The sample installation, and beside it the same installation with its archive built on a server
/// by `roster-cli create-db --server`: roster.ini names the server and the file is gone.
struct TwoHomes
{
    TwoHomes()
    {
        conninfo = newSampleServerArchive();
        onServer.writeText(QStringLiteral("roster.ini"), QStringLiteral("[database]\nserver=") + conninfo + u'\n');
        QFile::remove(onServer.db.path());
    }
    StatsHome onFile;
    StatsHome onServer;
    QString conninfo;
};

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The parts of a zip package (a workbook, a document) by name with their bytes, but the time
/// the writer stamps it with (the zip entries' times, the properties' creation time), which two
/// exports a second apart differ in.
QByteArray packageParts(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import hashlib, sys, zipfile\n"
                                 "for entry in sorted(zipfile.ZipFile(sys.argv[1]).namelist()):\n"
                                 "    if entry != 'docProps/core.xml':\n"
                                 "        data = zipfile.ZipFile(sys.argv[1]).read(entry)\n"
                                 "        print(entry, hashlib.sha256(data).hexdigest())\n"),
                  path});
    python.waitForFinished(60000);
    return python.exitCode() == 0 ? python.readAllStandardOutput() : QByteArray();
}

/// Exports every person in `format` from `home` and returns the file's bytes (a package's parts).
QByteArray exported(const StatsHome& home, const QString& format, const QString& name)
{
    const QString path = home.folder() + u'/' + name;
    const clirun::Result result = clirun::run({QStringLiteral("export"), QStringLiteral("--home"), home.folder(),
                                               QStringLiteral("--format"), format, QStringLiteral("--out"), path});
    if (result.exitCode != 0) {
        qWarning().noquote() << result.err;
    }
    return path.endsWith(QLatin1String(".htm")) ? bytesOf(path) : packageParts(path);
}

} // namespace

class TestExchangeServer : public QObject
{
    Q_OBJECT

private slots:
    void exportAndImportGiveTheSameFilesOnBothBackends_data();
    void exportAndImportGiveTheSameFilesOnBothBackends();
};

void TestExchangeServer::exportAndImportGiveTheSameFilesOnBothBackends_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("web page") << "web"
                              << "detail.htm";
    QTest::newRow("workbook") << "xls"
                              << "detail.xlsx";
    QTest::newRow("document") << "doc"
                              << "detail.docx";
}

void TestExchangeServer::exportAndImportGiveTheSameFilesOnBothBackends()
{
    QFETCH(QString, format);
    QFETCH(QString, name);
    TwoHomes homes;

    const QByteArray fromFile = exported(homes.onFile, format, name);
    QVERIFY(fromFile.size() > 300);
    QCOMPARE(exported(homes.onServer, format, name), fromFile);

    // A 工号 of the sample in other letter case, one repeated in the file, a missing 姓名.
    const QByteArray list =
        QStringLiteral("工号,姓名,性别\nN1,新甲,男\na001,重复,女\nN2,,男\nn1,又一个,女\nN3,新乙,女\n").toUtf8();
    QStringList reports;
    QList<int> exitCodes;
    for (const StatsHome* home : {&homes.onFile, &homes.onServer}) {
        const QString path = home->folder() + QStringLiteral("/list.csv");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(list) == list.size());
        out.close();
        const clirun::Result result =
            clirun::run({QStringLiteral("import"), path, QStringLiteral("--columns"), QStringLiteral("工号,姓名,性别"),
                         QStringLiteral("--no-backup"), QStringLiteral("--home"), home->folder()});
        reports << QString(result.out).replace(home->folder(), QStringLiteral("HOME"));
        exitCodes << result.exitCode;
    }
    QCOMPARE(reports[0].count(QStringLiteral("数据库追加记录失败!")), 3);
    QCOMPARE(reports[1], reports[0]);
    QCOMPARE(exitCodes[1], exitCodes[0]);

    const QByteArray afterOnFile = exported(homes.onFile, format, QStringLiteral("after-") + name);
    QVERIFY(afterOnFile != fromFile);
    QCOMPARE(exported(homes.onServer, format, QStringLiteral("after-") + name), afterOnFile);
}

QTEST_GUILESS_MAIN(TestExchangeServer)
#include "test_exchangeserver.moc"
