/*
 * Reads and writes whole files through QFile, with no atomic replace or encoding.
 */
#include "testfiles.h"

#include <QFile>
#include <QtTest>

namespace testfiles {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    // The write must report every byte as written.
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace testfiles
