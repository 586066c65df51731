#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

/// The citizen identity number of GB 11643-1999: 17 digits and a check digit (0-9 or X), holding
/// the province of issue (characters 1-2), the birth date (7-14) and the sex (17: odd for a man).
/// Numbers of the old 15-digit form (birth year without "19", no check digit) are converted.
namespace idnumber {

/// A number as it is stored: trimmed, a lower-case x as X, and a 15-digit number converted to its
/// 18 digits (unchanged when it is neither).
QString normalized(const QString& text);
/// The old 15-digit form: 15 digits.
bool isOldForm(const QString& text);
/// The 18-digit number of an old 15-digit one ("19" before the year, the check digit appended).
QString fromOldForm(const QString& fifteen);
/// The check digit of the first 17 digits ("10X98765432" indexed by the weighted sum modulo 11).
QChar checkDigit(QStringView first17);

/// What a number says, as far as it can be read.
struct Reading
{
    QString number;       ///< normalized
    QStringList findings; ///< why the number is invalid; empty when it is valid
    QDate birth;          ///< from characters 7-14 when they are a date
    QString sex;          ///< "男" or "女" from character 17 when the number has 18 characters

    bool valid() const { return findings.isEmpty(); }
};

/// Checks a number (normalized first) as of `today`: its form, province code, birth date between
/// 1900 and today and check digit. An empty number has no findings and no facts.
Reading read(const QString& text, const QDate& today);

/// Every finding for a person's number: those of read() and, for a valid number, where it
/// disagrees with the recorded birth date or sex (an empty one agrees).
QStringList findings(const QString& text, const QDate& recordedBirth, const QString& recordedSex, const QDate& today);

} // namespace idnumber
