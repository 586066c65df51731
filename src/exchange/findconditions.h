#pragma once

#include "platform/errors.h"

#include <QDate>
#include <QList>
#include <QString>

/// The condition text of the search window, built from its inputs without the window:
/// each input carries the left-hand side of its condition in its hint, and the terms follow the
/// inputs' order (the window's creation order), not the order in which they were filled in.
namespace findconditions {

enum class InputKind
{
    Text,   ///< a text box; an age box when its hint contains "age"
    Choice, ///< a choice box
    Date    ///< a date picker with its tick box
};

/// One condition input as the search reads it.
struct Input
{
    InputKind kind = InputKind::Text;
    QString hint;        ///< the left-hand side: a field name, or a field with its operator ("age >=")
    QString text;        ///< text and choice boxes
    QDate date;          ///< date pickers
    bool ticked = false; ///< date pickers: only a ticked one makes a term
};

/// The three match strings of a mode: exact (" = ", blank and quote, quote) or the default
/// substring match (" LIKE ", blank, quote and asterisk, asterisk and quote).
struct MatchStrings
{
    QString op;
    QString opening;
    QString closing;
};
MatchStrings matchStrings(bool exact);

/// An age box holds something other than a whole number. Its text never reaches the database.
class AgeError : public RosterError
{
public:
    using RosterError::RosterError;
};

/// Whether the hint is an age box's (text boxes only): it contains "age".
bool isAgeHint(const QString& hint);

/// The condition text C: " and " + a term for every filled text or choice box and every ticked
/// date picker, in the inputs' order. A text or choice box makes hint + operator + opening + text
/// + closing, its text with a double quote doubled; in the default mode the text keeps Jet's wild
/// cards and must be a valid pattern (else likeLiteral's RosterError). An age box makes hint +
/// its whole number (AgeError for anything else after trimming blanks); a ticked date picker
/// makes hint + "#yyyy-MM-dd#".
QString conditionText(const QList<Input>& inputs, bool exact);

/// The `where` macro of a condition text: "WHERE " + C without its first four characters (its
/// leading blank and "and"); empty when C holds nothing but blanks (the query is then untouched).
QString whereValue(const QString& condition);

} // namespace findconditions
